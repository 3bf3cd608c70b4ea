// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// The program's icon for its running windows, drawn in code.

#include "window_icon.h"

#include <QIcon>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <array>

namespace keyconv {

QIcon programIcon()
{
    constexpr int side = 64; // _NET_WM_ICON wants 32 px or more; docks scale down well
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(side / 128.0, side / 128.0); // the launcher icon's own 128-unit grid

    // The blue tile.
    QLinearGradient tile(0, 8, 0, 120);
    tile.setColorAt(0, QColor(0x3f, 0x7f, 0xd6));
    tile.setColorAt(1, QColor(0x23, 0x50, 0x9a));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tile);
    painter.drawRoundedRect(QRectF(8, 8, 112, 112), 22, 22);

    // An eighth note: the note the user picks.
    painter.setBrush(Qt::white);
    painter.save();
    painter.translate(44, 86);
    painter.rotate(-20);
    painter.drawEllipse(QPointF(0, 0), 15, 11);
    painter.restore();
    painter.drawRect(QRectF(55, 30, 6, 56));
    QPainterPath flag(QPointF(61, 30));
    flag.cubicTo(74, 38, 82, 44, 78, 60);
    flag.cubicTo(76, 50, 70, 46, 61, 44);
    flag.closeSubpath();
    painter.drawPath(flag);

    // Two arrows between major and minor.
    painter.setPen(QPen(QColor(0xff, 0xd3, 0x5c), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    const std::array<QPointF, 5> rightArrow = {
        {{96, 68}, {102, 74}, {84, 74}, {102, 74}, {96, 80}}};
    const std::array<QPointF, 5> leftArrow = {{{90, 86}, {84, 92}, {102, 92}, {84, 92}, {90, 98}}};
    painter.drawPolyline(rightArrow.data(), static_cast<int>(rightArrow.size()));
    painter.drawPolyline(leftArrow.data(), static_cast<int>(leftArrow.size()));
    painter.end();

    return {QPixmap::fromImage(image)};
}

} // namespace keyconv
