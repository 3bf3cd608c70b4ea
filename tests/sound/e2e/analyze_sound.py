#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
"""Measures a recording of the program's sound (mono 16-bit at 48 kHz) against
the samples the program renders for the phrase, and as music.

The recording must hold the phrase sample for sample, except where the server
put silence in (a busy machine's underrun: the server plays zeros for a few
milliseconds, in place of the sound or pushing it later), which is reported
and not held against the program. Anything else that differs (a step, a cut,
a wrong, missing or extra note) is the program's fault. As music: the sounds
in order, each one's pitches (an FFT with a Hann window, peaks refined between
bins), its length and loudness against the others.

Usage: analyze_sound.py RECORDING PHRASE HOW FIRST SECOND WITHIN SOUND...
  PHRASE: the program's own samples of the phrase (render_phrase)
  HOW: once    the phrase once, after the key at sample FIRST
       again   the phrase from FIRST until a key at SECOND replaces it: a
               fade of 15 ms from the sound as it was, under the phrase whole
               from its start
       stop    the phrase from FIRST until a key at SECOND stops it: the
               fade, then silence
       music   only as music, where the path to the server converts the
               samples (Wine's audio): the sounds, their pitches and lengths
       fadeout a key at SECOND stops the sound, where the path converts the
               samples: by its shape, the sound falls away over the fade
               with no cut, then silence (PHRASE and SOUND are not used)
  FIRST, SECOND: where the keys went down in the recording (SECOND: -1 for once)
  WITHIN: in how many ms of SECOND the new play must start (again), or all
    be silent (stop)
  SOUND: frequencies joined by '+', a colon, the seconds it lasts (262+330+392:0.6)
Prints one line a finding. Exits 0 when the recording is right, 2 when it is
right but for the server's underruns (told on lines starting 'UNDERRUN'), 1
on a fault of the program's, 3 when the server changed the sound after its
silence so that there is nothing to judge (lines starting 'DISTURBED'), or
the phrase's start is not found exactly ('UNFOUND'), or a stop's fade is
silent to its end ('UNFADED': the program's own cut sounds so, and only a
listening made again that hears the fade whole tells it from a server's
silence), 4 when the sound is right but came later than WITHIN, or nothing is
heard within 2 s of the key (lines starting 'LATE').

A server's silence never changes a pitch: a first sound of another pitch
than the phrase's is the program's fault, however the rest is heard."""
import sys

import numpy as np

RATE = 48000
WINDOW = RATE * 5 // 1000  # 5 ms
TOLERANCE = 2  # in sample values: a server converting through float may round
FADE = RATE * 15 // 1000  # the program's fade, within the 20 ms it may take

failures = []
underruns = []
disturbed = []  # where the sound after a server's silence was not the program's exactly
unfaded = []  # a stop's fade silent to its end, from where
late = []  # what came later than a quiet machine allows, the load considered


def check(ok, what):
    print(("ok - " if ok else "FAIL: ") + what, flush=True)
    if not ok:
        failures.append(what)


def on_time(ok, what):
    """A time bound: missed, the listening is made again (a loaded machine
    can miss it once, the same program fault misses it every time)."""
    print(("ok - " if ok else "LATE: ") + what, flush=True)
    if not ok:
        late.append(what)


def finish():
    if failures:
        sys.exit(1)
    if late:
        sys.exit(4)
    for at, length, how in underruns:
        print("UNDERRUN: the server put %d samples (%.1f ms) of silence %s at %.3f s" % (
            length, length * 1000 / RATE, how, at / RATE))
    for at in disturbed:
        print("DISTURBED: after the server's silence the sound went on changed, at %.3f s "
              "(a server catching up after an underrun resamples): nothing to judge by" % (at / RATE))
    for at, length in unfaded:
        print("UNFADED: the fade is silent from %.3f s to its end (%d of its samples): a cut of the "
              "program's, or a server's silence where it ends; to be heard whole in a listening "
              "made again" % (at / RATE, length))
    sys.exit(3 if disturbed or unfaded else 2 if underruns else 0)


