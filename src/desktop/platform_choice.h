// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// Which window system to ask Qt for, and the one-line no-display messages.

#pragma once

#include <QString>
#include <QStringList>

// Which window system the program asks Qt for, and what to tell the user when
// none can be opened.
namespace keyconv {

// Call before constructing QApplication. Where the user has not chosen a Qt
// platform (QT_QPA_PLATFORM unset) and an X server is offered, X11 comes
// first, falling back to Wayland: only X11 lets the window open at its own
// place. Where only Wayland is offered, Qt runs natively on Wayland.
void choosePlatform();

// One line naming what is missing, from the environment and the messages Qt
// gave while it failed to open a platform; empty when they do not tell, or
// when the user chose the platform.
QString describeMissingPlatform(const QStringList &qtMessages);

// Whether the running application is on Wayland, by any of the names of Qt's
// Wayland platform (wayland, wayland-egl, ...).
bool runsOnWayland();

} // namespace keyconv
