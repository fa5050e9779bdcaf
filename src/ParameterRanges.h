#pragma once

namespace kvnb
{

/** A parameter's plain range as the host control moves through it: the ends, the
    step, and the skew that puts a musically useful value at mid travel. */
struct ParameterRange
{
    float start;
    float end;
    float interval;
    float skew = 1.0f;
};

/** Levels at or below this mean off, in the display and in the audio. */
constexpr float kLevelOffDb = -59.95f;

namespace ranges
{
    constexpr ParameterRange preDelayMs       { 0.0f, 200.0f, 0.1f };
    constexpr ParameterRange reverbTimeSec    { 0.1f, 12.0f, 0.01f, 0.43292758f };    // 2.5 s at mid travel
    constexpr ParameterRange percent          { 0.0f, 100.0f, 0.1f };                 // dry/wet, crossfeeds
    constexpr ParameterRange roomSize         { 0.5f, 1.5f, 0.01f };
    constexpr ParameterRange outputTrimDb     { -24.0f, 24.0f, 0.1f };
    constexpr ParameterRange duckerThreshold  { -80.0f, -6.0f, 0.1f };
    constexpr ParameterRange duckerDepthDb    { 0.0f, 24.0f, 0.1f };
    constexpr ParameterRange duckerReleaseMs  { 20.0f, 2000.0f, 1.0f, 0.32197878f };  // 250 ms
    constexpr ParameterRange clarityDb        { 0.0f, 12.0f, 0.1f };                  // threshold and duck
    constexpr ParameterRange levelDb          { -60.0f, 12.0f, 0.1f };                // ER and late levels
    constexpr ParameterRange lowCutHz         { 20.0f, 500.0f, 1.0f, 0.44188458f };   // 120 Hz
    constexpr ParameterRange highCutHz        { 500.0f, 20000.0f, 1.0f, 0.47270659f };// 5000 Hz
}

} // namespace kvnb
