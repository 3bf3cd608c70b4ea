// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// How big the window's design must be drawn for the user's font to fit.

#pragma once

#include <QRect>
#include <QStringList>

#include <vector>

class QWidget;

namespace keyconv {

// The window as designed for Qt's default font: 270 by 300 pixels.
inline constexpr QSize designSize(270, 300);

// A widget, its rectangle in the design and the texts it must show whole.
struct Placement
{
    QWidget *widget = nullptr;
    QRect design;
    QStringList texts;
};

// The smallest factor, 1 at the least, by which the whole design grows so
// that every placement's texts fit whole in its widget, in the widget's own
// font and style: the user's font is kept, the layout follows it.
qreal fittingScale(const std::vector<Placement> &placements);

// A design rectangle at the given scale. Sizes round up, so that a scaled
// widget is never smaller than the scale asks for.
QRect scaled(const QRect &design, qreal scale);
QSize scaled(const QSize &design, qreal scale);

// The part of a push button or line edit of the given size that its text is
// drawn in, as its style lays it out.
QRect textArea(const QWidget *widget, const QSize &size);

} // namespace keyconv
