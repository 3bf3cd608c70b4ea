// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The output in a browser: Web Audio, which plays on the browser's own audio
// thread, so that the program needs none. A play is its samples in an
// AudioBuffer, through a GainNode of its own, started a moment ahead of the
// audio clock; a play that replaces another, or a stop, turns the old one's
// gain down over the fade, from the very moment the new one starts, under it.
//
// Browsers let sound start only on a user's gesture: the page's AudioContext
// is made, or resumed, inside the key or tap that asks for the first play
// (Qt hands its keys and taps to the program from the page's own handlers).
// A context that does not run within about a second is given up on, as a
// sound server that does not answer is.

#include "player_shared.h"

#include <emscripten.h>

#include <cstdio>
#include <utility>

namespace keyconv::sound {

struct SoundPlayer::Shared
{
    Listener listener;
    RenderedPhrase rendered;
    unsigned generation = 0; // counts plays and stops asked for
    bool played = false;     // the page holds a voice for this player

    // The listener hears of the newest play only.
    void tell(unsigned playNumber, Outcome outcome) const
    {
        if (listener && playNumber == generation)
            listener(playNumber, outcome);
    }
};

namespace {

// What the page says of a play, as the script below numbers it.
enum class PageSaid : int {
    Started = 0,
    Played = 1,
    NoWebAudio = 2, // the browser has no AudioContext, or will not make one
    NotRunning = 3, // the context did not run within answerWithin
    Refused = 4,    // the browser refused to resume the context
};

Outcome outcomeOf(PageSaid said)
{
    switch (said) {
    case PageSaid::Started:
        return Outcome::Started;
    case PageSaid::Played:
        return Outcome::Played;
    case PageSaid::NoWebAudio:
        return Outcome::NoDevice;
    case PageSaid::NotRunning:
        return Outcome::NoAnswer;
    case PageSaid::Refused:
        break;
    }
    return Outcome::Failed;
}

} // namespace
} // namespace keyconv::sound

// Called by the page's script, always from a task or promise of its own,
// never from inside play() or stop(), and never once the player is gone (the
// page forgets a player as it goes).
extern "C" EMSCRIPTEN_KEEPALIVE void keyconvSoundTold(void *player, unsigned play, int said)
{
    using namespace keyconv::sound;
    const Outcome outcome = outcomeOf(static_cast<PageSaid>(said));
    if (outcome != Outcome::Started && outcome != Outcome::Played)
        std::fprintf(stderr, "key-converter: no sound: %s\n", describe(outcome));
    static_cast<const SoundPlayer::Shared *>(player)->tell(play, outcome);
}

