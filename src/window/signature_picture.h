// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// The key signature engraved on a grand staff, and the tooltip that shows it.

#pragma once

#include "key_names.h"

#include <QObject>
#include <QSize>

class QColor;
class QImage;
class QLineEdit;

namespace keyconv {

// The picture's size in logical pixels: it sits under the tooltip's text.
inline constexpr QSize signaturePictureSize(150, 110);

// The key signature engraved on a grand staff (treble and bass staves joined
// by a brace, both clefs, the sharps or flats at their places), drawn in `ink`
// at the given device pixel ratio. A null image when no installed font has
// the music symbols, so that the text is shown alone rather than boxes.
QImage signaturePicture(const KeySignature &signature, const QColor &ink, qreal devicePixelRatio);

// Shows the display field's tooltip, its spelled key, with the signature's
// picture under it. The picture is drawn only when the tooltip is wanted.
class SignatureToolTip : public QObject
{
public:
    explicit SignatureToolTip(QLineEdit *field);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *field;
};

} // namespace keyconv
