// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// On a desktop the window manager frames the window where it placed itself.

#include "window_placement.h"

#include <QWidget>

namespace keyconv {

void showWindow(QWidget &window)
{
    window.show();
}

} // namespace keyconv
