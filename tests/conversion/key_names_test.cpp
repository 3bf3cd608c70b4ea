// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

#include "key_names.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

TEST(FullKeyName, SpellsEachResultWithItsAccidentalAndSignature)
{
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"a小调", "a小调，无升降号"},  {"b小调", "b小调，2个升号"},   {"c小调", "升c小调，4个升号"},
        {"d小调", "d小调，1个降号"},   {"e小调", "e小调，1个升号"},   {"f小调", "升f小调，3个升号"},
        {"g小调", "升g小调，5个升号"}, {"E大调", "降E大调，3个降号"}, {"F大调", "F大调，1个降号"},
        {"G大调", "G大调，1个升号"},   {"A大调", "降A大调，4个降号"}, {"B大调", "降B大调，2个降号"},
        {"C大调", "C大调，无升降号"},  {"D大调", "D大调，2个升号"},
    };
    for (const auto &[result, spelled] : expected)
        EXPECT_EQ(keyconv::fullKeyName(result), spelled) << result;
}

TEST(FullKeyName, IsEmptyForAnythingButAResult)
{
    for (const std::string text :
         {"", "C", "C转成小调", "^_^开心", "a小调转成大调", "A小调", "a小调 "})
        EXPECT_EQ(keyconv::fullKeyName(text), "") << text;
}
