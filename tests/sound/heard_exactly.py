#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
"""Whether a recording (mono 16-bit little-endian at 48 kHz) holds the
program's samples of a phrase (render_phrase) exactly, silence around it, and
if not, whether it holds them with each sample's two bytes swapped: what a
sound output that declares one byte order and hands over the other makes.

Usage: heard_exactly.py RECORDING PHRASE
Prints one line. Exits 0 when the phrase is there exactly; 1 when it is there
byte-swapped, or nothing is heard; 3 when it is there neither way (where a
busy server put silence in, say), with the first sample that differs."""
import array
import sys

RATE = 48000


def samples(path):
    data = array.array("h")
    with open(path, "rb") as f:
        data.frombytes(f.read())
    if sys.byteorder == "big":
        data.byteswap()
    return list(data)


def swapped(values):
    data = array.array("h", values)
    data.byteswap()
    return list(data)


def first_sound(values):
    return next((i for i, v in enumerate(values) if v != 0), None)


def rms(values):
    """Over the sound, from its first sample to its last."""
    start = first_sound(values)
    end = len(values) - first_sound(values[::-1])
    return (sum(v * v for v in values[start:end]) / (end - start)) ** 0.5


def mismatch(heard, phrase):
    """None when the heard samples are the phrase exactly, silence around it;
    else the index in `heard` of the first sample that differs."""
    start = first_sound(heard)
    if start is None:
        return 0
    at = start - first_sound(phrase)
    if at < 0:
        return start
    for i, value in enumerate(phrase):
        if at + i >= len(heard) or heard[at + i] != value:
            return at + i
    rest = first_sound(heard[at + len(phrase):])
    return None if rest is None else at + len(phrase) + rest


heard = samples(sys.argv[1])
phrase = samples(sys.argv[2])
if first_sound(heard) is None:
    print("FAIL: nothing heard in %.1f s of recording" % (len(heard) / RATE))
    sys.exit(1)
differs = mismatch(heard, phrase)
if differs is None:
    print("ok - the phrase heard exactly: %d samples (%.2f s), not byte-swapped" % (
        len(phrase), len(phrase) / RATE))
    sys.exit(0)
if mismatch(swapped(heard), phrase) is None:
    print("FAIL: every sample heard byte-swapped (%d samples): noise, RMS %.0f where the "
          "phrase has %.0f" % (len(phrase), rms(heard), rms(phrase)))
    sys.exit(1)
print("DIFFERS: the phrase not heard exactly, nor byte-swapped: the first sample that differs "
      "at %.3f s of the recording" % (differs / RATE))
sys.exit(3)
