// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// How big the window's design must be drawn for the user's font to fit.

#include "window_layout.h"

#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QtMath>

#include <algorithm>

namespace keyconv {
namespace {

// QLineEdit's own margins around its text, inside the style's contents.
constexpr int lineEditHorizontalMargin = 2;
constexpr int lineEditVerticalMargin = 1;

// The room a text needs, as the widget draws it: across, its advance (a
// line edit scrolls a text that does not leave it a pixel more); down, room
// for its ink where the widget puts it, the line centred in the text area.
// (The ink, not the line: a font with a tall line, Noto Sans say, still
// fits its capitals in a low button.)
QSize textSize(const QWidget *widget, const QString &text)
{
    const QFontMetrics metrics = widget->fontMetrics();
    const QRect ink = metrics.tightBoundingRect(text);
    const int extra = qobject_cast<const QLineEdit *>(widget) != nullptr ? 1 : 0;
    const int width = std::max(metrics.horizontalAdvance(text) + extra, ink.right() + 1);
    const int line = metrics.height();
    const int aboveInk = metrics.ascent() + ink.top();                 // from the line's top
    const int belowInk = line - (metrics.ascent() + ink.bottom() + 1); // to the line's bottom
    // Centred, the line sticks out (line - area) / 2 at each end.
    const int height = std::max({line - 2 * aboveInk, line - 2 * belowInk, ink.height()});
    return {width, height};
}

// Whether room for `needed` is left in the placement's widget at the scale.
bool fits(const Placement &placement, const QSize &needed, qreal scale)
{
    const QRect area = textArea(placement.widget, scaled(placement.design, scale).size());
    return needed.width() <= area.width() && needed.height() <= area.height();
}

} // namespace

QRect textArea(const QWidget *widget, const QSize &size)
{
    const QRect rect(QPoint(0, 0), size);
    if (const auto *field = qobject_cast<const QLineEdit *>(widget)) {
        QStyleOptionFrame option;
        option.initFrom(field);
        option.rect = rect;
        option.lineWidth =
            field->hasFrame()
                ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field)
                : 0;
        return field->style()
            ->subElementRect(QStyle::SE_LineEditContents, &option, field)
            .adjusted(lineEditHorizontalMargin, lineEditVerticalMargin, -lineEditHorizontalMargin,
                      -lineEditVerticalMargin);
    }
    if (const auto *button = qobject_cast<const QPushButton *>(widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.rect = rect;
        option.text = button->text();
        return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    }
    return rect;
}

QRect scaled(const QRect &design, qreal scale)
{
    return {QPoint(qRound(design.x() * scale), qRound(design.y() * scale)),
            scaled(design.size(), scale)};
}

QSize scaled(const QSize &design, qreal scale)
{
    // A hair under a whole pixel stays that pixel, so that scale 1 is exact.
    constexpr qreal slack = 1e-6;
    return {qCeil(design.width() * scale - slack), qCeil(design.height() * scale - slack)};
}

qreal fittingScale(const std::vector<Placement> &placements)
{
    // A text's room grows with the widget, less the style's fixed margins:
    // first the scale that a straight proportion gives, then up pixel by
    // pixel where rounding or the style's own rules still leave a text short.
    // Each text is measured once: shaping is the costly part, and the
    // widest and the tallest of a widget's texts decide whether all fit.
    qreal scale = 1;
    std::vector<QSize> needed;
    for (const Placement &placement : placements) {
        const QRect area = textArea(placement.widget, placement.design.size());
        const QSize margins = placement.design.size() - area.size();
        QSize most(0, 0);
        for (const QString &text : placement.texts)
            most = most.expandedTo(textSize(placement.widget, text));
        needed.push_back(most);
        scale = std::max({scale, qreal(most.width() + margins.width()) / placement.design.width(),
                          qreal(most.height() + margins.height()) / placement.design.height()});
    }
    const auto allFit = [&](qreal candidate) {
        for (std::size_t i = 0; i < placements.size(); ++i) {
            if (!fits(placements[i], needed[i], candidate))
                return false;
        }
        return true;
    };
    const qreal step = 1.0 / designSize.height();
    for (int tries = 0; tries < 10 * designSize.height() && !allFit(scale); ++tries)
        scale += step;
    return scale;
}

} // namespace keyconv
