#include "ScreenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace kvnb::test
{

void internWindowManagerAtoms()
{
    // Left open: the server forgets its atoms when its last client goes.
    if (auto* display = XOpenDisplay (nullptr))
        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                            "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN" })
            XInternAtom (display, name, False);
}

std::vector<std::uint32_t> grabWindowPixels (unsigned long window, int x, int y, int width, int height)
{
    std::vector<std::uint32_t> pixels;
    auto* display = XOpenDisplay (nullptr);

    if (display == nullptr)
        return pixels;

    if (auto* image = XGetImage (display, (Window) window, x, y, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap))
    {
        pixels.reserve ((size_t) (width * height));

        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
                pixels.push_back ((std::uint32_t) (XGetPixel (image, column, row) & 0xffffff));

        XDestroyImage (image);
    }

    XCloseDisplay (display);
    return pixels;
}

} // namespace kvnb::test
