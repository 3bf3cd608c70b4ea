// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// The program's icon for its running windows.

#pragma once

class QIcon;

namespace keyconv {

// The program's icon for its running windows (the window manager's title bar
// and task list), drawn in code after packaging/icon.svg so that no image
// plugin is loaded at start.
QIcon programIcon();

} // namespace keyconv
