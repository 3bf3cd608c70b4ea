// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// Which window system to ask Qt for, and the one-line no-display messages.

#include "platform_choice.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QtGlobal>

#include <algorithm>
#include <array>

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

// The platform plugins Qt looked for and did not find, from its messages
// ('Could not find the Qt platform plugin "wayland" in ""').
QStringList pluginsNotFound(const QStringList &messages)
{
    static const QRegularExpression notFound(
        QStringLiteral("Could not find the Qt platform plugin \"([^\"]+)\""));
    QStringList plugins;
    for (const QString &message : messages) {
        for (auto match = notFound.globalMatch(message); match.hasNext();)
            plugins << match.next().captured(1);
    }
    return plugins;
}

// The Debian packages that bring the platform plugins the program uses.
struct PlatformSupport
{
    QLatin1String plugin;
    QLatin1String what;
    QLatin1String package;
};
#if QT_VERSION >= QT_VERSION_CHECK(6, 10, 0)
// Qt 6.10 moved the Wayland client plugin into qtbase: Debian ships it in
// libqt6waylandclient6, and qt6-wayland no longer brings it.
constexpr QLatin1String waylandPackage("libqt6waylandclient6");
#else
constexpr QLatin1String waylandPackage("qt6-wayland");
#endif
constexpr std::array<PlatformSupport, 2> platformSupport = {{
    {QLatin1String("xcb"), QLatin1String("Qt's X11 support"), QLatin1String("libqt6gui6")},
    {QLatin1String("wayland"), QLatin1String("Qt's Wayland support"), waylandPackage},
}};

const PlatformSupport *supportFor(const QString &plugin)
{
    const auto found =
        std::find_if(platformSupport.begin(), platformSupport.end(),
                     [&plugin](const PlatformSupport &s) { return plugin.startsWith(s.plugin); });
    return found == platformSupport.end() ? nullptr : &*found;
}

// Whether the user named a platform, in which case only a missing plugin is
// explained here and Qt's own messages say best what else failed.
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
    const QStringList notFound = pluginsNotFound(qtMessages);
    if (userChosePlatform) {
        if (notFound.isEmpty())
            return {};
        const QString chosen = environment("QT_QPA_PLATFORM");
        if (const PlatformSupport *support = supportFor(notFound.first())) {
            return QStringLiteral("key-converter: QT_QPA_PLATFORM=%1 asks for %2, which is not "
                                  "installed. Install it with: sudo apt-get install %3")
                .arg(chosen, support->what, support->package);
        }
        return QStringLiteral("key-converter: QT_QPA_PLATFORM=%1 names a platform Qt does not "
                              "have here; unset it, and the program chooses X11 or Wayland")
            .arg(chosen);
    }

    // Only what Qt's messages confirm is named; any other failure is left to
    // Qt's own words.
    QStringList causes;
    QStringList packages;
    const auto missingSupport = [&](const QLatin1String &plugin) {
        if (!notFound.contains(plugin))
            return false;
        const PlatformSupport *support = supportFor(plugin);
        causes << support->what + QStringLiteral(" is not installed");
        packages << support->package;
        return true;
    };
    const QString display = environment("DISPLAY");
    if (!display.isEmpty() && !missingSupport(QLatin1String("xcb"))) {
        if (!anyContains(qtMessages, QLatin1String("could not connect to display")))
            return {};
        causes << QStringLiteral("no X server answers at DISPLAY=%1").arg(display);
    }
    if (waylandOffered() && !missingSupport(QLatin1String("wayland"))) {
        if (!anyContains(qtMessages, QLatin1String("Failed to create wl_display")))
            return {};
        const QString socket = environment("WAYLAND_DISPLAY");
        causes << QStringLiteral("no Wayland compositor answers at WAYLAND_DISPLAY=%1")
                      .arg(socket.isEmpty() ? QStringLiteral("wayland-0") : socket);
    }
    if (causes.isEmpty())
        causes << QStringLiteral(
            "no graphical session (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    const QString cause = causes.join(QStringLiteral(" and "));
    if (!packages.isEmpty()) {
        return QStringLiteral("key-converter: cannot open a window: %1. Install what is missing "
                              "with: sudo apt-get install %2")
            .arg(cause, packages.join(u' '));
    }
    return QStringLiteral("key-converter: found no display: %1. Run it in a graphical desktop "
                          "session, or headless with: xvfb-run key-converter")
        .arg(cause);
}

bool runsOnWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace keyconv
