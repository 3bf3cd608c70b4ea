// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// How the process ends once its window has closed.

#pragma once

namespace keyconv {

// Ends the process with `status` once the event loop has returned and every
// window is gone. On Wayland it ends here, before Qt tears its Wayland
// connection down: that teardown can wait forever for a read another of Qt's
// threads prepared and left (Qt's event thread, told to quit just after the
// main thread handed it a read, returns without cancelling it), and the
// program would live on with no window. Nothing is lost by skipping it: the
// program keeps no files and no state, and the compositor cleans up after a
// client that disconnects. On X11 the teardown is Qt's own.
void endSession(int status);

} // namespace keyconv
