// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// Writes the samples the program plays for a result on show (mono 16-bit
// little-endian at 48 kHz) to standard output: what a recording of it must
// hold, sample for sample.
// Usage: render_phrase RESULT   (a conversion result, such as a小调)

#include "key_triads.h"
#include "phrase.h"

#include <cstdio>

int main(int argc, char **argv)
{
    const auto keys = argc == 2 ? keyconv::keysToHear(argv[1]) : std::nullopt;
    if (!keys) {
        std::fputs("usage: render_phrase RESULT (a conversion result, such as a小调)\n", stderr);
        return 2;
    }
    const auto triad = [](const keyconv::SoundingKey &key) {
        return std::array<double, 3>{keyconv::frequency(key.triad[0].midi),
                                     keyconv::frequency(key.triad[1].midi),
                                     keyconv::frequency(key.triad[2].midi)};
    };
    const std::vector<std::int16_t> samples =
        keyconv::sound::render(keyconv::sound::twoKeysPhrase(triad(keys->from), triad(keys->to)));
    for (const std::int16_t sample : samples) {
        const auto value = static_cast<std::uint16_t>(sample);
        std::putchar(value & 0xff);
        std::putchar(value >> 8);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
