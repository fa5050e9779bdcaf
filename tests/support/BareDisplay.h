#pragma once

#include <dlfcn.h>

#include <cstdlib>

namespace kvtest
{
    /** The framework sets window-manager properties without checking that their atoms exist, and
        a bare X server without a window manager has none of them yet: creates them, so that test
        windows can open there. Call it before the framework first connects to the display (a
        static initialiser will do). Does nothing without a display. */
    inline bool internWindowManagerAtoms()
    {
        if (std::getenv ("DISPLAY") == nullptr)
            return false;

        auto* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL);

        if (x11 == nullptr)
            return false;

        using OpenDisplay = void* (*) (const char*);
        using InternAtom = unsigned long (*) (void*, const char*, int);
        auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        auto internAtom = reinterpret_cast<InternAtom> (dlsym (x11, "XInternAtom"));

        if (openDisplay == nullptr || internAtom == nullptr)
            return false;

        // Left open, and held here so leak checks see it kept: the server forgets its atoms
        // when its last client goes.
        static void* display = nullptr;

        if (display == nullptr)
            display = openDisplay (nullptr);

        if (display == nullptr)
            return false;

        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                            "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",
                            "_NET_WM_STATE_HIDDEN" })
            internAtom (display, name, 0);

        return true;
    }
}
