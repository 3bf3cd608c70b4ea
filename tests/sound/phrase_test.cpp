// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The phrase a pair of keys is heard as, and its samples: the timbre, the
// loudness from key to key and from note to chord, the peak, the pause.

#include "key_triads.h"
#include "phrase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <numeric>

using keyconv::sound::Tone;

namespace {

constexpr double rate = keyconv::sound::sampleRate;
constexpr double pi = 3.14159265358979323846;

std::vector<Tone> phraseOf(const std::string &result)
{
    const auto keys = keyconv::keysToHear(result);
    const auto triad = [](const keyconv::SoundingKey &key) {
        return std::array<double, 3>{keyconv::frequency(key.triad[0].midi),
                                     keyconv::frequency(key.triad[1].midi),
                                     keyconv::frequency(key.triad[2].midi)};
    };
    return keyconv::sound::twoKeysPhrase(triad(keys->from), triad(keys->to));
}

// The A-weighting filter (IEC 61672) at 48 kHz, by the bilinear transform of
// its analogue poles and zeros: independent of how the renderer weighs.
std::vector<double> aWeighted(const std::vector<std::int16_t> &samples)
{
    constexpr std::array<double, 7> b = {
        0.23418304260412354,  -0.4683660852082471, -0.23418304260412354, 0.9367321704164941,
        -0.23418304260412354, -0.4683660852082471, 0.23418304260412354};
    constexpr std::array<double, 7> a = {1.0,
                                         -4.113043408775871,
                                         6.553121752655046,
                                         -4.990849294163378,
                                         1.7857373029375707,
                                         -0.24619059531948614,
                                         0.011224250033231098};
    std::vector<double> in(samples.size()), out(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i)
        in[i] = samples[i] / 32768.0;
    for (std::size_t n = 0; n < in.size(); ++n) {
        double y = 0;
        for (std::size_t k = 0; k < b.size() && k <= n; ++k)
            y += b[k] * in[n - k] - (k > 0 ? a[k] * out[n - k] : 0);
        out[n] = y;
    }
    return out;
}

double decibels(double rms)
{
    return 20 * std::log10(rms);
}

double rmsOf(const std::vector<double> &signal, std::size_t from, std::size_t to)
{
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += signal[i] * signal[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

// Where each sound (not a rest) of the phrase begins, in samples, and how long.
std::vector<std::pair<std::size_t, std::size_t>> soundsOf(const std::vector<Tone> &tones)
{
    std::vector<std::pair<std::size_t, std::size_t>> sounds;
    std::size_t at = 0;
    for (const Tone &tone : tones) {
        const auto length = static_cast<std::size_t>(std::lround(tone.seconds * rate));
        if (!tone.frequencies.empty())
            sounds.emplace_back(at, length);
        at += length;
    }
    return sounds;
}

// The magnitude of a Hann-windowed part's spectrum at a frequency.
double magnitudeAt(const std::vector<std::int16_t> &samples, std::size_t from, std::size_t length,
                   double frequency)
{
    std::complex<double> sum = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const double window =
            0.5 - 0.5 * std::cos(2 * pi * static_cast<double>(i) / static_cast<double>(length - 1));
        sum += window * samples[from + i] *
               std::polar(1.0, -2 * pi * frequency * static_cast<double>(i) / rate);
    }
    return std::abs(sum);
}

const std::array<std::string, 14> results = {"a小调", "b小调", "c小调", "d小调", "e小调",
                                             "f小调", "g小调", "E大调", "F大调", "G大调",
                                             "A大调", "B大调", "C大调", "D大调"};

} // namespace

TEST(TwoKeysPhrase, EachKeyRisesNoteByNoteThenSoundsTogether)
{
    const std::array<double, 3> first{261.6, 329.6, 392.0};
    const std::array<double, 3> second{220.0, 261.6, 329.6};
    const std::vector<Tone> tones = keyconv::sound::twoKeysPhrase(first, second);
    std::vector<std::vector<double>> sounds;
    double total = 0;
    for (const Tone &tone : tones) {
        total += tone.seconds;
        if (!tone.frequencies.empty())
            sounds.push_back(tone.frequencies);
    }
    const std::vector<std::vector<double>> expected = {
        {261.6}, {329.6}, {392.0}, {261.6, 329.6, 392.0},
        {220.0}, {261.6}, {329.6}, {220.0, 261.6, 329.6},
    };
    EXPECT_EQ(sounds, expected);
    EXPECT_NEAR(total, 3.3, 0.25); // about three seconds in all
}

// Rendered, every sound starts and ends in silence and moves smoothly: no
// step anywhere that a listener hears as a click.
TEST(Render, SoundsHaveTheirLengthsAndNoClicks)
{
    const std::vector<Tone> tones = {
        {{440.0}, 0.22}, {{}, 0.05}, {{261.6, 329.6, 392.0}, 0.6}, {{698.5}, 0.22}};
    const std::vector<std::int16_t> samples = keyconv::sound::render(tones);
    ASSERT_EQ(samples.size(), std::size_t(rate * (0.22 + 0.05 + 0.6 + 0.22) + 0.5));

    // The largest second difference the loudest sound may have: its fifth
    // harmonic (the highest the renderer adds) at full scale.
    const double step = 2 * pi * 5 * 698.5 / rate;
    const double smooth = 32767 * step * step;
    double worst = 0;
    for (std::size_t i = 1; i + 1 < samples.size(); ++i)
        worst = std::max(worst, std::abs(samples[i - 1] - 2.0 * samples[i] + samples[i + 1]));
    EXPECT_LT(worst, smooth) << "a step in the signal: " << worst;

    // Silence at each sound's edges and in the rest, rising and falling over a
    // few milliseconds; sound in the middle.
    std::size_t at = 0;
    const auto loudestIn = [&samples](std::size_t from, std::size_t to) {
        int loudest = 0;
        for (std::size_t i = from; i < to; ++i)
            loudest = std::max(loudest, std::abs(int(samples[i])));
        return loudest;
    };
    for (const Tone &tone : tones) {
        const auto length = static_cast<std::size_t>(std::lround(tone.seconds * rate));
        const int middle = loudestIn(at + length / 2 - 400, at + length / 2 + 400);
        if (tone.frequencies.empty()) {
            EXPECT_EQ(middle, 0);
        } else {
            EXPECT_GT(middle, 3000) << "sound at " << at;
            // The first and last millisecond stay well below the sound.
            EXPECT_LT(loudestIn(at, at + 48), middle / 4) << "start of the sound at " << at;
            EXPECT_LT(loudestIn(at + length - 48, at + length), middle / 4)
                << "end of the sound at " << at;
        }
        at += length;
    }
}

// A note carries on a small speaker: its fundamental where it belongs, its
// second and third harmonics within 30 dB of it, and it dies away. It sounds
// as a soft struck string: the second harmonic about half the fundamental
// (-7 dB over the note), the third about a quarter (-12 dB), each within the
// 3 dB an ear tells a voice by, and every harmonic softer than the one below
// it. A thinner voice, near a sine, or a brighter or hollow one fails.
TEST(Render, ANoteIsAFundamentalWithHarmonicsThatDiesAway)
{
    for (const double note : {220.0, 261.626, 493.883, 698.456}) {
        SCOPED_TRACE(note);
        const std::vector<std::int16_t> samples = keyconv::sound::render({{{note}, 0.22}});
        const std::size_t from = 480;
        const std::size_t length = samples.size() - 2 * from;
        // The strongest frequency near the note, on a grid of 0.05 %.
        double peak = 0, loudest = 0;
        for (double f = note * 0.98; f < note * 1.02; f += note * 0.0005) {
            const double magnitude = magnitudeAt(samples, from, length, f);
            if (magnitude > loudest) {
                loudest = magnitude;
                peak = f;
            }
        }
        EXPECT_NEAR(peak / note, 1.0, 0.005) << "the fundamental is at " << peak << " Hz";
        for (const int harmonic : {2, 3}) {
            const double level = magnitudeAt(samples, from, length, note * harmonic) / loudest;
            EXPECT_GT(decibels(level), -30) << "harmonic " << harmonic;
        }
        struct Balance
        {
            int harmonic;
            double decibels; // against the fundamental, over the note
        };
        for (const Balance &wanted : {Balance{2, -7}, Balance{3, -12}}) {
            const double level =
                decibels(magnitudeAt(samples, from, length, note * wanted.harmonic) / loudest);
            EXPECT_NEAR(level, wanted.decibels, 3)
                << "harmonic " << wanted.harmonic << " at " << level << " dB of the fundamental";
        }
        double below = loudest;
        for (const int harmonic : {2, 3, 4, 5}) {
            const double magnitude = magnitudeAt(samples, from, length, note * harmonic);
            EXPECT_LT(magnitude, below)
                << "harmonic " << harmonic << " is louder than the one below";
            below = magnitude;
        }
        const auto rmsAround = [&samples](std::size_t centre) {
            double sum = 0;
            for (std::size_t i = centre - 480; i < centre + 480; ++i)
                sum += double(samples[i]) * samples[i];
            return std::sqrt(sum / 960);
        };
        EXPECT_LT(rmsAround(samples.size() * 3 / 4), 0.9 * rmsAround(samples.size() / 5))
            << "the note does not die away";
    }
}

// Each of the fourteen results' phrases: as loud as every other within
// 1.5 dB, A-weighted; within each, every chord as loud as the notes; nowhere
// above -1 dBFS; and the two keys apart by a pause that tells them apart.
TEST(Render, EveryPhraseIsEquallyLoudPeaksBelowFullScaleAndPausesBetweenKeys)
{
    std::vector<double> phraseLevels;
    for (const std::string &result : results) {
        SCOPED_TRACE(result);
        const std::vector<Tone> tones = phraseOf(result);
        const std::vector<std::int16_t> samples = keyconv::sound::render(tones);
        const std::vector<double> weighted = aWeighted(samples);
        const auto sounds = soundsOf(tones);
        ASSERT_EQ(sounds.size(), 8U);

        // The loudness of each sound over its first 0.2 s, where it is heard.
        std::vector<double> levels;
        double sum = 0;
        std::size_t counted = 0;
        for (const auto &[start, length] : sounds) {
            const std::size_t heard = std::min<std::size_t>(length, rate / 5);
            levels.push_back(decibels(rmsOf(weighted, start, start + heard)));
            for (std::size_t i = start; i < start + length; ++i)
                sum += weighted[i] * weighted[i];
            counted += length;
        }
        const auto [quietest, loudest] = std::minmax_element(levels.begin(), levels.end());
        EXPECT_LE(*loudest - *quietest, 1.5) << "sounds within the phrase differ";
        phraseLevels.push_back(decibels(std::sqrt(sum / static_cast<double>(counted))));

        const int peak =
            std::abs(*std::max_element(samples.begin(), samples.end(),
                                       [](auto a, auto b) { return std::abs(a) < std::abs(b); }));
        EXPECT_LE(decibels(peak / 32768.0), -1.0) << "peak";

        // From the first chord's last audible sample to the second key's first.
        const std::size_t chordEnd = sounds[3].first + sounds[3].second;
        std::size_t lastHeard = chordEnd - 1;
        while (std::abs(samples[lastHeard]) < 30)
            --lastHeard;
        std::size_t firstHeard = chordEnd;
        while (std::abs(samples[firstHeard]) < 30)
            ++firstHeard;
        const double pause = double(firstHeard - lastHeard) / rate;
        EXPECT_GE(pause, 0.4);
        EXPECT_LE(pause, 0.8);
    }
    const auto [quietest, loudest] = std::minmax_element(phraseLevels.begin(), phraseLevels.end());
    EXPECT_LE(*loudest - *quietest, 1.5) << "phrases differ in loudness";
}
