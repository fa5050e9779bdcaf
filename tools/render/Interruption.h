#pragma once

namespace kvnb::render
{

/** Ctrl-C and termination requests end a render between two blocks, so the
    temporary output files are removed on the way out instead of being left behind. */
namespace interruption
{
    void install();
    bool requested() noexcept;
}

} // namespace kvnb::render
