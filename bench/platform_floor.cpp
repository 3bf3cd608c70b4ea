// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The platform floor: raw Xlib maps a 270x300 window and draws one string.
#include <X11/Xlib.h>

#include <cstring>

int main()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const int screen = DefaultScreen(display);
    const Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), 200, 100, 270, 300, 0,
                            BlackPixel(display, screen), WhitePixel(display, screen));
    XSelectInput(display, window, ExposureMask);
    XMapWindow(display, window);
    const char *text = "Key Converter";
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == Expose && event.xexpose.count == 0) {
            XDrawString(display, window, DefaultGC(display, screen), 100, 150, text,
                        static_cast<int>(std::strlen(text)));
            XFlush(display);
        }
    }
}
