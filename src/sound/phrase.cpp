// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// Synthesis: struck-string tones of a few harmonics, summed for a chord.

#include "phrase.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace keyconv::sound {
namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double attackSeconds = 0.008;
constexpr double releaseSeconds = 0.04;

// A struck string's partials: the level of each harmonic against the
// fundamental, and how fast each dies away (per second).
struct Partial
{
    double level;
    double decay;
};
constexpr std::array<Partial, 5> partials = {{
    {1.0, 1.6},
    {0.5, 2.6},
    {0.3, 3.6},
    {0.14, 4.6},
    {0.06, 5.6},
}};

// Every sound's A-weighted level, as the root mean square of its first
// moment, in full scale: the loudest phrase then peaks at -3.3 dBFS.
constexpr double weightedLevel = 0.15;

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

// The gain that gives a sound of these fundamentals the common A-weighted
// level: the partials' powers add, each weighted as the ear hears it.
double gainFor(const std::vector<double> &frequencies)
{
    double power = 0;
    for (const double frequency : frequencies) {
        for (std::size_t k = 0; k < partials.size(); ++k) {
            const double heard =
                partials[k].level * aWeighting(frequency * static_cast<double>(k + 1));
            power += heard * heard / 2;
        }
    }
    return weightedLevel / std::sqrt(power);
}

} // namespace

double aWeighting(double frequency)
{
    const double f2 = frequency * frequency;
    const auto response = [](double f2) {
        return 12194.0 * 12194.0 * f2 * f2 /
               ((f2 + 20.6 * 20.6) * std::sqrt((f2 + 107.7 * 107.7) * (f2 + 737.9 * 737.9)) *
                (f2 + 12194.0 * 12194.0));
    };
    return response(f2) / response(1000.0 * 1000.0);
}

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
    const auto attack = static_cast<std::size_t>(attackSeconds * sampleRate);
    const auto release = static_cast<std::size_t>(releaseSeconds * sampleRate);
    for (const Tone &tone : tones) {
        const auto length = static_cast<std::size_t>(std::lround(tone.seconds * sampleRate));
        const std::size_t start = samples.size();
        samples.resize(start + length, 0);
        if (tone.frequencies.empty())
            continue;
        const double gain = gainFor(tone.frequencies);
        // Each partial as a phasor turned (and shrunk, as it dies away) by a
        // fixed step a sample: a multiplication where sin and exp would cost
        // far more, so that a play starts without waiting for its samples.
        std::vector<std::complex<double>> phasors;
        std::vector<std::complex<double>> steps;
        for (const double frequency : tone.frequencies) {
            for (std::size_t k = 0; k < partials.size(); ++k) {
                phasors.emplace_back(partials[k].level, 0.0);
                steps.push_back(std::exp(std::complex<double>(
                    -partials[k].decay / sampleRate,
                    2 * pi * frequency * static_cast<double>(k + 1) / sampleRate)));
            }
        }
        for (std::size_t i = 0; i < length; ++i) {
            double value = 0;
            for (std::size_t p = 0; p < phasors.size(); ++p) {
                // Written out: std::complex's operator guards against
                // infinities, at several times the cost.
                const double re = phasors[p].real();
                const double im = phasors[p].imag();
                value += im;
                phasors[p] = {re * steps[p].real() - im * steps[p].imag(),
                              re * steps[p].imag() + im * steps[p].real()};
            }
            const double envelope = rise(i, attack) * rise(length - 1 - i, release);
            samples[start + i] = static_cast<std::int16_t>(
                std::lround(std::clamp(value * gain * envelope, -1.0, 1.0) * 32767));
        }
    }
    return samples;
}

} // namespace keyconv::sound
