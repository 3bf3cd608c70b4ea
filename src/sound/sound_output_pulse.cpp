// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The output on Linux: PulseAudio's protocol (served by PipeWire too), through
// libpulse's own main loop on the player's thread, loaded on the first play.
// A play that replaces another, or a stop, overwrites what the server still
// holds from just past where it reads, starting with a fade from the very
// samples it holds there: heard at once, and without a click.

#include "output_thread.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/mainloop.h>
#include <pulse/stream.h>

#include <dlfcn.h>

#include <algorithm>
#include <utility>

namespace keyconv::sound {
namespace {

// The calls the output needs, from the library found at run time.
struct Pulse
{
    decltype(&pa_mainloop_new) mainloopNew = nullptr;
    decltype(&pa_mainloop_free) mainloopFree = nullptr;
    decltype(&pa_mainloop_get_api) mainloopApi = nullptr;
    decltype(&pa_mainloop_prepare) prepare = nullptr;
    decltype(&pa_mainloop_poll) poll = nullptr;
    decltype(&pa_mainloop_dispatch) dispatch = nullptr;
    decltype(&pa_mainloop_wakeup) wakeup = nullptr;
    decltype(&pa_context_new) contextNew = nullptr;
    decltype(&pa_context_connect) connect = nullptr;
    decltype(&pa_context_disconnect) disconnect = nullptr;
    decltype(&pa_context_unref) contextUnref = nullptr;
    decltype(&pa_context_get_state) contextState = nullptr;
    decltype(&pa_context_errno) contextError = nullptr;
    decltype(&pa_stream_new) streamNew = nullptr;
    decltype(&pa_stream_connect_playback) connectPlayback = nullptr;
    decltype(&pa_stream_disconnect) streamDisconnect = nullptr;
    decltype(&pa_stream_unref) streamUnref = nullptr;
    decltype(&pa_stream_get_state) streamState = nullptr;
    decltype(&pa_stream_writable_size) writableSize = nullptr;
    decltype(&pa_stream_write) write = nullptr;
    decltype(&pa_stream_drain) drain = nullptr;
    decltype(&pa_stream_update_timing_info) updateTiming = nullptr;
    decltype(&pa_stream_get_timing_info) timing = nullptr;
    decltype(&pa_operation_get_state) operationState = nullptr;
    decltype(&pa_operation_unref) operationUnref = nullptr;
    decltype(&pa_operation_cancel) operationCancel = nullptr;
};

// Fills `pulse` from the library; false if it cannot be had.
bool loadPulse(Pulse &pulse)
{
    void *library = dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return false;
    // Kept loaded for the rest of the run.
    bool found = true;
    const auto symbol = [library, &found](auto &function, const char *name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        found = found && function != nullptr;
    };
    symbol(pulse.mainloopNew, "pa_mainloop_new");
    symbol(pulse.mainloopFree, "pa_mainloop_free");
    symbol(pulse.mainloopApi, "pa_mainloop_get_api");
    symbol(pulse.prepare, "pa_mainloop_prepare");
    symbol(pulse.poll, "pa_mainloop_poll");
    symbol(pulse.dispatch, "pa_mainloop_dispatch");
    symbol(pulse.wakeup, "pa_mainloop_wakeup");
    symbol(pulse.contextNew, "pa_context_new");
    symbol(pulse.connect, "pa_context_connect");
    symbol(pulse.disconnect, "pa_context_disconnect");
    symbol(pulse.contextUnref, "pa_context_unref");
    symbol(pulse.contextState, "pa_context_get_state");
    symbol(pulse.contextError, "pa_context_errno");
    symbol(pulse.streamNew, "pa_stream_new");
    symbol(pulse.connectPlayback, "pa_stream_connect_playback");
    symbol(pulse.streamDisconnect, "pa_stream_disconnect");
    symbol(pulse.streamUnref, "pa_stream_unref");
    symbol(pulse.streamState, "pa_stream_get_state");
    symbol(pulse.writableSize, "pa_stream_writable_size");
    symbol(pulse.write, "pa_stream_write");
    symbol(pulse.drain, "pa_stream_drain");
    symbol(pulse.updateTiming, "pa_stream_update_timing_info");
    symbol(pulse.timing, "pa_stream_get_timing_info");
    symbol(pulse.operationState, "pa_operation_get_state");
    symbol(pulse.operationUnref, "pa_operation_unref");
    symbol(pulse.operationCancel, "pa_operation_cancel");
    return found;
}

Outcome outcomeOf(int error)
{
    switch (error) {
    case PA_ERR_CONNECTIONREFUSED:
    case PA_ERR_INVALIDSERVER:
        return Outcome::NoServer;
    case PA_ERR_TIMEOUT:
        return Outcome::NoAnswer;
    case PA_ERR_NOENTITY:
        return Outcome::NoDevice;
    case PA_ERR_CONNECTIONTERMINATED:
    case PA_ERR_KILLED:
        return Outcome::ServerLost;
    default:
        return Outcome::Failed;
    }
}

constexpr std::size_t bytesPerSample = sizeof(std::int16_t);
// The server holds up to this much ahead of what it plays, which rides out
// a busy machine; a restart does not wait for it (see replaceAhead).
constexpr std::uint32_t bufferSamples = sampleRate * 200 / 1000;
// It asks for more this often, which also sets how far ahead of where it reads
// a restart may safely write (PipeWire reads that much at a time).
constexpr std::uint32_t requestSamples = sampleRate * 10 / 1000;
constexpr std::int64_t replaceMarginSamples = 2 * std::int64_t{requestSamples};
// How often the thread looks at its deadlines while a play is under way.
constexpr int busyPollMicroseconds = 5000;

class PulseOutput
{
public:
    explicit PulseOutput(std::shared_ptr<SoundPlayer::Shared> shared)
        : shared(std::move(shared))
    {}

