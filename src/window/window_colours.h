// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// The window's own colours, taken from the user's palette.

#pragma once

#include <QColor>

class QPalette;

namespace keyconv {

// WCAG's contrast ratio of two colours, from 1 (the same) to 21 (black on white).
qreal contrastRatio(const QColor &first, const QColor &second);

// Whether the palette is a dark theme: light text on a dark window.
bool isDark(const QPalette &palette);

// The band behind the display: white in a light palette, in a dark one the
// palette's own field colour, so that no light slab stands in a dark window.
QColor bandColour(const QPalette &palette);

// The display's text colour on its field: the palette's own where it reads
// at 7:1 or better, else black or white, whichever reads better.
QColor displayTextColour(const QPalette &palette);

} // namespace keyconv
