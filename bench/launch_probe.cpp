// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// Times a program's start from outside, on the X server it draws to.
//
//   launch_probe --capture FILE -- PROGRAM...   start it, let it settle, save
//                                               its window's pixels as the
//                                               picture of a complete paint
//   launch_probe --reference FILE -- PROGRAM... start it and print
//                                               "map_ms paint_ms rss_kib pss_kib"
//
// map_ms: exec to the MapNotify of its top-level window. paint_ms: exec to the
// first moment the window's pixels equal the reference. rss/pss: from
// /proc/PID/smaps_rollup once it has idled for a moment after the paint.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::vector<char> windowPixels(Display *display, Window window, int width, int height)
{
    XImage *image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<char> pixels(
        image->data, image->data + static_cast<std::size_t>(image->bytes_per_line) * height);
    XDestroyImage(image);
    return pixels;
}

long smapsField(pid_t pid, const char *field)
{
    std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps_rollup");
    const std::size_t length = std::strlen(field);
    for (std::string line; std::getline(smaps, line);) {
        if (line.compare(0, length, field) == 0)
            return std::stol(line.substr(length));
    }
    return -1;
}

int usage()
{
    std::fputs("usage: launch_probe (--capture|--reference) FILE -- PROGRAM [ARGS...]\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 5 || std::strcmp(argv[3], "--") != 0)
        return usage();
    const bool capture = std::strcmp(argv[1], "--capture") == 0;
    if (!capture && std::strcmp(argv[1], "--reference") != 0)
        return usage();
    const std::string picturePath = argv[2];

    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("launch_probe: cannot open display\n", stderr);
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, False);

    std::vector<char> reference;
    if (!capture) {
        std::ifstream in(picturePath, std::ios::binary);
        reference.assign(std::istreambuf_iterator<char>(in), {});
        if (reference.empty()) {
            std::fprintf(stderr, "launch_probe: no reference picture %s\n", picturePath.c_str());
            return 1;
        }
    }

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[4], argv + 4);
        _exit(127);
    }

    // The first top-level window mapped after the start is the program's.
    Window window = 0;
    double mapMs = -1;
    while (!window) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapNotify && !event.xmap.override_redirect) {
            window = event.xmap.window;
            mapMs = millisecondsSince(start);
        }
    }
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);

    double paintMs = -1;
    if (capture) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        const std::vector<char> pixels =
            windowPixels(display, window, attributes.width, attributes.height);
        std::ofstream(picturePath, std::ios::binary)
            .write(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    } else {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        while (Clock::now() < deadline) {
            if (windowPixels(display, window, attributes.width, attributes.height) == reference) {
                paintMs = millisecondsSince(start);
                break;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }

    const long rss = smapsField(pid, "Rss:");
    const long pss = smapsField(pid, "Pss:");
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    XCloseDisplay(display);

    if (!capture)
        std::printf("%.2f %.2f %ld %ld\n", mapMs, paintMs, rss, pss);
    return paintMs < 0 && !capture ? 1 : 0;
}
