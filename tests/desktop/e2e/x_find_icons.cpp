// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT
//
// Finds where the program's icon shows inside an X window: used on the window
// of a nested Wayland compositor, where each of the program's title bars
// carries the icon at its top-left corner. Prints "X Y" (the top-left corner
// of each icon's blue tile, in the window's coordinates), one line each, top
// to bottom. Usage: x_find_icons WINDOW-ID
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The tile's gradient runs from #3f7fd6 to #23509a: clearly blue, never grey.
bool isTileBlue(unsigned long pixel)
{
    const int red = static_cast<int>((pixel >> 16) & 0xff);
    const int green = static_cast<int>((pixel >> 8) & 0xff);
    const int blue = static_cast<int>(pixel & 0xff);
    return blue >= 120 && blue - red >= 60 && blue - green >= 25;
}

struct Box
{
    int left, top, right, bottom;
};

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fputs("usage: x_find_icons WINDOW-ID\n", stderr);
        return 2;
    }
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fputs("x_find_icons: cannot open display\n", stderr);
        return 1;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, window, &attributes);
    XImage *image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image) {
        std::fputs("x_find_icons: cannot read the window\n", stderr);
        return 1;
    }
    const int width = attributes.width;
    const int height = attributes.height;
    std::vector<char> blue(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            blue[static_cast<size_t>(y * width + x)] = isTileBlue(XGetPixel(image, x, y)) ? 1 : 0;
    XDestroyImage(image);
    XCloseDisplay(display);

    // A tile is a solid 4x4 block of blue; thin blue lines (a focus frame) are not.
    constexpr int block = 4;
    std::vector<Box> tiles;
    for (int y = 0; y + block <= height; ++y) {
        for (int x = 0; x + block <= width; ++x) {
            bool solid = true;
            for (int dy = 0; dy < block && solid; ++dy)
                for (int dx = 0; dx < block && solid; ++dx)
                    solid = blue[static_cast<size_t>((y + dy) * width + x + dx)] != 0;
            if (!solid)
                continue;
            // Blocks within a tile's reach of one another belong to one icon.
            auto near = std::find_if(tiles.begin(), tiles.end(), [x, y](const Box &b) {
                return x >= b.left - 24 && x <= b.right + 24 && y >= b.top - 24 &&
                       y <= b.bottom + 24;
            });
            if (near == tiles.end()) {
                tiles.push_back({x, y, x + block - 1, y + block - 1});
            } else {
                near->left = std::min(near->left, x);
                near->top = std::min(near->top, y);
                near->right = std::max(near->right, x + block - 1);
                near->bottom = std::max(near->bottom, y + block - 1);
            }
        }
    }
    for (const Box &tile : tiles)
        std::printf("%d %d %d %d\n", tile.left, tile.top, tile.right - tile.left + 1,
                    tile.bottom - tile.top + 1);
    return 0;
}
