// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// Synthesis: soft sine tones, summed for a chord.

#include "phrase.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace keyconv::sound {
namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double attackSeconds = 0.015;
constexpr double releaseSeconds = 0.04;

void addKey(std::vector<Tone> &tones, const std::array<double, 3> &triad)
{
    for (const double note : triad) {
        tones.push_back({{note}, noteSeconds});
        tones.push_back({{}, restSeconds});
    }
    tones.push_back({{triad.begin(), triad.end()}, chordSeconds});
}

// A raised cosine from 0 to 1 over `length` samples.
double rise(std::size_t at, std::size_t length)
{
    return at >= length
               ? 1.0
               : 0.5 - 0.5 * std::cos(pi * static_cast<double>(at) / static_cast<double>(length));
}

} // namespace

std::vector<Tone> twoKeysPhrase(const std::array<double, 3> &first,
                                const std::array<double, 3> &second)
{
    std::vector<Tone> tones;
    addKey(tones, first);
    tones.push_back({{}, betweenKeysSeconds});
    addKey(tones, second);
    return tones;
}

std::vector<std::int16_t> render(const std::vector<Tone> &tones)
{
    std::vector<std::int16_t> samples;
    for (const Tone &tone : tones) {
        const auto length = static_cast<std::size_t>(std::lround(tone.seconds * sampleRate));
        const std::size_t start = samples.size();
        samples.resize(start + length, 0);
        if (tone.frequencies.empty())
            continue;
        // Equal loudness whether one note sounds or three.
        const double amplitude = 0.35 / std::sqrt(static_cast<double>(tone.frequencies.size()));
        const auto attack = static_cast<std::size_t>(attackSeconds * sampleRate);
        const auto release = static_cast<std::size_t>(releaseSeconds * sampleRate);
        for (std::size_t i = 0; i < length; ++i) {
            const double envelope = rise(i, attack) * rise(length - 1 - i, release);
            const double t = static_cast<double>(i) / sampleRate;
            const double value = std::accumulate(tone.frequencies.begin(), tone.frequencies.end(),
                                                 0.0, [t](double sum, double frequency) {
                                                     return sum + std::sin(2 * pi * frequency * t);
                                                 });
            samples[start + i] = static_cast<std::int16_t>(
                std::lround(std::clamp(value * amplitude * envelope, -1.0, 1.0) * 32767));
        }
    }
    return samples;
}

} // namespace keyconv::sound
