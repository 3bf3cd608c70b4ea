// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// How the process ends once its window has closed.

#include "session_end.h"

#include "platform_choice.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace keyconv {

void endSession(int status)
{
    if (!runsOnWayland())
        return;
    // What the compositor still has to hear about the closed windows.
    QGuiApplication::sync();
#ifdef __SANITIZE_ADDRESS__
    // Sanitizer builds still look for leaks: what is left now is reachable
    // from the application, and anything else is reported.
    __lsan_do_leak_check();
#endif
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace keyconv
