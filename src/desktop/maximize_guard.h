// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// Keeps Wayland's maximize and full screen from breaking fixed-size windows.

#pragma once

namespace keyconv {

// Qt 6.4 draws its own title bar on Wayland and offers a maximize button
// there even on fixed-size windows, which the compositor would answer by
// closing the connection. Call once the application stands: on Wayland,
// every top-level window of the program (the main window, the error dialog)
// then survives being maximized or made full screen.
void keepMaximizeHarmless();

} // namespace keyconv
