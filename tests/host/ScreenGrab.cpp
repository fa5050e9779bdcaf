/*
 * Each call opens its own X connection, fetches the area as one image and unpacks it; a null
 * display or image gives an empty vector.
 */
#include "ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kvnb::test
{

std::vector<std::uint32_t> grabWindowPixels (unsigned long window, int x, int y, int width, int height)
{
    std::vector<std::uint32_t> pixels;
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return pixels;

    if (auto* image = XGetImage (display, (Window) window, x, y, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap))
    {
        pixels.reserve ((size_t) (width * height));

        // A pixel lands at row * width + column, so column 2 of row 1 in a 10-wide area is element
        // 12.
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels.push_back ((std::uint32_t) (XGetPixel (image, column, row) & 0xffffff));

        XDestroyImage (image);
    }

    XCloseDisplay (display);
    return pixels;
}

} // namespace kvnb::test
