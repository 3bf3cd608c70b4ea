// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// Keeps Wayland's maximize and full screen from breaking fixed-size windows.

#pragma once

namespace keyconv {

// Qt draws its own title bar on Wayland and offers a maximize button there
// even on fixed-size windows, and compositors maximize or make full screen
// any window they like; a fixed-size window that kept its bounds would be
// disconnected by the compositor. Call once the application stands: on
// Wayland, every top-level window of the program (the main window, the error
// dialog) then takes the size it is given while maximized or full screen, and
// is fixed at its own size again as soon as it is back.
void keepMaximizeHarmless();

} // namespace keyconv