    void run()
    {
        std::unique_lock lock(shared->mutex);
        while (!shared->quitting) {
            std::optional<PlayRequest> job = std::exchange(shared->job, std::nullopt);
            const bool stopAsked = std::exchange(shared->stopAsked, false);
            lock.unlock();
            if (job)
                begin(*job);
            else if (stopAsked)
                stop();
            drive();
            lock.lock();
            if (shared->job || shared->stopAsked || shared->quitting)
                continue;
            if (loop == nullptr) {
                shared->changed.wait(lock);
                continue;
            }
            // Prepared before the lock goes: preparing clears the loop's
            // wake-ups, and a play or stop asked for after this check wakes
            // the poll only if it comes after that (with nothing to play,
            // the poll would otherwise wait for the server, for ever).
            const bool prepared = pulse.prepare(loop, busy() ? busyPollMicroseconds : -1) >= 0;
            lock.unlock();
            if (prepared && pulse.poll(loop) >= 0)
                pulse.dispatch(loop);
            lock.lock();
        }
        lock.unlock();
        disconnect();
        lock.lock();
        shared->interrupt = nullptr;
        lock.unlock();
        if (loop != nullptr)
            pulse.mainloopFree(loop);
        lock.lock();
        shared->threadEnded = true;
        shared->changed.notify_all();
    }

private:
    // A play under way: its samples, how many are written, and by when it
    // must have started.
    struct Play
    {
        unsigned number = 0;
        std::vector<std::int16_t> samples;
        std::size_t written = 0;
        Clock::time_point startBy;
        bool started = false;
    };

    bool busy() const { return play.has_value() || stream != nullptr; }

    void iterate(int timeoutMicroseconds)
    {
        if (pulse.prepare(loop, timeoutMicroseconds) >= 0 && pulse.poll(loop) >= 0)
            pulse.dispatch(loop);
    }

    void tell(unsigned number, Outcome outcome) { report(*shared, number, outcome); }

    void begin(const PlayRequest &job)
    {
        if (!loaded && !load()) {
            tell(job.play, Outcome::NoLibrary);
            return;
        }
        std::vector<std::int16_t> samples = rendered.of(job.tones);
        samples.resize(samples.size() + tailSamples, 0);
        Play next{job.play, {}, 0, job.askedAt + answerWithin, false};
        if (streamPlaying()) {
            next.samples = std::move(samples);
            replaceAhead(std::move(next));
            return;
        }
        // A fresh start on a stream that may only now open.
        next.samples.assign(leadInSamples, 0);
        next.samples.insert(next.samples.end(), samples.begin(), samples.end());
        play = std::move(next);
    }

    void stop()
    {
        if (!play)
            return;
        if (!streamPlaying()) {
            // Nothing of it is heard yet.
            play.reset();
            closeStream();
            return;
        }
        Play silence{0, std::vector<std::int16_t>(tailSamples, 0), 0, Clock::now() + answerWithin,
                     true};
        replaceAhead(std::move(silence));
    }

    bool load()
    {
        loaded = loadPulse(pulse);
        if (!loaded)
            return false;
        loop = pulse.mainloopNew();
        const std::scoped_lock lock(shared->mutex);
        shared->interrupt = [pulse = pulse, loop = loop] { pulse.wakeup(loop); };
        return true;
    }