// (JavaScript below, kept as the browser reads it.)
// clang-format off
// The page's side, made once: each player's AudioContext and the voice that
// plays now. A voice is a buffer source through its own gain. (Written for
// EM_JS: every statement ends with a semicolon, strings in double quotes.)
EM_JS(void, keyconvSoundInstall, (int fadeFrames, int rate, int answerMs), {
    if (Module["keyconvSound"])
        return;
    var players = new Map();
    var Context = globalThis.AudioContext || globalThis.webkitAudioContext;

    /* Tells the program, from a promise of its own, while the player lives. */
    function tell(owner, player, play, said) {
        Promise.resolve().then(function() {
            if (players.get(owner) === player)
                _keyconvSoundTold(owner, play, said);
        });
    }

    /* The first frame safely ahead of what the audio thread renders now. */
    function ahead(context) {
        var lead = 0.02 + (context.baseLatency || 0);
        return Math.ceil((context.currentTime + lead) * context.sampleRate) / context.sampleRate;
    }

    /* A raised cosine from 1 to 0, one value a frame at the context's rate. */
    function fadeCurve(context) {
        var frames = Math.max(1, Math.round(fadeFrames * context.sampleRate / rate));
        var curve = new Float32Array(frames + 1);
        for (var i = 0; i <= frames; ++i)
            curve[i] = 0.5 + 0.5 * Math.cos(Math.PI * i / frames);
        return curve;
    }

    /* The voice that plays fades out from `at` on; one not heard yet is dropped. */
    function fadeOut(player, at) {
        var voice = player.voice;
        player.voice = null;
        if (!voice)
            return;
        clearTimeout(voice.deadline);
        if (!voice.started || at <= voice.at) {
            voice.source.stop();
            return;
        }
        var curve = player.curve;
        var seconds = (curve.length - 1) / player.context.sampleRate;
        voice.gain.gain.setValueCurveAtTime(curve, at, seconds);
        voice.source.stop(at + seconds);
    }

    function started(owner, player) {
        var voice = player.voice;
        if (!voice || voice.started)
            return;
        voice.started = true;
        clearTimeout(voice.deadline);
        tell(owner, player, voice.play, 0);
    }

    function makeContext(owner, player) {
        try {
            player.context = new Context({sampleRate : rate, latencyHint : "interactive"});
        } catch (error) {
            /* A browser that cannot run at the samples' rate resamples them. */
            player.context = new Context({latencyHint : "interactive"});
        }
        player.curve = fadeCurve(player.context);
        player.context.addEventListener("statechange", function() {
            if (player.context.state === "running")
                started(owner, player);
        });
    }

    function play(owner, number, from, count) {
        var player = players.get(owner);
        if (!player) {
            player = {context : null, voice : null, curve : null};
            players.set(owner, player);
        }
        if (!Context) {
            tell(owner, player, number, 2);
            return;
        }
        if (!player.context || player.context.state === "closed") {
            try {
                makeContext(owner, player);
            } catch (error) {
                player.context = null;
                tell(owner, player, number, 2);
                return;
            }
        }
        var context = player.context;
        if (context.state !== "running") {
            /* Inside the gesture that asked: what lets the browser play. */
            context.resume().catch(function() {
                var voice = player.voice;
                if (voice && voice.play === number && !voice.started) {
                    fadeOut(player, 0);
                    tell(owner, player, number, 4);
                }
            });
        }
        var buffer = context.createBuffer(1, count, rate);
        var samples = buffer.getChannelData(0);
        var first = from >>> 1;
        for (var i = 0; i < count; ++i)
            samples[i] = HEAP16[first + i] / 32768;
        var at = ahead(context);
        fadeOut(player, at);
        var gain = context.createGain();
        gain.connect(context.destination);
        var source = context.createBufferSource();
        source.buffer = buffer;
        source.connect(gain);
        var voice = {source : source, gain : gain, play : number, at : at, started : false,
                     deadline : 0};
        source.onended = function() {
            source.disconnect();
            gain.disconnect();
            if (player.voice === voice) {
                player.voice = null;
                tell(owner, player, number, 1);
            }
        };
        source.start(at);
        player.voice = voice;
        if (context.state === "running") {
            started(owner, player);
        } else {
            voice.deadline = setTimeout(function() {
                if (player.voice === voice && !voice.started) {
                    fadeOut(player, 0);
                    tell(owner, player, number, 3);
                }
            }, answerMs);
        }
    }

    function stop(owner) {
        var player = players.get(owner);
        if (player && player.context)
            fadeOut(player, ahead(player.context));
    }

    function forget(owner) {
        var player = players.get(owner);
        players.delete(owner);
        if (!player || !player.context)
            return;
        var context = player.context;
        fadeOut(player, ahead(context));
        setTimeout(function() { context.close(); }, 100);
    }

    Module["keyconvSound"] = {play : play, stop : stop, forget : forget};
});

EM_JS(void, keyconvSoundPlay,
      (void *owner, unsigned play, const std::int16_t *samples, std::size_t count),
      { Module["keyconvSound"].play(owner, play, samples, count); });
EM_JS(void, keyconvSoundStop, (void *owner), { Module["keyconvSound"].stop(owner); });
EM_JS(void, keyconvSoundForget, (void *owner), { Module["keyconvSound"].forget(owner); });

// clang-format on

namespace keyconv::sound {

SoundPlayer::SoundPlayer(Listener listener)
    : shared(std::make_shared<Shared>())
{
    shared->listener = std::move(listener);
}

SoundPlayer::~SoundPlayer()
{
    shared->listener = nullptr;
    if (shared->played)
        keyconvSoundForget(shared.get());
}

unsigned SoundPlayer::play(std::vector<Tone> tones)
{
    ++shared->generation;
    const std::vector<std::int16_t> &samples = shared->rendered.of(tones);
    keyconvSoundInstall(static_cast<int>(fadeSamples), sampleRate,
                        static_cast<int>(std::chrono::milliseconds(answerWithin).count()));
    shared->played = true;
    keyconvSoundPlay(shared.get(), shared->generation, samples.data(), samples.size());
    return shared->generation;
}

void SoundPlayer::stop()
{
    if (!shared->played)
        return;
    ++shared->generation;
    keyconvSoundStop(shared.get());
}

} // namespace keyconv::sound
