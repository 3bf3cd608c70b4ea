// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// The window's own colours, taken from the user's palette.

#include "window_colours.h"

#include <QPalette>

#include <cmath>

namespace keyconv {
namespace {

// WCAG 2's relative luminance of an sRGB colour.
qreal luminance(const QColor &colour)
{
    const auto linear = [](qreal channel) {
        return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

constexpr qreal readableContrast = 7; // WCAG's AAA level for normal text

} // namespace

qreal contrastRatio(const QColor &first, const QColor &second)
{
    const qreal a = luminance(first);
    const qreal b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

bool isDark(const QPalette &palette)
{
    return luminance(palette.color(QPalette::Window)) <
           luminance(palette.color(QPalette::WindowText));
}

QColor bandColour(const QPalette &palette)
{
    return isDark(palette) ? palette.color(QPalette::Base) : QColor(Qt::white);
}

QColor displayTextColour(const QPalette &palette)
{
    const QColor field = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    if (contrastRatio(text, field) >= readableContrast)
        return text;
    return contrastRatio(Qt::black, field) >= contrastRatio(Qt::white, field) ? QColor(Qt::black)
                                                                              : QColor(Qt::white);
}

} // namespace keyconv
