// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// What every platform's output shares: the rendered phrase, the fade and
// the words of a failure.

#include "player_shared.h"

#include <algorithm>
#include <cmath>

namespace keyconv::sound {

// Started and Played are no failures and give an empty string; the texts are literals, so the
// caller never frees them.
const char *describe(Outcome outcome)
{
    switch (outcome) {
    case Outcome::NoLibrary:
        return "the sound client library cannot be loaded";
    case Outcome::NoServer:
        return "no sound server is running";
    case Outcome::NoAnswer:
        return "the sound server did not respond";
    case Outcome::NoDevice:
        return "the sound server has no output device";
    case Outcome::ServerLost:
        return "the sound server went away while playing";
    case Outcome::Failed:
        return "the sound server failed";
    case Outcome::Started:
    case Outcome::Played:
        break;
    }
    return "";
}

// The reference is to a member that the next call with other tones overwrites, so a caller that
// pads the samples works on a copy.
const std::vector<std::int16_t> &RenderedPhrase::of(const std::vector<Tone> &asked)
{
    // Sizes come first: std::equal, told only where asked ends, would read past a shorter tones.
    const bool same =
        asked.size() == tones.size() &&
        std::equal(asked.begin(), asked.end(), tones.begin(), [](const Tone &a, const Tone &b) {
            return a.frequencies == b.frequencies && a.seconds == b.seconds;
        });
    if (!same || samples.empty()) {
        tones = asked;
        samples = render(tones);
    }
    return samples;
}

void fadeUnder(std::vector<std::int16_t> &next, const std::function<double(std::size_t)> &held)
{
    // A shorter next is padded with silence, so the whole fade fits and next[i] exists.
    next.resize(std::max(next.size(), fadeSamples), 0);
    for (std::size_t i = 0; i < fadeSamples; ++i) {
        // With fadeSamples at 720, the gain falls from 1 at i = 0 through 0.5 at 360 to almost 0
        // at 719.
        const double gain = 0.5 + 0.5 * std::cos(3.14159265358979323846 * static_cast<double>(i) /
                                                 static_cast<double>(fadeSamples));
        const long faded = std::lround(held(i) * gain) + next[i];
        // The sum can leave 16 bits: 30000 held at full gain plus 10000 is 40000, limited here to
        // 32767 instead of wrapping negative.
        next[i] = static_cast<std::int16_t>(std::clamp<long>(faded, -32768, 32767));
    }
}

} // namespace keyconv::sound
