// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The player's thread and its use of libpulse-simple, loaded on first play.

#include "sound_player.h"

#include "phrase.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace keyconv::sound {

// What the caller and the player's thread share; the thread keeps it alive
// for as long as it runs, which may be past the player's end when a stopped
// server holds it.
struct SoundPlayer::Shared
{
    std::mutex mutex;
    std::condition_variable changed;
    Listener listener;                    // emptied when the player goes
    std::optional<std::vector<Tone>> job; // the newest play not yet begun
    unsigned generation = 0;              // counts the plays asked for
    bool threadStarted = false;
    bool threadEnded = false;
    bool quitting = false;
};

namespace {

// The few calls the player needs, from the library found at run time.
struct PulseSimple
{
    decltype(&pa_simple_new) create = nullptr;
    decltype(&pa_simple_write) write = nullptr;
    decltype(&pa_simple_drain) drain = nullptr;
    decltype(&pa_simple_free) release = nullptr;
    decltype(&pa_strerror) describe = nullptr;
};

// Fills `pulse` from the library; false if it cannot be had.
bool loadPulseSimple(PulseSimple &pulse)
{
    void *library = dlopen("libpulse-simple.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return false;
    // Kept loaded for the rest of the run.
    const auto symbol = [library](auto &function, const char *name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        return function != nullptr;
    };
    return symbol(pulse.create, "pa_simple_new") && symbol(pulse.write, "pa_simple_write") &&
           symbol(pulse.drain, "pa_simple_drain") && symbol(pulse.release, "pa_simple_free") &&
           symbol(pulse.describe, "pa_strerror");
}

Outcome outcomeOf(int error)
{
    switch (error) {
    case PA_ERR_CONNECTIONREFUSED:
    case PA_ERR_INVALIDSERVER:
    case PA_ERR_TIMEOUT:
        return Outcome::NoServer;
    case PA_ERR_NOENTITY:
        return Outcome::NoDevice;
    case PA_ERR_CONNECTIONTERMINATED:
    case PA_ERR_KILLED:
        return Outcome::ServerLost;
    default:
        return Outcome::Failed;
    }
}

// A moment of silence before the sound, which servers may swallow as the
// stream starts, and after it, so that the end is heard whole.
constexpr std::size_t leadIn = sampleRate * 30 / 1000;
constexpr std::size_t tail = sampleRate * 50 / 1000;
// Written in pieces this long, so that a newer play is noticed at once.
constexpr std::size_t piece = sampleRate * 10 / 1000;
// A play replaced by a newer one fades out over this long instead of
// stopping mid-wave, which would click.
constexpr std::size_t fadeOut = sampleRate * 15 / 1000;

class PlayerThread
{
public:
    explicit PlayerThread(std::shared_ptr<SoundPlayer::Shared> shared)
        : shared(std::move(shared))
    {}

    void run()
    {
        std::unique_lock lock(shared->mutex);
        while (!shared->quitting) {
            const std::optional<std::vector<Tone>> job = std::exchange(shared->job, std::nullopt);
            if (!job) {
                shared->changed.wait(lock);
                continue;
            }
            const unsigned generation = shared->generation;
            lock.unlock();
            const std::optional<Outcome> outcome = play(render(*job), generation);
            lock.lock();
            tell(outcome, generation);
        }
        closeStream();
        shared->threadEnded = true;
        shared->changed.notify_all();
    }

private:
    // Called with the mutex held.
    void tell(std::optional<Outcome> outcome, unsigned generation)
    {
        if (outcome && shared->listener && generation == shared->generation)
            shared->listener(generation, *outcome);
    }

    bool superseded(unsigned generation)
    {
        const std::scoped_lock lock(shared->mutex);
        return shared->quitting || generation != shared->generation;
    }

    // Plays the samples; nothing when a newer play or the end came first.
    std::optional<Outcome> play(const std::vector<std::int16_t> &samples, unsigned generation)
    {
        if (!loaded) {
            loaded = loadPulseSimple(pulse);
            if (!loaded) {
                std::fputs("key-converter: no sound: libpulse-simple.so.0 cannot be loaded\n",
                           stderr);
                return Outcome::NoLibrary;
            }
        }
        int error = 0;
        if (stream == nullptr) {
            const pa_sample_spec format{PA_SAMPLE_S16LE, sampleRate, 1};
            // A short buffer, so that a play started anew is heard at once.
            pa_buffer_attr buffer{};
            buffer.maxlength = static_cast<std::uint32_t>(-1);
            buffer.tlength = static_cast<std::uint32_t>(sampleRate * 2 / 10 * 2);
            buffer.prebuf = static_cast<std::uint32_t>(-1);
            buffer.minreq = static_cast<std::uint32_t>(-1);
            buffer.fragsize = static_cast<std::uint32_t>(-1);
            stream = pulse.create(nullptr, "大小调转换器", PA_STREAM_PLAYBACK, nullptr, "试听",
                                  &format, nullptr, &buffer, &error);
            if (stream == nullptr)
                return fail(error);
        }
        std::vector<std::int16_t> padded(leadIn, 0);
        padded.insert(padded.end(), samples.begin(), samples.end());
        padded.resize(padded.size() + tail, 0);
        for (std::size_t at = 0; at < padded.size(); at += piece) {
            if (superseded(generation)) {
                // What is buffered plays on; the newer play follows the fade.
                std::vector<std::int16_t> fade(fadeOut, 0);
                for (std::size_t i = 0; i < fadeOut && at + i < padded.size(); ++i)
                    fade[i] =
                        static_cast<std::int16_t>(padded[at + i] * (1.0 - double(i) / fadeOut));
                if (pulse.write(stream, fade.data(), fade.size() * sizeof(std::int16_t), &error) <
                    0)
                    return fail(error);
                return std::nullopt;
            }
            const std::size_t count = std::min(piece, padded.size() - at);
            if (pulse.write(stream, padded.data() + at, count * sizeof(std::int16_t), &error) < 0)
                return fail(error);
            if (at == 0) {
                const std::scoped_lock lock(shared->mutex);
                tell(Outcome::Started, generation);
            }
        }
        if (pulse.drain(stream, &error) < 0)
            return fail(error);
        // An open stream would keep the server's output awake.
        closeStream();
        return Outcome::Played;
    }

    Outcome fail(int error)
    {
        std::fprintf(stderr, "key-converter: no sound: %s\n", pulse.describe(error));
        closeStream();
        return outcomeOf(error);
    }

    void closeStream()
    {
        if (stream != nullptr)
            pulse.release(stream);
        stream = nullptr;
    }

    std::shared_ptr<SoundPlayer::Shared> shared;
    PulseSimple pulse;
    bool loaded = false;
    pa_simple *stream = nullptr;
};

} // namespace

SoundPlayer::SoundPlayer(Listener listener)
    : shared(std::make_shared<Shared>())
{
    shared->listener = std::move(listener);
}

SoundPlayer::~SoundPlayer()
{
    std::unique_lock lock(shared->mutex);
    shared->listener = nullptr;
    shared->quitting = true;
    shared->changed.notify_all();
    // A thread waiting on a stopped server cannot be joined: it is left to
    // end with the process, holding what it shares.
    shared->changed.wait_for(lock, std::chrono::milliseconds(500),
                             [this] { return !shared->threadStarted || shared->threadEnded; });
}

unsigned SoundPlayer::play(std::vector<Tone> tones)
{
    const std::scoped_lock lock(shared->mutex);
    shared->job = std::move(tones);
    ++shared->generation;
    if (!shared->threadStarted) {
        shared->threadStarted = true;
        std::thread([player = PlayerThread(shared)]() mutable { player.run(); }).detach();
    }
    shared->changed.notify_all();
    return shared->generation;
}

} // namespace keyconv::sound
