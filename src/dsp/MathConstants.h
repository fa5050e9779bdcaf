#pragma once

namespace kvnb
{

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;   // exact: doubling only moves the exponent

} // namespace kvnb
