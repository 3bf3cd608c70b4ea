// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The musical facts behind each result: its spelled name and key signature.

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The keys behind the display's bare-letter results, as a musician knows them:
// their spelled names and their key signatures.
namespace keyconv {

// The display shows relative keys by bare letter ("c小调"). For a conversion
// result this returns the key as a musician spells it, with its sharp or flat
// and its key signature ("升c小调，4个升号"); for any other text, "".
std::string fullKeyName(std::string_view displayText);

enum class Accidental : std::uint8_t { Sharp, Flat };

// A note's place on a five-line staff, counted in steps (a line or a space)
// up from the bottom line: 0 is the bottom line, 1 the first space, 8 the top
// line, 9 the space above it, -1 the space below the bottom line.
struct StaffPlace
{
    std::string_view pitch; // scientific pitch name, such as "F5"
    int step = 0;
};

// One accidental of a key signature, where it is written on each clef.
struct SignatureMark
{
    StaffPlace treble;
    StaffPlace bass;
};

struct KeySignature
{
    Accidental accidental = Accidental::Sharp;
    std::vector<SignatureMark> marks; // in the order they are written; empty for no sharps or flats
};

// The key signature of a conversion result's key; nothing for any other text.
std::optional<KeySignature> keySignature(std::string_view displayText);

} // namespace keyconv
