#include "startup_checks.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <cstdio>
#include <xcb/xcb.h>

namespace keyconv {
namespace {

// Whether Qt will pick its X11 platform: named explicitly, or by default when
// no Wayland display is offered.
bool usesX11()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty())
        return platform.startsWith("xcb");
    return qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

bool displayAvailable()
{
    if (!usesX11())
        return true;
    // Without this, Qt's xcb plugin aborts the process (and dumps core) when
    // it cannot connect.
    const QByteArray display = qgetenv("DISPLAY");
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (reachable)
        return true;
    if (display.isEmpty())
        std::fputs("key-converter: found no display: DISPLAY is not set. ", stderr);
    else
        std::fprintf(stderr, "key-converter: found no display: no X server answers at DISPLAY=%s. ",
                     display.constData());
    std::fputs("Run it in a graphical desktop session, or headless with: xvfb-run key-converter\n",
               stderr);
    return false;
}

void warnIfNoChineseFont()
{
    if (QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty()) {
        std::fputs(
            "key-converter: warning: no installed font has Chinese glyphs, so the captions "
            "will show as boxes; install one with: sudo apt-get install fonts-wqy-microhei\n",
            stderr);
    }
}

void setApplicationIdentity()
{
    // The X11 window class is the application name, so the launcher's
    // StartupWMClass matches the running window.
    QGuiApplication::setApplicationName(QStringLiteral(KEYCONV_APP_ID));
    QGuiApplication::setDesktopFileName(QStringLiteral(KEYCONV_APP_ID));
}

} // namespace keyconv
