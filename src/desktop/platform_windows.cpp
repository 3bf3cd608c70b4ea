// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// How the process meets a Windows desktop: Qt's windows platform is the only
// one there (with GDI's fonts), UI Automation finds every program without being asked, and the
// session needs nothing at the end; the music font comes with the program.

#include "accessibility_bus.h"
#include "bundled_fonts.h"
#include "platform_choice.h"
#include "session_end.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QtGlobal>

#include <algorithm>

namespace keyconv {

// Qt's windows platform, with GDI's font engine, as the program was drawn
// before Qt 6.8 made DirectWrite's the default: under Wine, DirectWrite's
// font fallback finds no Chinese font for the captions (they were blank),
// where GDI's finds the one installed. A QT_QPA_PLATFORM of the user's wins.
void choosePlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("windows:fontengine=gdi"));
}

QString describeMissingPlatform(const QStringList &qtMessages)
{
    const bool noPlatform =
        std::any_of(qtMessages.begin(), qtMessages.end(), [](const QString &message) {
            return message.contains(QStringLiteral("platform plugin"));
        });
    if (!noPlatform)
        return {};
    return QStringLiteral("key-converter: Qt's windows platform plugin "
                          "(platforms\\qwindows.dll) is missing beside the program; unpack "
                          "the whole folder");
}

bool runsOnWayland()
{
    return false;
}

void letLateScreenReadersFindTheProgram() {}

void endSession(int) {}

void addBundledFonts()
{
    const QDir fonts(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
    for (const QString &file : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files))
        QFontDatabase::addApplicationFont(fonts.filePath(file));
}

} // namespace keyconv