    bool streamPlaying() const
    {
        return stream != nullptr && pulse.streamState(stream) == PA_STREAM_READY && play &&
               play->started;
    }

    // Replaces all the server holds from just past where it reads with `next`,
    // the old sound fading out over its first moment.
    void replaceAhead(Play next)
    {
        if (drainOperation != nullptr) {
            pulse.operationCancel(drainOperation);
            pulse.operationUnref(drainOperation);
            drainOperation = nullptr;
        }
        pa_operation *update = pulse.updateTiming(stream, nullptr, nullptr);
        const Clock::time_point deadline = Clock::now() + answerWithin;
        while (update != nullptr && pulse.operationState(update) == PA_OPERATION_RUNNING &&
               Clock::now() < deadline && loop != nullptr)
            iterate(busyPollMicroseconds);
        const bool answered =
            update != nullptr && pulse.operationState(update) == PA_OPERATION_DONE;
        if (update != nullptr)
            pulse.operationUnref(update);
        const pa_timing_info *timing = answered ? pulse.timing(stream) : nullptr;
        if (timing == nullptr || timing->read_index_corrupt != 0) {
            // A server that cannot say where it is has stalled.
            abandon(next.number, Outcome::NoAnswer);
            return;
        }
        const std::int64_t writtenTo = streamSamples;
        const std::int64_t readAt = timing->read_index / static_cast<std::int64_t>(bytesPerSample);
        const std::int64_t from =
            std::clamp(readAt + replaceMarginSamples, historyStart, writtenTo);
        // The old sound fades out under the new one's soft beginning.
        std::vector<std::int16_t> data = std::move(next.samples);
        fadeUnder(data, [this, from](std::size_t i) {
            return heldAt(from + static_cast<std::int64_t>(i));
        });
        next.samples = std::move(data);
        // At once, at least as far as the old play reached, so that nothing of
        // it is left behind the new write position.
        const auto reach = static_cast<std::size_t>(std::max<std::int64_t>(writtenTo - from, 0));
        const std::size_t first = std::min(next.samples.size(), std::max(reach, fadeSamples));
        play = std::move(next);
        writeSamples(*play, first, from - writtenTo);
    }

    // The sample the stream holds at `index`, as this thread wrote it.
    double heldAt(std::int64_t index) const
    {
        if (index < historyStart ||
            index >= historyStart + static_cast<std::int64_t>(history.size()))
            return 0;
        return history[static_cast<std::size_t>(index - historyStart)];
    }

    // Writes the play's next `count` samples, `offset` samples from where the
    // stream's writing stands.
    bool writeSamples(Play &into, std::size_t count, std::int64_t offset)
    {
        const std::int16_t *data = into.samples.data() + into.written;
        if (pulse.write(stream, data, count * bytesPerSample, nullptr,
                        offset * static_cast<std::int64_t>(bytesPerSample), PA_SEEK_RELATIVE) < 0) {
            fail(pulse.contextError(context));
            return false;
        }
        const std::int64_t at = streamSamples + offset;
        history.resize(static_cast<std::size_t>(std::max<std::int64_t>(at - historyStart, 0)));
        history.insert(history.end(), data, data + count);
        // A second of it is more than a replacement ever looks back.
        if (history.size() > 2 * std::size_t{sampleRate}) {
            history.erase(history.begin(), history.begin() + sampleRate);
            historyStart += sampleRate;
        }
        streamSamples = at + static_cast<std::int64_t>(count);
        into.written += count;
        lastProgress = Clock::now();
        if (count > 0 && !into.started) {
            into.started = true;
            // A stop's fade-out (number 0) is nobody's play to report.
            if (into.number != 0)
                tell(into.number, Outcome::Started);
        }
        return true;
    }

    // Everything a pass of the loop does: connect, open the stream, write
    // what the server asks for, drain, and keep the deadlines.
    void drive()
    {
        if (!play && stream == nullptr)
            return;
        if (play && context == nullptr && !connect())
            return;
        if (context != nullptr) {
            const pa_context_state_t state = pulse.contextState(context);
            if (!PA_CONTEXT_IS_GOOD(state)) {
                fail(pulse.contextError(context));
                return;
            }
            if (state == PA_CONTEXT_READY && play && stream == nullptr && !openStream())
                return;
        }
        if (stream != nullptr) {
            const pa_stream_state_t state = pulse.streamState(stream);
            if (!PA_STREAM_IS_GOOD(state)) {
                fail(pulse.contextError(context));
                return;
            }
            if (state == PA_STREAM_READY && !feed())
                return;
        }
        const Clock::time_point now = Clock::now();
        // A play the server did not start in time, or stopped taking or
        // playing, is dropped.
        const bool late = play && !play->started && now > play->startBy;
        const bool stalled =
            play && play->started && now - lastProgress > answerWithin + drainAllowance();
        if (late || stalled)
            abandon(play->number, Outcome::NoAnswer);
    }

