// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The keys behind the results: spelled names and key signatures, as data.

#include "key_names.h"

#include <algorithm>
#include <array>

namespace keyconv {
namespace {

struct ResultKey
{
    std::string_view result;
    std::string_view spelled; // the key's name with its own sharp or flat
    Accidental accidental = Accidental::Sharp;
    int count = 0; // sharps or flats in its signature
};

// Each result comes from exactly one request, so the bare result names the key:
// "c小调" is the relative minor of E major (C sharp minor), "E大调" the
// relative major of C minor (E flat major).
constexpr std::array<ResultKey, 14> resultKeys = {{
    {"a小调", "a小调", Accidental::Sharp, 0},
    {"b小调", "b小调", Accidental::Sharp, 2},
    {"c小调", "升c小调", Accidental::Sharp, 4},
    {"d小调", "d小调", Accidental::Flat, 1},
    {"e小调", "e小调", Accidental::Sharp, 1},
    {"f小调", "升f小调", Accidental::Sharp, 3},
    {"g小调", "升g小调", Accidental::Sharp, 5},
    {"E大调", "降E大调", Accidental::Flat, 3},
    {"F大调", "F大调", Accidental::Flat, 1},
    {"G大调", "G大调", Accidental::Sharp, 1},
    {"A大调", "降A大调", Accidental::Flat, 4},
    {"B大调", "降B大调", Accidental::Flat, 2},
    {"C大调", "C大调", Accidental::Sharp, 0},
    {"D大调", "D大调", Accidental::Sharp, 2},
}};

// Sharps are written in the order F C G D A E B, flats B E A D G C F, each at
// its customary place; on the bass staff every one sits two steps lower on
// the staff than on the treble staff.
constexpr std::array<SignatureMark, 7> sharpOrder = {{
    {{"F5", 8}, {"F3", 6}},
    {{"C5", 5}, {"C3", 3}},
    {{"G5", 9}, {"G3", 7}},
    {{"D5", 6}, {"D3", 4}},
    {{"A4", 3}, {"A2", 1}},
    {{"E5", 7}, {"E3", 5}},
    {{"B4", 4}, {"B2", 2}},
}};
constexpr std::array<SignatureMark, 7> flatOrder = {{
    {{"B4", 4}, {"B2", 2}},
    {{"E5", 7}, {"E3", 5}},
    {{"A4", 3}, {"A2", 1}},
    {{"D5", 6}, {"D3", 4}},
    {{"G4", 2}, {"G2", 0}},
    {{"C5", 5}, {"C3", 3}},
    {{"F4", 1}, {"F2", -1}},
}};

const ResultKey *findResult(std::string_view displayText)
{
    const auto row =
        std::find_if(resultKeys.begin(), resultKeys.end(),
                     [displayText](const ResultKey &k) { return k.result == displayText; });
    return row == resultKeys.end() ? nullptr : &*row;
}

} // namespace

std::string fullKeyName(std::string_view displayText)
{
    const ResultKey *key = findResult(displayText);
    if (key == nullptr)
        return {};
    std::string name(key->spelled);
    if (key->count == 0)
        return name + "，无升降号";
    return name + "，" + std::to_string(key->count) + "个" +
           (key->accidental == Accidental::Sharp ? "升号" : "降号");
}

std::optional<KeySignature> keySignature(std::string_view displayText)
{
    const ResultKey *key = findResult(displayText);
    if (key == nullptr)
        return std::nullopt;
    const auto &order = key->accidental == Accidental::Sharp ? sharpOrder : flatOrder;
    return KeySignature{key->accidental, {order.begin(), order.begin() + key->count}};
}

} // namespace keyconv
