#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
"""Reads for the Wine test what a Windows user would see of the build:

  properties EXE          the version information Explorer's Properties show,
                          one NAME=VALUE a line (UTF-16 strings, read as such)
  manifest EXE            the application manifest: its execution level, the
                          Windows versions it declares, its DPI awareness
  shortcut LNK            a shortcut's target and working folder
  colour PNG X Y          a pixel's colour and luminance (0 to 1)
  staff PNG               a screenshot of the tooltip: the staff in it, its
                          lines and the music symbols drawn over them; exits
                          1 if they are not there
"""
import struct
import sys
import xml.etree.ElementTree as ElementTree


def pe(path):
    import pefile
    return pefile.PE(path)


def properties(path):
    image = pe(path)
    for info in getattr(image, "FileInfo", []):
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                for key, value in table.entries.items():
                    print("%s=%s" % (key.decode("utf-8"), value.decode("utf-8")))


def manifest(path):
    image = pe(path)
    found = None
    for kind in getattr(image, "DIRECTORY_ENTRY_RESOURCE", None).entries:
        if kind.id == 24:  # RT_MANIFEST
            entry = kind.directory.entries[0].directory.entries[0]
            found = image.get_data(entry.data.struct.OffsetToData, entry.data.struct.Size)
    if found is None:
        print("no manifest")
        sys.exit(1)
    root = ElementTree.fromstring(found)
    for element in root.iter():
        tag = element.tag.split("}")[-1]
        if tag == "requestedExecutionLevel":
            print("executionLevel=%s" % element.get("level"))
        elif tag == "supportedOS":
            print("supportedOS=%s" % element.get("Id"))
        elif tag in ("dpiAware", "dpiAwareness"):
            print("%s=%s" % (tag, (element.text or "").strip()))


def shortcut(path):
    data = open(path, "rb").read()
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = 0x4C
    if flags & 0x1:  # HasLinkTargetIDList
        at += 2 + struct.unpack_from("<H", data, at)[0]
    target = None
    if flags & 0x2:  # HasLinkInfo
        size, header = struct.unpack_from("<II", data, at)
        local = struct.unpack_from("<I", data, at + 16)[0]
        end = data.index(b"\0", at + local)
        target = data[at + local:end].decode("mbcs" if sys.platform == "win32" else "latin-1")
        if header >= 0x24:  # a Unicode local base path
            local_unicode = struct.unpack_from("<I", data, at + 28)[0]
            raw = data[at + local_unicode:]
            target = raw[:raw.index(b"\0\0") + 1].decode("utf-16-le").rstrip("\0")
        at += size
    unicode = flags & 0x80
    strings = {}
    for flag, name in ((0x4, "name"), (0x8, "relative"), (0x10, "workingdir"), (0x20, "arguments"),
                       (0x40, "icon")):
        if flags & flag:
            count = struct.unpack_from("<H", data, at)[0]
            at += 2
            size = count * 2 if unicode else count
            raw = data[at:at + size]
            strings[name] = (raw.decode("utf-16-le") if unicode else raw.decode("latin-1")).rstrip("\0")
            at += size
    print("target=%s" % (target or ""))
    print("workingdir=%s" % strings.get("workingdir", ""))


def image(path):
    import numpy as np
    from PIL import Image
    return np.asarray(Image.open(path).convert("RGB")).astype(np.int64)


def luminance(rgb):
    r, g, b = (c / 255 for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def colour(path, x, y):
    rgb = image(path)[int(y), int(x)]
    print("#%02x%02x%02x %.3f" % (rgb[0], rgb[1], rgb[2], luminance(rgb)))


def staff(path):
    import numpy as np
    part = image(path)
    print("the tooltip: %dx%d" % (part.shape[1], part.shape[0]))
    # Its background: the commonest colour; ink: what stands well apart from it.
    flat = part.reshape(-1, 3)
    values, counts = np.unique(flat, axis=0, return_counts=True)
    background = values[np.argmax(counts)]
    ink = np.abs(part - background).sum(axis=2) > 180
    # A staff line: a row whose longest run of ink is long (the picture's
    # staff is 128 px at 100 %, the text's strokes are short).
    longest = []
    for row in ink:
        run = best = 0
        for on in row:
            run = run + 1 if on else 0
            best = max(best, run)
        longest.append(best)
    longest = np.array(longest)
    lines = [int(y) for y in np.nonzero(longest >= 100)[0]]
    # The tooltip's own frame is one long run too: set its first and last rows aside.
    lines = [y for y in lines if 1 < y < len(longest) - 2]
    print("staff lines at rows %s (of the tooltip)" % lines)
    if len(lines) < 10:
        print("FAIL: %d staff lines in the tooltip, 10 expected (the treble and bass staves)" % len(lines))
        sys.exit(1)
    # The symbols: ink off the lines, between the staff's ends; the G clef
    # rises above the top line and the F clef's dots sit between the bass lines.
    line_rows = set(lines)
    first, last = lines[0], lines[-1]
    columns_with_ink = np.nonzero(ink[first])[0]
    x0, x1 = columns_with_ink.min(), columns_with_ink.max()
    symbols = 0
    above = 0
    for y in range(max(0, first - 12), min(len(ink), last + 12)):
        if y in line_rows:
            continue
        count = int(ink[y, x0 + 2:x1 + 1].sum())
        symbols += count
        if y < first:
            above += count
    brace = int(ink[first:last + 1, max(0, x0 - 14):x0 - 1].sum())
    print("ink of the symbols on the staff: %d px (%d above the top line: the G clef), the brace: %d px"
          % (symbols, above, brace))
    ok = symbols >= 300 and above >= 10 and brace >= 40
    print(("ok - " if ok else "FAIL: ") + "the clefs, the brace and the marks are drawn on the staff")
    sys.exit(0 if ok else 1)


command = sys.argv[1]
if command == "properties":
    properties(sys.argv[2])
elif command == "manifest":
    manifest(sys.argv[2])
elif command == "shortcut":
    shortcut(sys.argv[2])
elif command == "colour":
    colour(*sys.argv[2:5])
elif command == "staff":
    staff(sys.argv[2])
else:
    sys.exit("unknown command " + command)
