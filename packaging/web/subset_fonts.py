#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

"""Cuts the web page's two fonts down to the characters the program can show.

A browser offers a page none of the machine's fonts, so the program carries
WenQuanYi Micro Hei (its Chinese and Latin text) and FreeSerif (the key
signature's music symbols). Whole, they are 8.7 MB; the program shows a few
dozen characters: every character of its window's and conversion's sources,
the music symbols they name by code point, and printable ASCII.

Usage: subset_fonts.py OUTPUT_DIR SOURCE...
"""

import pathlib
import re
import sys

from fontTools import subset

WENQUANYI = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"
FREESERIF = "/usr/share/fonts/truetype/freefont/FreeSerif.ttf"


def shown_characters(sources):
    characters = {chr(c) for c in range(0x20, 0x7F)}
    for source in sources:
        text = pathlib.Path(source).read_text(encoding="utf-8")
        characters.update(c for c in text if ord(c) > 0x7F)
        # Symbols drawn by code point: constexpr char32_t gClefSymbol = 0x1D11E;
        for code in re.findall(r"char32_t\s+\w+\s*=\s*0x([0-9A-Fa-f]+)", text):
            characters.add(chr(int(code, 16)))
    return "".join(sorted(characters))


def cut(font_file, characters, output, font_number=0):
    options = subset.Options()
    options.font_number = font_number
    # Qt takes a font for Chinese only where its code-page bits say GB2312.
    options.prune_codepage_ranges = False
    options.name_IDs = ["*"]
    options.layout_features = ["*"]
    options.hinting = False
    font = subset.load_font(font_file, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=characters)
    subsetter.subset(font)
    subset.save_font(font, output, options)


def main():
    output_dir = pathlib.Path(sys.argv[1])
    output_dir.mkdir(parents=True, exist_ok=True)
    characters = shown_characters(sys.argv[2:])
    cut(WENQUANYI, characters, output_dir / "wqy-microhei.ttf")
    cut(FREESERIF, characters, output_dir / "FreeSerif.ttf")


if __name__ == "__main__":
    main()