    // While the last of a play drains, the server plays what it holds before
    // it says so.
    std::chrono::milliseconds drainAllowance() const
    {
        return std::chrono::milliseconds(drainOperation != nullptr ? 300 : 0);
    }

    bool feed()
    {
        if (!play)
            return true;
        if (play->written < play->samples.size()) {
            const std::size_t writable = pulse.writableSize(stream);
            if (writable == static_cast<std::size_t>(-1)) {
                fail(pulse.contextError(context));
                return false;
            }
            const std::size_t count =
                std::min(writable / bytesPerSample, play->samples.size() - play->written);
            return count == 0 || writeSamples(*play, count, 0);
        }
        if (drainOperation == nullptr) {
            drainOperation = pulse.drain(stream, nullptr, nullptr);
            lastProgress = Clock::now();
            return true;
        }
        if (pulse.operationState(drainOperation) == PA_OPERATION_RUNNING)
            return true;
        pulse.operationUnref(drainOperation);
        drainOperation = nullptr;
        const unsigned number = play->number;
        play.reset();
        // An open stream would keep the server's output awake.
        closeStream();
        tell(number, Outcome::Played);
        return true;
    }

    bool connect()
    {
        context = pulse.contextNew(pulse.mainloopApi(loop), "大小调转换器");
        if (context == nullptr ||
            pulse.connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            fail(context != nullptr ? pulse.contextError(context) : PA_ERR_INTERNAL);
            return false;
        }
        return true;
    }

    bool openStream()
    {
        // The samples as they lie in memory: in the machine's own byte order.
        const pa_sample_spec format{PA_SAMPLE_S16NE, sampleRate, 1};
        stream = pulse.streamNew(context, "试听", &format, nullptr);
        pa_buffer_attr buffer{};
        buffer.maxlength = static_cast<std::uint32_t>(-1);
        buffer.tlength = bufferSamples * bytesPerSample;
        buffer.prebuf = static_cast<std::uint32_t>(-1);
        buffer.minreq = requestSamples * bytesPerSample;
        buffer.fragsize = static_cast<std::uint32_t>(-1);
        if (stream == nullptr || pulse.connectPlayback(stream, nullptr, &buffer, PA_STREAM_NOFLAGS,
                                                       nullptr, nullptr) < 0) {
            fail(pulse.contextError(context));
            return false;
        }
        streamSamples = 0;
        history.clear();
        historyStart = 0;
        return true;
    }

    // The play cannot be heard: say why once, and start afresh next time.
    void fail(int error) { abandon(play ? play->number : 0, outcomeOf(error)); }

    void abandon(unsigned number, Outcome outcome)
    {
        play.reset();
        disconnect();
        if (number != 0)
            tell(number, outcome);
    }

    void closeStream()
    {
        if (drainOperation != nullptr) {
            pulse.operationCancel(drainOperation);
            pulse.operationUnref(drainOperation);
            drainOperation = nullptr;
        }
        if (stream != nullptr) {
            pulse.streamDisconnect(stream);
            pulse.streamUnref(stream);
        }
        stream = nullptr;
    }

    void disconnect()
    {
        closeStream();
        if (context != nullptr) {
            pulse.disconnect(context);
            pulse.contextUnref(context);
        }
        context = nullptr;
    }

    std::shared_ptr<SoundPlayer::Shared> shared;
    RenderedPhrase rendered;
    Pulse pulse;
    bool loaded = false;
    pa_mainloop *loop = nullptr;
    pa_context *context = nullptr;
    pa_stream *stream = nullptr;
    pa_operation *drainOperation = nullptr;
    std::optional<Play> play;
    Clock::time_point lastProgress;
    std::int64_t streamSamples = 0;    // where the stream's writing stands
    std::vector<std::int16_t> history; // what was written, from historyStart on
    std::int64_t historyStart = 0;
};

} // namespace

void runOutput(const std::shared_ptr<SoundPlayer::Shared> &shared)
{
    PulseOutput(shared).run();
}

} // namespace keyconv::sound
