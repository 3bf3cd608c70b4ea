// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// Start-up reporting: Qt's messages held while it starts, fonts, identity.

#include "startup_checks.h"

#include "platform_choice.h"
#include "window_icon.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace keyconv {
namespace {

std::mutex heldMutex;
QStringList heldMessages;
QtMessageHandler previousHandler = nullptr;

void printLine(const QString &line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

[[noreturn]] void reportFailedStart(const QString &fatalMessage)
{
    const QString missing = describeMissingPlatform(heldMessages);
    if (!missing.isEmpty()) {
        printLine(missing);
    } else {
        for (const QString &message : std::as_const(heldMessages))
            printLine(message);
        printLine(fatalMessage);
    }
    // Nothing has been created that needs tearing down.
    std::_Exit(1);
}

void holdingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const std::scoped_lock lock(heldMutex);
    const QString formatted = qFormatLogMessage(type, context, message);
    if (type == QtFatalMsg)
        reportFailedStart(formatted);
    heldMessages.append(formatted);
}

} // namespace

void holdStartupMessages()
{
    previousHandler = qInstallMessageHandler(holdingHandler);
}

void releaseStartupMessages()
{
    qInstallMessageHandler(previousHandler);
    const std::scoped_lock lock(heldMutex);
    for (const QString &message : std::as_const(heldMessages))
        printLine(message);
    heldMessages.clear();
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
    // On X11 the window manager shows this icon; on Wayland the desktop file
    // name above already leads the compositor to the launcher's icon.
    QGuiApplication::setWindowIcon(programIcon());
}

} // namespace keyconv
