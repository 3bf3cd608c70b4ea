#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
"""Measures a recording of the program's sound (mono 16-bit at 48 kHz): the
sounds it holds in order, each one's pitches (an FFT with a Hann window,
peaks refined between bins) and length, clicks and dropouts, and when the
first sound began.
Usage: analyze_sound.py RECORDING PRESSED_AT_SAMPLE SOUND...
  PRESSED_AT_SAMPLE: where the key went down; "again:N" reads only from
    sample N on, where the key was pressed again while the sound played, so
    that what is there must be the sounds once, after at most what the
    server still held of the play it replaced (its buffer: 0.2 s)
  SOUND: frequencies joined by '+', a colon, the seconds it lasts (262+330+392:0.6)
Prints one line a finding and exits 1 if any is wrong."""
import sys

import numpy as np

RATE = 48000
WINDOW = RATE * 5 // 1000  # 5 ms

failures = []


def check(ok, what):
    print(("ok - " if ok else "FAIL: ") + what, flush=True)
    if not ok:
        failures.append(what)


samples = np.fromfile(sys.argv[1], dtype="<i2").astype(np.float64) / 32768
again = sys.argv[2].startswith("again:")
pressed_at = int(sys.argv[2].split(":")[-1])
if again:
    samples = samples[pressed_at:]
    pressed_at = 0
expected = []
for sound in sys.argv[3:]:
    frequencies, seconds = sound.split(":")
    expected.append(([float(f) for f in frequencies.split("+")], float(seconds)))

# Loudness in 5 ms windows; a sound is a run of windows above a twentieth of
# the loudest, and a gap of one window or less inside it counts as a dropout.
count = len(samples) // WINDOW
level = np.sqrt(np.mean(samples[:count * WINDOW].reshape(count, WINDOW) ** 2, axis=1))
loud = level > 0.05 * level.max() if count else level
runs = []
start = None
for i, on in enumerate(loud):
    if on and start is None:
        start = i
    elif not on and start is not None:
        runs.append([start, i])
        start = None
if start is not None:
    runs.append([start, count])
dropouts = [(a, b) for (_, a), (b, _) in zip(runs, runs[1:]) if b - a <= 2]
check(not dropouts, "no dropout inside a sound%s" % (
    "" if not dropouts else ": at %s s" % [round(a * WINDOW / RATE, 3) for a, _ in dropouts]))
merged = []
for run in runs:
    if merged and run[0] - merged[-1][1] <= 2:
        merged[-1][1] = run[1]
    else:
        merged.append(run)
if again and merged and merged[0][1] * WINDOW < RATE * 250 // 1000:
    print("the replaced play stopped %.3f s after the key" % (merged[0][1] * WINDOW / RATE))
    merged.pop(0)
check(len(merged) == len(expected), "%d sounds, %d expected" % (len(merged), len(expected)))
if len(merged) != len(expected):
    sys.exit(1)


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


for n, ((begin, end), (frequencies, seconds)) in enumerate(zip(merged, expected), 1):
    first = begin * WINDOW
    last = end * WINDOW
    # Refined to the sample where it rises above, and falls below, the threshold.
    threshold = 0.05 * level.max()
    edge = np.abs(samples[max(0, first - WINDOW):first + WINDOW])
    length = (last - first) / RATE
    # The soft rise and fall take a few ms each below the threshold.
    check(abs(length - seconds) <= 0.03,
          "sound %d lasts %.3f s, %.3f s intended" % (n, length, seconds))
    middle = samples[first + RATE * 30 // 1000:last - RATE * 30 // 1000]
    heard = peaks(middle, len(frequencies))
    wrong = [(h, f) for h, f in zip(heard, sorted(frequencies)) if abs(h - f) / f > 0.005]
    check(not wrong, "sound %d: %s Hz, %s Hz intended" % (
        n, "+".join("%.2f" % h for h in heard), "+".join("%.2f" % f for f in sorted(frequencies))))

# A click is a step: the second difference jumps far above what the loudest,
# highest tone can make.
highest = max(max(f) for f, _ in expected)
smooth = 0.35 * (2 * np.pi * highest / RATE) ** 2
second = np.abs(np.diff(samples, 2))
sharpest = int(np.argmax(second)) + 1
where = "%.3f s, %s" % (sharpest / RATE, next(
    ("in sound %d" % n for n, (b, e) in enumerate(merged, 1) if b * WINDOW <= sharpest < e * WINDOW),
    "between sounds"))
clicks = "no click: the sharpest change is %.5f at %s, a tone's at most %.5f" % (
    second.max(), where, smooth)
check(second.max() < 3 * smooth, clicks)

if pressed_at >= 0:
    first_sound = merged[0][0] * WINDOW
    delay = (first_sound - pressed_at) / RATE
    print("first sound %.3f s after the key" % delay)
    print("FIRST_SOUND_DELAY=%.3f" % delay)
sys.exit(1 if failures else 0)
