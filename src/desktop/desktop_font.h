// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// Hands the desktop's font to the program's widgets when a theme changes it.

#pragma once

namespace keyconv {

// Qt's GTK theme takes GNOME's new font at a theme change (Qt 6.5 and later)
// but tells no widget, and every widget class keeps the font it started with;
// qt6ct and KDE's theme set the application font themselves, which tells
// every widget. Call once the application stands: from then on a theme change
// that brings a new desktop font hands it over the way qt6ct does, so the
// window ends as a fresh start with that font.
void followDesktopFont();

} // namespace keyconv
