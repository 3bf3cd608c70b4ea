// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// Plays samples through the platform's sound output, off the caller's thread.

#pragma once

#include "phrase.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace keyconv::sound {

// How a play ended.
enum class Outcome : std::uint8_t {
    Started, // the output has taken the first of it
    Played,
    NoLibrary,  // the sound client library is not installed
    NoServer,   // no sound server answers
    NoAnswer,   // the server took the call but did not play within a second
    NoDevice,   // the server has nowhere to play
    ServerLost, // the server went away while playing
    Failed,     // anything else the server said
};

// Plays through the platform's sound output (PulseAudio's protocol, which
// PipeWire serves too, Windows' waveOut, or a browser's Web Audio). On the
// desktop the first play loads what it needs and starts the one thread that
// talks to the output, so that a program that never plays pays nothing for
// it, and a server that is slow to answer, or stopped, never holds up the
// caller; a browser plays on its own audio thread. A play the output cannot
// start, or that stalls, within about a second is dropped rather than heard
// late.
class SoundPlayer
{
public:
    // Told when each play starts and how it ended, with the number play()
    // gave it, on the player's thread; never after the player is gone. A
    // play that a newer one replaced, or that stop() ended, is not told of.
    using Listener = std::function<void(unsigned play, Outcome)>;

    explicit SoundPlayer(Listener listener);
    ~SoundPlayer();
    SoundPlayer(const SoundPlayer &) = delete;
    SoundPlayer &operator=(const SoundPlayer &) = delete;

    // Plays the tones; whatever still plays fades out at once and this
    // starts from its beginning. Returns the play's number, counted from 1.
    unsigned play(std::vector<Tone> tones);
    // Fades out whatever plays, at once.
    void stop();

    // What the player shares with its output, as each kind of output needs
    // (output_thread.h, sound_output_web.cpp).
    struct Shared;

private:
    std::shared_ptr<Shared> shared;
};

} // namespace keyconv::sound
