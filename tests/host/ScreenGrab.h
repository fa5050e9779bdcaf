#pragma once

#include <cstdint>
#include <vector>

namespace kvnb::test
{
    /** The pixels (0xRRGGBB, row by row) of an area of a window as the X server shows it,
        child windows included; empty without a display. Kept apart from the tests so that
        the X11 headers' macros stay out of them. */
    std::vector<std::uint32_t> grabWindowPixels (unsigned long window, int x, int y, int width, int height);
}
