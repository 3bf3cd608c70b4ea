// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// Writes the samples the program plays for a result on show (mono 16-bit
// little-endian at 48 kHz, whatever the machine's own byte order) to standard
// output: what a recording of it must hold, sample for sample.
// Usage: render_phrase RESULT   (a conversion result, such as a小调)

#include "result_phrase.h"

#include <cstdio>

int main(int argc, char **argv)
{
    const auto phrase = argc == 2 ? keyconv::sound::phraseOfResult(argv[1]) : std::nullopt;
    if (!phrase) {
        std::fputs("usage: render_phrase RESULT (a conversion result, such as a小调)\n", stderr);
        return 2;
    }
    for (const std::int16_t sample : keyconv::sound::render(*phrase)) {
        const auto value = static_cast<std::uint16_t>(sample);
        std::putchar(value & 0xff);
        std::putchar(value >> 8);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
