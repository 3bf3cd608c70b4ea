// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// Which window system to ask Qt for, and the one-line no-display messages.

#include "platform_choice.h"

#include <QtGlobal>

#include <algorithm>

namespace keyconv {
namespace {

QString environment(const char *name)
{
    return qEnvironmentVariable(name);
}

bool waylandOffered()
{
    return !environment("WAYLAND_DISPLAY").isEmpty() ||
           environment("XDG_SESSION_TYPE") == QLatin1String("wayland");
}

bool anyContains(const QStringList &messages, QLatin1String needle)
{
    return std::any_of(messages.cbegin(), messages.cend(),
                       [needle](const QString &message) { return message.contains(needle); });
}

// Whether the user named a platform, in which case Qt's own messages say
// best what failed.
bool userChosePlatform = false;

} // namespace

void choosePlatform()
{
    userChosePlatform = !environment("QT_QPA_PLATFORM").isEmpty();
    if (userChosePlatform)
        return;
    if (!environment("DISPLAY").isEmpty())
        qputenv("QT_QPA_PLATFORM", waylandOffered() ? "xcb;wayland" : "xcb");
    else if (waylandOffered())
        qputenv("QT_QPA_PLATFORM", "wayland");
}

QString describeMissingPlatform(const QStringList &qtMessages)
{
    if (userChosePlatform)
        return {};

    // Only what Qt's messages confirm is named; any other failure is left to
    // Qt's own words.
    QStringList missing;
    const QString display = environment("DISPLAY");
    if (!display.isEmpty()) {
        if (!anyContains(qtMessages, QLatin1String("could not connect to display")))
            return {};
        missing << QStringLiteral("no X server answers at DISPLAY=%1").arg(display);
    }
    if (waylandOffered()) {
        if (anyContains(qtMessages,
                        QLatin1String("Could not find the Qt platform plugin \"wayland\""))) {
            return QStringLiteral("key-converter: this is a Wayland session, but Qt's Wayland "
                                  "support is not installed%1. Install it with: sudo apt-get "
                                  "install qt6-wayland")
                .arg(missing.isEmpty() ? QString() : QStringLiteral(" and ") + missing.first());
        }
        if (!anyContains(qtMessages, QLatin1String("Failed to create wl_display")))
            return {};
        const QString socket = environment("WAYLAND_DISPLAY");
        missing << QStringLiteral("no Wayland compositor answers at WAYLAND_DISPLAY=%1")
                       .arg(socket.isEmpty() ? QStringLiteral("wayland-0") : socket);
    }
    if (missing.isEmpty())
        missing << QStringLiteral(
            "no graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    return QStringLiteral("key-converter: found no display: %1. Run it in a graphical desktop "
                          "session, or headless with: xvfb-run key-converter")
        .arg(missing.join(QStringLiteral(" and ")));
}

} // namespace keyconv
