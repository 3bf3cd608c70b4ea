// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// How the process meets a web page: Qt's wasm platform is built into the
// program, the browser's own accessibility serves screen readers, nothing
// ends with the page but the page; and no font is on the machine that the
// page may use, so the program carries the two it draws with, cut down to
// the characters it can show.

#include "accessibility_bus.h"
#include "bundled_fonts.h"
#include "platform_choice.h"
#include "session_end.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

namespace keyconv {

void choosePlatform() {}

QString describeMissingPlatform(const QStringList & /*qtMessages*/)
{
    return {};
}

bool runsOnWayland()
{
    return false;
}

void letLateScreenReadersFindTheProgram() {}

void endSession(int /*status*/) {}

// A page has no desktop font to follow: the program's text is in the
// Chinese font it carries, at the size of Qt's default font, at which the
// window has its design size. (The browser's zoom grows it, as the screen's
// scale does on a desktop.)
void addBundledFonts()
{
    const QDir fonts(QStringLiteral(":/fonts"));
    for (const QString &file : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files))
        QFontDatabase::addApplicationFont(fonts.filePath(file));
    QGuiApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 9));
}

} // namespace keyconv