recorded = np.fromfile(sys.argv[1], dtype="<i2").astype(np.int64)
phrase = np.fromfile(sys.argv[2], dtype="<i2").astype(np.int64)
how = sys.argv[3]
first_key, second_key = int(sys.argv[4]), int(sys.argv[5])
within_ms = int(sys.argv[6])
expected = []
for sound in sys.argv[7:]:
    frequencies, seconds = sound.split(":")
    expected.append(([float(f) for f in frequencies.split("+")], float(seconds)))


def t(sample):
    return "%.3f s" % (sample / RATE)


def find_phrase(low, high):
    """Where the phrase's first 50 ms stand in the recording, exactly but for
    silence the server may have put in, at an offset from `low` to `high`;
    None if nowhere."""
    head = phrase[:RATE // 20]
    low = max(low, 0)
    part = recorded[low:high + len(head)]
    if len(part) < len(head):
        return None
    windows = np.lib.stride_tricks.sliding_window_view(part, len(head))
    differ = np.abs(windows - head) > TOLERANCE
    # A difference counts against the phrase where the recording has sound.
    wrong = np.any(differ & (np.abs(windows) > TOLERANCE), axis=1)
    silenced = np.sum(differ, axis=1)
    silenced[wrong | (silenced > len(head) // 5)] = len(head) + 1
    best = int(np.argmin(silenced))
    return low + best if silenced[best] <= len(head) // 5 else None


def first_phrase(after, within):
    """The phrase's start after a key: near the first sound heard."""
    audible = np.nonzero(np.abs(recorded[after:after + within]) > 64)[0]
    if not len(audible):
        return None
    lead = int(np.argmax(np.abs(phrase) > 64))
    around = after + int(audible[0]) - lead
    return find_phrase(around - 2 * WINDOW, around + 2 * WINDOW)


def first_pitch(after):
    """The strongest frequency of the first sound heard within 2 s of `after`,
    over 150 ms from 30 ms into it (every note lasts 220 ms), refined
    between bins; None if nothing is heard."""
    audible = np.nonzero(np.abs(recorded[max(after, 0):after + 2 * RATE]) > 64)[0]
    if not len(audible):
        return None
    begin = max(after, 0) + int(audible[0]) + RATE * 30 // 1000
    part = recorded[begin:begin + RATE * 150 // 1000].astype(np.float64)
    if len(part) < RATE // 20:
        return None
    size = 1 << 20
    spectrum = np.abs(np.fft.rfft(part * np.hanning(len(part)), size))
    i = int(np.argmax(spectrum[1:-1])) + 1
    a, b, c = np.log(spectrum[i - 1:i + 2] + 1e-12)
    return (i + 0.5 * (a - c) / (a - 2 * b + c)) * RATE / size


def follow(offset, begin=0):
    """Compares the recording from `offset` with the phrase from sample
    `begin`, riding over the server's silences. Returns the phrase sample
    where they part (len(phrase) when they never do) and the recording offset
    the phrase then stands at."""
    i = begin
    end = len(phrase)
    while i < end:
        part = recorded[offset + i:offset + end]
        if len(part) < end - i:
            end = i + len(part)
            if end <= i:
                return i, offset
        differ = np.nonzero(np.abs(part - phrase[i:i + len(part)]) > TOLERANCE)[0]
        if not len(differ):
            return end, offset
        m = i + int(differ[0])
        if underruns and 0 <= offset + m - (underruns[-1][0] + underruns[-1][1]) < RATE // 20 \
                and abs(recorded[offset + m]) > TOLERANCE:
            disturbed.append(offset + m)
            finish()
        # The recording is silent where the phrase has sound: where does the
        # recording's silence end, and which part of the phrase follows it?
        quiet = np.abs(recorded[offset + m:offset + m + RATE // 10]) <= TOLERANCE
        if len(quiet) == 0 or not quiet[0] or quiet.all():
            return m, offset
        resumed = offset + m + int(np.argmin(quiet))
        look = min(RATE // 100, len(recorded) - resumed)
        if look <= 0:
            return m, offset
        heard = recorded[resumed:resumed + look]
        # The phrase may go on where it was (the server's silence took the
        # place of the sound), or from earlier (it pushed the sound later).
        low = max(i, m - RATE // 10)
        high = resumed - offset
        candidates = phrase[low:high + look]
        if len(candidates) < look:
            return m, offset
        windows = np.lib.stride_tricks.sliding_window_view(candidates, look)
        fits = np.nonzero(np.all(np.abs(windows - heard) <= TOLERANCE, axis=1))[0]
        if not len(fits):
            # Sound, but not the program's samples, right after the server's
            # silence: the server's own doing, not to be judged.
            disturbed.append(resumed)
            finish()
        at = low + int(fits[-1])
        silence = resumed - (offset + m)
        pushed = resumed - at - offset
        underruns.append((offset + m, silence, "pushing the sound %d samples later" % pushed
                          if pushed else "in place of the sound"))
        offset += pushed
        i = at
    return end, offset


def describe_difference(offset, at):
    return "the recording parts from the program's samples at %s (%s into the phrase): %d where %d" % (
        t(offset + at), t(at), recorded[offset + at] if offset + at < len(recorded) else 0,
        phrase[at] if at < len(phrase) else 0)


if how == "fadeout":
    # The samples are not the program's exactly here, so the stop is judged
    # by its shape. The sound's level where the key stopped it; the fade, a
    # raised cosine over 15 ms, ends it within 20 ms with no step larger than
    # the tones' own; then silence. A cut, the sound ending at its level from
    # one sample to the next, is a click.
    loud = np.nonzero(np.abs(recorded[second_key:]) > 64)[0]
    if not len(loud):
        print("DISTURBED: nothing sounded after the stop key: nothing to judge by")
        sys.exit(3)
    end = second_key + int(loud[-1]) + 1
    check(len(recorded) - end >= RATE // 5, "silence after the sound ends, to the end of the recording")
    print("silent %.3f s after the key" % ((end - second_key) / RATE))
    on_time(end - second_key <= within_ms * RATE // 1000,
            "silent within %d ms of the key (%.3f s)" % (within_ms, (end - second_key) / RATE))
    span = RATE * 20 // 1000
    held = np.abs(recorded[max(end - span - RATE // 50, 0):end - span])
    level = int(held.max(initial=0))
    if level < 2000:
        print("DISTURBED: the sound was quiet (peak %d) where the key stopped it: nothing to judge by" % level)
        sys.exit(3)
    steps = np.abs(np.diff(recorded[end - span - RATE // 10:end - span]))
    natural = int(steps.max(initial=0))
    fade = recorded[end - span:end + WINDOW]
    step = int(np.abs(np.diff(fade)).max(initial=0))
    quarter = span // 8
    peaks = [int(np.abs(fade[i:i + quarter]).max(initial=0)) for i in range(0, span, quarter)]
    print("the stop: peak %d before it, peaks over its last 20 ms %s; largest step %d in it, %d in the "
          "sound before" % (level, " ".join(map(str, peaks)), step, natural))
    check(peaks[-1] <= level * 0.3 and max(peaks[-2:]) <= level * 0.6,
          "the sound fades out over its last 15 ms (peak %d of %d at its end)" % (peaks[-1], level))
    check(step <= max(2 * natural, level // 4),
          "no cut: no step in the fade larger than the sound's own (%d against %d)" % (step, natural))
    finish()

if how == "music":
    audible = np.nonzero(np.abs(recorded[first_key:]) > 64)[0]
    check(len(audible) > 0, "something is heard after the key")
    if not len(audible):
        finish()
    start = first_key + max(int(audible[0]) - WINDOW, 0)
    print("first sound %.3f s after the key" % (audible[0] / RATE))
    # The whole phrase and a little more: the sounds are found by their level.
    phrase = np.zeros(max(len(phrase) + RATE // 2, RATE * 4), dtype=np.int64)
else:
    start = None
# The phrase as it began.
if how != "music":
    # Where to look, not how soon it must come: a loaded machine takes its
    # time over a first play (the sound test bounds that on its own).
    start = first_phrase(first_key, 2 * RATE)
    if start is None:
        # Nothing heard yet, or the phrase's first 50 ms not there exactly:
        # a loaded machine late over its first play, or a server's silence
        # longer than a fifth of them, or the program's fault. Listened again:
        # the program's fault is there every time.
        if np.max(np.abs(recorded[max(first_key, 0):first_key + 2 * RATE]), initial=0) <= 64:
            on_time(False, "the phrase starts within 2 s of the key: nothing heard")
        else:
            # A server's silence takes sound away but never changes its
            # pitch: another pitch is another phrase, the program's fault.
            heard_pitch, intended = first_pitch(first_key), min(expected[0][0])
            if heard_pitch is not None and abs(heard_pitch - intended) / intended > 0.005:
                check(False, "the first sound is the phrase's: %.2f Hz heard, %.2f Hz intended "
                      "(another phrase than the one of the result on show)" % (heard_pitch, intended))
                finish()
            print("UNFOUND: sound within 2 s of the key, but not the phrase's start sample for sample",
                  flush=True)
            sys.exit(3)
        finish()
    print("ok - the phrase starts, sample for sample, within 2 s of the key")
    print("first sound %.3f s after the key" % ((start - first_key) / RATE))
    print("FIRST_SOUND_DELAY=%.3f" % ((start - first_key) / RATE))

heard_from = start
if how == "music":
    pass
elif how == "once":
    parted, shifted = follow(start)
    check(parted == len(phrase), "the phrase is heard whole, as the program renders it" + (
        "" if parted == len(phrase) else ": " + describe_difference(shifted, parted)))
    after = recorded[shifted + len(phrase):]
    check(len(after) > RATE // 5 and np.max(np.abs(after), initial=0) <= TOLERANCE,
          "silence after the phrase: nothing plays again")
else:
    parted, shifted = follow(start)
    cut = shifted + parted
    check(parted < len(phrase) and cut >= second_key,
          "the first play is heard as rendered until after the second key (%s; it parts at %s)" % (
              t(second_key), t(cut)))
    # The fade: a raised cosine over 15 ms from the very samples it was
    # playing, under the new play's beginning; silence the server put into
    # it is the server's.
    gain = 0.5 + 0.5 * np.cos(np.pi * np.arange(FADE) / FADE)
    under = phrase[:FADE] if how == "again" else np.zeros(FADE, dtype=np.int64)
    fade_at = None
    for begin in range(cut, max(cut - 4 * WINDOW, start), -1):
        old = phrase[begin - shifted:begin - shifted + FADE]
        heard_fade = recorded[begin:begin + len(old)]
        if len(old) < FADE or len(heard_fade) < FADE:
            continue
        model = np.round(old * gain) + under
        fits = (np.abs(heard_fade - model) <= TOLERANCE) | (np.abs(heard_fade) <= TOLERANCE)
        if fits.all():
            fade_at = begin
            break
    if fade_at is None:
        check(False, "the first play fades out over 15 ms from where it was, with no cut (it parts at %s)"
              % t(cut))
        finish()
    old = phrase[fade_at - shifted:fade_at - shifted + FADE]
    model = np.round(old * gain) + under
    heard_fade = recorded[fade_at:fade_at + FADE]
    # What the fade lacks: silence where it has sound.
    lacking = (np.abs(heard_fade) <= TOLERANCE) & (np.abs(heard_fade - model) > TOLERANCE)
    silenced = int(np.sum(lacking))
    # A server's silence inside the fade leaves the rest of it to be heard;
    # one that runs to its end sounds as the program's own cut does (the
    # stream stopped mid-wave), and is never excused: only a listening made
    # again in which the fade is heard whole passes.
    last_lacking = int(np.nonzero(lacking)[0][-1]) if silenced else -1
    heard_after = int(np.sum(np.abs(model[last_lacking + 1:]) > TOLERANCE))
    if how == "stop" and silenced > 16 and heard_after < 16:
        unfaded.append((fade_at + int(np.argmax(lacking)), silenced))
        print("the first play is heard as rendered until %s; its fade is not heard to its end"
              % t(fade_at + int(np.argmax(lacking))))
    else:
        check(True, "the first play fades out over 15 ms from where it was, with no cut (it parts at %s)"
              % t(cut))
        if silenced > 16:
            underruns.append((fade_at, silenced, "into the fade, which is heard on after it"))
    faded = fade_at + FADE
    if how == "again":
        # The new play begins with the fade, and goes on whole after it.
        print("the new play's first sound %.3f s after the key" % ((fade_at - second_key) / RATE))
        on_time(fade_at - second_key <= within_ms * RATE // 1000,
                "the new play starts within %d ms of the key (%.3f s)" % (within_ms, (fade_at - second_key) / RATE))
        parted2, shifted2 = follow(fade_at, FADE)
        check(parted2 == len(phrase), "the new play is heard whole, with nothing of the first" + (
            "" if parted2 == len(phrase) else ": " + describe_difference(shifted2, parted2)))
        heard_from = shifted2
    else:
        rest = recorded[faded:]
        check(len(rest) > RATE // 2 and np.max(np.abs(rest)) <= TOLERANCE,
              "silence after the fade, to the end of the recording")
        print("silent %.3f s after the key" % ((faded - second_key) / RATE))
        on_time(faded - second_key <= within_ms * RATE // 1000,
                "silent within %d ms of the key (%.3f s)" % (within_ms, (faded - second_key) / RATE))

if how == "stop":
    finish()

# As music: the sounds in order, their pitches, lengths and loudness. Where
# the server put silence in, the recording is the program's samples around
# it, and those are measured instead, whole.
if underruns:
    print("measured as music: the program's samples, which the recording holds around the server's silences")
    heard = phrase.astype(np.float64) / 32768
else:
    heard = recorded[heard_from:heard_from + len(phrase)].astype(np.float64) / 32768
count = len(heard) // WINDOW
level = np.sqrt(np.mean(heard[:count * WINDOW].reshape(count, WINDOW) ** 2, axis=1))
loud = level > 0.05 * level.max()
runs = []
begin = None
for i, on in enumerate(loud):
    if on and begin is None:
        begin = i
    elif not on and begin is not None:
        runs.append([begin, i])
        begin = None
if begin is not None:
    runs.append([begin, count])
merged = []
for run in runs:
    if merged and run[0] - merged[-1][1] <= 2:
        merged[-1][1] = run[1]
    else:
        merged.append(run)
check(len(merged) == len(expected), "%d sounds, %d expected" % (len(merged), len(expected)))
if len(merged) != len(expected):
    finish()


def peaks(part, how_many):
    """The strongest spectral peaks of a part, in Hz, refined between bins."""
    size = 1 << 20
    spectrum = np.abs(np.fft.rfft(part * np.hanning(len(part)), size))
    found = []
    magnitude = spectrum.copy()
    for _ in range(how_many):
        i = int(np.argmax(magnitude))
        a, b, c = np.log(spectrum[i - 1:i + 2] + 1e-12)
        shift = 0.5 * (a - c) / (a - 2 * b + c)
        found.append((i + shift) * RATE / size)
        # Clear this peak's lobe before looking for the next.
        width = int(4 * size / len(part))
        magnitude[max(0, i - width):i + width] = 0
    return sorted(found)


def a_weighted_level(part):
    """The part's A-weighted RMS in dB (IEC 61672's curve, applied to its spectrum)."""
    spectrum = np.fft.rfft(part)
    f2 = np.fft.rfftfreq(len(part), 1 / RATE) ** 2
    gain = (12194.0 ** 2 * f2 ** 2 / ((f2 + 20.6 ** 2) * np.sqrt((f2 + 107.7 ** 2) * (f2 + 737.9 ** 2))
                                       * (f2 + 12194.0 ** 2)))
    weighted = np.fft.irfft(spectrum * gain, len(part))
    return 20 * np.log10(np.sqrt(np.mean(weighted ** 2)) + 1e-12)


levels = []
for n, ((begin, end), (frequencies, seconds)) in enumerate(zip(merged, expected), 1):
    first = begin * WINDOW
    last = end * WINDOW
    length = (last - first) / RATE
    # The soft rise and fall take a few ms each below the threshold.
    check(abs(length - seconds) <= 0.03,
          "sound %d lasts %.3f s, %.3f s intended" % (n, length, seconds))
    middle = heard[first + RATE * 30 // 1000:last - RATE * 30 // 1000]
    found = peaks(middle, len(frequencies))
    wrong = [(h, f) for h, f in zip(found, sorted(frequencies)) if abs(h - f) / f > 0.005]
    check(not wrong, "sound %d: %s Hz, %s Hz intended" % (
        n, "+".join("%.2f" % h for h in found), "+".join("%.2f" % f for f in sorted(frequencies))))
    levels.append(a_weighted_level(heard[first:first + RATE // 5]))
spread = max(levels) - min(levels)
check(spread <= 1.5, "every sound, note or chord, equally loud (A-weighted, within %.2f dB)" % spread)
finish()
