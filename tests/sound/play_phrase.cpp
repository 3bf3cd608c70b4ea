// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// Plays the phrase of a result on show through the program's own player, as
// P does in the window, and waits for it to end: on a machine where the
// window cannot be worked (another architecture, run under an emulator), the
// sound it would play is still heard. Exits 0 once played; 1, with the
// player's line on standard error, when it could not be.
// Usage: play_phrase RESULT   (a conversion result, such as a小调)

#include "result_phrase.h"
#include "sound_player.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>

int main(int argc, char **argv)
{
    using keyconv::sound::Outcome;
    const auto phrase = argc == 2 ? keyconv::sound::phraseOfResult(argv[1]) : std::nullopt;
    if (!phrase) {
        std::fputs("usage: play_phrase RESULT (a conversion result, such as a小调)\n", stderr);
        return 2;
    }
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<Outcome> outcome;
    keyconv::sound::SoundPlayer player([&](unsigned, Outcome told) {
        if (told == Outcome::Started)
            return;
        const std::scoped_lock lock(mutex);
        outcome = told;
        ended.notify_all();
    });
    player.play(*phrase);
    // The phrase lasts about 4 s; the player gives up on a server that does
    // not answer within a second. This only bounds a player that hangs.
    std::unique_lock lock(mutex);
    if (!ended.wait_for(lock, std::chrono::seconds(60), [&] { return outcome.has_value(); })) {
        std::fputs("play_phrase: the player told of no end within 60 s\n", stderr);
        return 1;
    }
    // A failure's line the player has written on standard error already.
    return *outcome == Outcome::Played ? 0 : 1;
}
