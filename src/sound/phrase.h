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
constexpr double restSeconds = 0.05; // between the sounds of one key
// Between the two keys: long enough to hear them as two statements.
constexpr double betweenKeysSeconds = 0.5;

// Two keys as heard one after the other: each its triad's three notes
// rising, then the three together.
std::vector<Tone> twoKeysPhrase(const std::array<double, 3> &first,
                                const std::array<double, 3> &second);

// Mono 16-bit samples at sampleRate. Each note is a soft struck string: a
// few harmonics over its fundamental, the higher ones dying sooner, so that
// a laptop's small speaker still carries the low notes. Every sound, a note
// or a chord, has the same A-weighted loudness, and none starts or ends with
// a click.
std::vector<std::int16_t> render(const std::vector<Tone> &tones);

// The A-weighting of a frequency as a gain (IEC 61672: 1 at 1 kHz).
double aWeighting(double frequency);

} // namespace keyconv::sound
