// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The two keys of a conversion as they sound: the key the user started from
// and the relative key the program found, each by its tonic triad.

#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace keyconv {

// A pitch in equal temperament, spelled as the key writes it ("E♭4").
struct Pitch
{
    std::string name;
    int midi = 0; // MIDI note number: 60 is C4, 69 is A4
};

// A key by its tonic triad, lowest note first.
struct SoundingKey
{
    std::string name; // spelled, as the tooltip writes it ("升c小调")
    std::array<Pitch, 3> triad;
};

// The key the user started from, then its relative key.
struct KeyPair
{
    SoundingKey from;
    SoundingKey to;
};

// For a conversion result ("a小调" after C and 转成小调), the key the request
// started from (C major) and the result's key (A minor). The major key's tonic
// lies in the octave C4 to B4, the relative minor's a minor third below it.
// Nothing for any other text.
std::optional<KeyPair> keysToHear(std::string_view displayText);

// The frequency of a MIDI note in equal temperament with A4 at 440 Hz.
double frequency(int midi);

} // namespace keyconv
