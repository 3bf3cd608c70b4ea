// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

#include "key_names.h"

#include <algorithm>
#include <array>

namespace keyconv {
namespace {

struct FullKeyName
{
    std::string_view result;
    std::string_view spelled;
};

// Each result comes from exactly one request, so the bare result names the key:
// "c小调" is the relative minor of E major (C sharp minor), "E大调" the
// relative major of C minor (E flat major).
constexpr std::array<FullKeyName, 14> fullKeyNames = {{
    {"a小调", "a小调，无升降号"},
    {"b小调", "b小调，2个升号"},
    {"c小调", "升c小调，4个升号"},
    {"d小调", "d小调，1个降号"},
    {"e小调", "e小调，1个升号"},
    {"f小调", "升f小调，3个升号"},
    {"g小调", "升g小调，5个升号"},
    {"E大调", "降E大调，3个降号"},
    {"F大调", "F大调，1个降号"},
    {"G大调", "G大调，1个升号"},
    {"A大调", "降A大调，4个降号"},
    {"B大调", "降B大调，2个降号"},
    {"C大调", "C大调，无升降号"},
    {"D大调", "D大调，2个升号"},
}};

} // namespace

std::string fullKeyName(std::string_view displayText)
{
    const auto row =
        std::find_if(fullKeyNames.begin(), fullKeyNames.end(),
                     [displayText](const FullKeyName &k) { return k.result == displayText; });
    return row == fullKeyNames.end() ? std::string() : std::string(row->spelled);
}

} // namespace keyconv
