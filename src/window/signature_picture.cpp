// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// The key signature engraved on a grand staff, and the tooltip that shows it.

#include "signature_picture.h"

#include <QBuffer>
#include <QColor>
#include <QFont>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QToolTip>

#include <cmath>

namespace keyconv {
namespace {

// The engraving's layout, in logical pixels: two five-line staves with lines
// a `space` apart, joined by a brace and a system line on the left.
constexpr qreal space = 7;
constexpr qreal trebleTop = 18; // the treble staff's top line
constexpr qreal bassTop = 68;   // the bass staff's top line
constexpr qreal staffLeft = 16; // where the staves and the system line start
constexpr qreal staffRight = 144;
constexpr qreal clefLeft = 20;
constexpr qreal firstMark = 50;   // the first accidental's left edge
constexpr qreal markAdvance = 11; // from one accidental to the next

constexpr char32_t braceSymbol = 0x1D114;
constexpr char32_t gClefSymbol = 0x1D11E;
constexpr char32_t fClefSymbol = 0x1D122;
constexpr char32_t sharpSymbol = 0x266F;
constexpr char32_t flatSymbol = 0x266D;

// Debian's FreeSerif (fonts-freefont-ttf) has every symbol drawn here.
const QString &musicFamily()
{
    static const QString family = [] {
        const QRawFont font = QRawFont::fromFont(QFont(QStringLiteral("FreeSerif")));
        for (const char32_t symbol :
             {braceSymbol, gClefSymbol, fClefSymbol, sharpSymbol, flatSymbol}) {
            if (!font.supportsCharacter(symbol))
                return QString();
        }
        return font.familyName();
    }();
    return family;
}

// A symbol's outline scaled to `height` (and to `width`, where one is given;
// otherwise its proportions are kept), its left edge at `left`, its top at `top`.
QPainterPath symbolOutline(char32_t symbol, qreal left, qreal top, qreal height, qreal width = 0)
{
    QFont font(musicFamily());
    font.setPixelSize(100);
    QPainterPath glyph;
    glyph.addText(0, 0, font, QString::fromUcs4(&symbol, 1));
    const QRectF bounds = glyph.boundingRect();
    const qreal scale = height / bounds.height();
    QTransform place;
    place.translate(left, top);
    place.scale(width > 0 ? width / bounds.width() : scale, scale);
    place.translate(-bounds.left(), -bounds.top());
    return place.map(glyph);
}

// The height of a staff step (a line or a space) above the bottom line.
qreal stepY(qreal staffTop, int step)
{
    return staffTop + 4 * space - step * space / 2;
}

} // namespace

QImage signaturePicture(const KeySignature &signature, const QColor &ink, qreal devicePixelRatio)
{
    if (musicFamily().isEmpty())
        return {};
    const qreal dpr = devicePixelRatio;
    QImage image((QSizeF(signaturePictureSize) * dpr).toSize(),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);

    // Lines and the system line snap to whole device pixels, so they stay
    // sharp at any scale.
    const int lineWidth = std::max(1, static_cast<int>(std::lround(dpr)));
    const auto deviceY = [dpr](qreal y) { return static_cast<int>(std::lround(y * dpr)); };
    const int left = deviceY(staffLeft);
    const int right = deviceY(staffRight);
    for (const qreal top : {trebleTop, bassTop})
        for (int line = 0; line < 5; ++line)
            painter.fillRect(left, deviceY(top + line * space), right - left, lineWidth, ink);
    painter.fillRect(left, deviceY(trebleTop), lineWidth,
                     deviceY(bassTop + 4 * space) - deviceY(trebleTop) + lineWidth, ink);

    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(dpr, dpr);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    const qreal systemHeight = bassTop + 4 * space - trebleTop;
    painter.drawPath(symbolOutline(braceSymbol, 5, trebleTop, systemHeight, 8));
    // The G clef's curl wraps the G line; the F clef's dots straddle the F line.
    painter.drawPath(symbolOutline(gClefSymbol, clefLeft, trebleTop - 1.6 * space, 7 * space));
    painter.drawPath(symbolOutline(fClefSymbol, clefLeft, bassTop - 0.1 * space, 3.4 * space));

    const bool sharps = signature.accidental == Accidental::Sharp;
    for (std::size_t i = 0; i < signature.marks.size(); ++i) {
        const qreal x = firstMark + static_cast<qreal>(i) * markAdvance;
        const SignatureMark &mark = signature.marks[i];
        for (const auto &[staffTop, step] :
             {std::pair{trebleTop, mark.treble.step}, std::pair{bassTop, mark.bass.step}}) {
            const qreal y = stepY(staffTop, step);
            // A sharp is centred on its note; a flat's bowl is.
            if (sharps)
                painter.drawPath(symbolOutline(sharpSymbol, x, y - 1.4 * space, 2.8 * space));
            else
                painter.drawPath(symbolOutline(flatSymbol, x, y - 1.7 * space, 2.4 * space));
        }
    }
    painter.end();
    image.setDevicePixelRatio(dpr);
    return image;
}

SignatureToolTip::SignatureToolTip(QLineEdit *field)
    : QObject(field)
    , field(field)
{
    field->installEventFilter(this);
}

bool SignatureToolTip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != field || event->type() != QEvent::ToolTip)
        return QObject::eventFilter(watched, event);
    const QString spelled = field->toolTip();
    const std::optional<KeySignature> signature = keySignature(field->text().toStdString());
    if (spelled.isEmpty() || !signature) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // The key P plays the two keys.
    const QString hint = QStringLiteral("按 P 试听");
    QString tip = spelled + QLatin1Char('\n') + hint;
    // Drawn at the screen's own scale, rounded up, so that it stays crisp.
    const qreal dpr = std::ceil(field->devicePixelRatioF());
    const QImage picture =
        signaturePicture(*signature, QToolTip::palette().color(QPalette::ToolTipText), dpr);
    if (!picture.isNull()) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        tip = QStringLiteral(
                  "<div style=\"white-space:pre\">%1<br><img src=\"data:image/png;base64,%2\" "
                  "width=\"%3\" height=\"%4\"><br>%5</div>")
                  .arg(spelled.toHtmlEscaped(), QString::fromLatin1(png.toBase64()))
                  .arg(signaturePictureSize.width())
                  .arg(signaturePictureSize.height())
                  .arg(hint);
    }
    QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), tip, field);
    return true;
}

} // namespace keyconv
