// SPDX-FileCopyrightText: 2026 The key-converter authors
//
// SPDX-License-Identifier: MIT

// The output on Windows: winmm's waveOut, which every Windows has and which
// plays through the user's default device (and, under Wine, the desktop's
// sound server). The thread keeps only a few short blocks queued, so that a
// play that replaces another, or a stop, is heard a moment later: the old
// sound fades out from exactly where its last queued block ended.

#include "output_thread.h"

#include <windows.h>

#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <utility>

namespace keyconv::sound {
namespace {

// Blocks of 10 ms, ten queued at most: 100 ms ahead of what is heard, which
// rides out a busy machine and still restarts at once to the ear.
constexpr std::size_t blockSamples = sampleRate * 10 / 1000;
constexpr std::size_t queuedBlocks = 10;

class WaveOutput
{
public:
    explicit WaveOutput(std::shared_ptr<SoundPlayer::Shared> shared)
        : shared(std::move(shared))
        , blockDone(CreateEventW(nullptr, FALSE, FALSE, nullptr))
    {}

    ~WaveOutput()
    {
        close();
        CloseHandle(blockDone);
    }
    WaveOutput(const WaveOutput &) = delete;
    WaveOutput &operator=(const WaveOutput &) = delete;

    void run()
    {
        std::unique_lock lock(shared->mutex);
        {
            // The player wakes this thread where it waits for a block.
            HANDLE wake = blockDone;
            shared->interrupt = [wake] { SetEvent(wake); };
        }
        while (!shared->quitting) {
            std::optional<PlayRequest> job = std::exchange(shared->job, std::nullopt);
            const bool stopAsked = std::exchange(shared->stopAsked, false);
            lock.unlock();
            if (job)
                begin(*job);
            else if (stopAsked)
                stop();
            feed();
            lock.lock();
            if (shared->job || shared->stopAsked || shared->quitting)
                continue;
            lock.unlock();
            if (play || device != nullptr)
                WaitForSingleObject(blockDone, 5);
            else
                WaitForSingleObject(blockDone, INFINITE);
            lock.lock();
        }
        shared->interrupt = nullptr;
        lock.unlock();
        close();
        lock.lock();
        shared->threadEnded = true;
        shared->changed.notify_all();
    }

private:
    struct Play
    {
        unsigned number = 0;
        std::vector<std::int16_t> samples;
        std::size_t written = 0;
        bool started = false;
    };

    struct Block
    {
        WAVEHDR header{};
        std::array<std::int16_t, blockSamples> samples{};
        bool queued = false;
    };

    void tell(unsigned number, Outcome outcome) { report(*shared, number, outcome); }

    void begin(const PlayRequest &job)
    {
        std::vector<std::int16_t> samples = rendered.of(job.tones);
        samples.resize(samples.size() + tailSamples, 0);
        if (play && play->written > 0) {
            // The new play starts under the old one's fade, from the last
            // sample queued.
            fadeInto(samples);
        } else if (device == nullptr) {
            // A moment of silence while the device starts.
            samples.insert(samples.begin(), leadInSamples, 0);
        }
        play = Play{job.play, std::move(samples), 0, false};
    }

    void stop()
    {
        if (!play)
            return;
        std::vector<std::int16_t> silence(tailSamples, 0);
        fadeInto(silence);
        play = Play{0, std::move(silence), 0, true};
    }

    // The old sound, continued from the last sample queued, fading out
    // under `next`'s beginning.
    void fadeInto(std::vector<std::int16_t> &next)
    {
        fadeUnder(next, [this](std::size_t i) {
            const std::size_t at = play->written + i;
            return at < play->samples.size() ? play->samples[at] : 0.0;
        });
    }

    bool open()
    {
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 1;
        format.nSamplesPerSec = sampleRate;
        format.wBitsPerSample = 16;
        format.nBlockAlign = 2;
        format.nAvgBytesPerSec = sampleRate * 2;
        const MMRESULT result =
            waveOutOpen(&device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(blockDone), 0,
                        CALLBACK_EVENT);
        if (result != MMSYSERR_NOERROR) {
            device = nullptr;
            abandon(result == MMSYSERR_NODRIVER || result == MMSYSERR_BADDEVICEID
                        ? Outcome::NoDevice
                        : Outcome::Failed);
            return false;
        }
        // Held until its queue is full, so that it does not run dry at once.
        waveOutPause(device);
        paused = true;
        return true;
    }

    // Queues what the device has room for; ends a play once all of it is
    // heard.
    void feed()
    {
        if (!play && device == nullptr)
            return;
        reclaim();
        if (play && device == nullptr && !open())
            return;
        if (!play) {
            if (queued() == 0)
                close();
            return;
        }
        while (play->written < play->samples.size() && queued() < queuedBlocks) {
            Block &block = *std::find_if(blocks.begin(), blocks.end(),
                                         [](const Block &b) { return !b.queued; });
            const std::size_t count = std::min(blockSamples, play->samples.size() - play->written);
            std::copy_n(play->samples.begin() + static_cast<std::ptrdiff_t>(play->written), count,
                        block.samples.begin());
            block.header = WAVEHDR{};
            block.header.lpData = reinterpret_cast<LPSTR>(block.samples.data());
            block.header.dwBufferLength = static_cast<DWORD>(count * sizeof(std::int16_t));
            if (waveOutPrepareHeader(device, &block.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR ||
                waveOutWrite(device, &block.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
                abandon(Outcome::Failed);
                return;
            }
            block.queued = true;
            play->written += count;
            if (!play->started) {
                play->started = true;
                tell(play->number, Outcome::Started);
            }
        }
        if (paused && (queued() == queuedBlocks || play->written == play->samples.size())) {
            waveOutRestart(device);
            paused = false;
        }
        if (play->written == play->samples.size() && queued() == 0) {
            const unsigned number = play->number;
            play.reset();
            // A device left open keeps the output awake.
            close();
            tell(number, Outcome::Played);
        }
    }

    // Takes back the blocks the device has played.
    void reclaim()
    {
        for (Block &block : blocks) {
            if (block.queued && (block.header.dwFlags & WHDR_DONE) != 0) {
                waveOutUnprepareHeader(device, &block.header, sizeof(WAVEHDR));
                block.queued = false;
            }
        }
    }

    std::size_t queued() const
    {
        return static_cast<std::size_t>(
            std::count_if(blocks.begin(), blocks.end(), [](const Block &b) { return b.queued; }));
    }

    void abandon(Outcome outcome)
    {
        const unsigned number = play ? play->number : 0;
        play.reset();
        close();
        if (number != 0)
            tell(number, outcome);
    }

    void close()
    {
        if (device == nullptr)
            return;
        waveOutReset(device);
        for (Block &block : blocks) {
            if (block.queued)
                waveOutUnprepareHeader(device, &block.header, sizeof(WAVEHDR));
            block.queued = false;
        }
        waveOutClose(device);
        device = nullptr;
        paused = false;
    }

    std::shared_ptr<SoundPlayer::Shared> shared;
    RenderedPhrase rendered;
    HANDLE blockDone;
    HWAVEOUT device = nullptr;
    bool paused = false;
    std::array<Block, queuedBlocks> blocks{};
    std::optional<Play> play;
};

} // namespace

void runOutput(const std::shared_ptr<SoundPlayer::Shared> &shared)
{
    WaveOutput(shared).run();
}

} // namespace keyconv::sound
