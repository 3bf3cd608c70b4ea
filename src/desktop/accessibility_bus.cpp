// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// Whether a screen reader started after the program finds it.

#include "accessibility_bus.h"

#include <QByteArray>
#include <QtGlobal>

namespace keyconv {

void letLateScreenReadersFindTheProgram()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // Qt 6.4 reads the accessibility status once; Qt's own switch connects
    // whatever it says. A user's own setting of it stands.
    if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", QByteArrayLiteral("1"));
#endif
}

} // namespace keyconv
