// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// What the player plays: keys as phrases of tones, and tones as samples.

#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace keyconv::sound {

constexpr int sampleRate = 48000;

// One sound: its frequencies at once (none for a rest), for a time.
struct Tone
{
    std::vector<double> frequencies;
    double seconds = 0;
};

// How long each part of a key's phrase lasts.
constexpr double noteSeconds = 0.22;
constexpr double chordSeconds = 0.6;
constexpr double restSeconds = 0.05;       // between the sounds of one key
constexpr double betweenKeysSeconds = 0.2; // between the two keys

// Two keys as heard one after the other: each its triad's three notes
// rising, then the three together.
std::vector<Tone> twoKeysPhrase(const std::array<double, 3> &first,
                                const std::array<double, 3> &second);

// Mono 16-bit samples at sampleRate. Each sound rises and falls softly, so
// that none starts or ends with a click.
std::vector<std::int16_t> render(const std::vector<Tone> &tones);

} // namespace keyconv::sound
