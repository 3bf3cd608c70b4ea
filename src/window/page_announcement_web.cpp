// SPDX-FileCopyrightText: 2026 The key-converter authors
// SPDX-License-Identifier: MIT

// The page's live region speaks the announcement (packaging/web/page.js):
// Qt 6.8's elements for screen readers change their text but are no live
// region, so a screen reader would not speak it.

#include "page_announcement.h"

#include <QString>

#include <emscripten.h>

namespace {

// clang-format off
EM_JS(void, tellPageAnnouncement, (const char *text), {
    if (typeof globalThis.keyConverterAnnounce === "function")
        globalThis.keyConverterAnnounce(UTF8ToString(text));
});
// clang-format on

} // namespace

namespace keyconv {

void announceOnPage(const QString &text)
{
    tellPageAnnouncement(text.toUtf8().constData());
}

} // namespace keyconv
