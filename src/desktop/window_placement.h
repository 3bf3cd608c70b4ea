// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// How the program's one window is shown on its platform.

#pragma once

class QWidget;

namespace keyconv {

// Shows the window as its platform shows a program: on a desktop, a window of
// its own at the place it chose; on a web page, the page's own window, with no
// frame of Qt's, which the page makes room for at whatever size it has.
void showWindow(QWidget &window);

} // namespace keyconv
