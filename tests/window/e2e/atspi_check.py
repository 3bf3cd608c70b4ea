#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
"""What a screen reader meets in the running program, read over the real
AT-SPI bus: the accessible tree, the notification that carries a result
while the focus is on 转换, the refusal dialog, and the display's text by
line, word and character with its attribute runs.

Usage: atspi_check.py APP_ID WINDOW_ID   (the program runs already; keys go
through xdotool to WINDOW_ID)"""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

APP_ID, WINDOW = sys.argv[1], sys.argv[2]
failures = []


def check(ok, what):
    print(("ok - " if ok else "FAIL: ") + what, flush=True)
    if not ok:
        failures.append(what)


def pump(seconds):
    """Lets events arrive for a while."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        while context.pending():
            context.iteration(False)
        time.sleep(0.01)


def find_app():
    for _ in range(100):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == APP_ID:
                return app
        time.sleep(0.1)
    return None


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def keys(*names, focus_window=True):
    """Types keys as a person does, a moment apart, so that each event is
    read (as a screen reader reads it) before the next key."""
    if focus_window:
        subprocess.run(["xdotool", "windowfocus", "--sync", WINDOW], check=True)
    for name in names:
        subprocess.run(["xdotool", "key", name], check=True)
        pump(0.4)


app = find_app()
check(app is not None, "the program is on the accessibility bus as " + APP_ID)
if app is None:
    sys.exit(1)
frame = app[0]
check(frame.name == "大小调转换器", "its window: %s, %s" % (frame.name, frame.getRoleName()))

by_name = {node.name: node for node in walk(frame)}
expected_buttons = ["转换", "音名 C", "音名 D", "音名 E", "音名 F", "音名 G", "音名 A", "音名 B",
                    "笑脸", "转成大调", "转成小调"]
for name in expected_buttons:
    node = by_name.get(name)
    check(node is not None and node.getRole() == pyatspi.ROLE_PUSH_BUTTON, "button " + name)
display = by_name.get("调名显示")
check(display is not None and display.getRole() == pyatspi.ROLE_TEXT, "the display field, read-only text")
check(display.getState().contains(pyatspi.STATE_READ_ONLY), "the display is read-only")

# A result, with the focus on 转换: the notification speaks the spelled key.
events = []


def record(event):
    try:
        events.append((event.type, event.detail1, event.source.getRole(), event.source.name))
    except GLib.GError:
        pass  # an object already gone, such as the closed dialog


pyatspi.Registry.registerEventListener(record, "object:state-changed:showing")
convert = by_name["转换"]
subprocess.run(["xdotool", "windowfocus", "--sync", WINDOW], check=True)
convert.queryComponent().grabFocus()
pump(0.5)
check(convert.getState().contains(pyatspi.STATE_FOCUSED), "转换 has the focus")
keys("e", "Down", "Return")
spoken = [name for (_, shown, role, name) in events if shown == 1 and role == pyatspi.ROLE_NOTIFICATION]
print("  notifications: " + " | ".join(spoken))
check(spoken[-3:] == ["E", "E转成小调", "c小调，即升c小调，4个升号"],
      "E, Down, Return are heard, the result as 升c小调 with its signature")
check(convert.getState().contains(pyatspi.STATE_FOCUSED), "the focus stayed on 转换")

# The display reads whole.
text = display.queryText()
count = text.characterCount
check(text.getText(0, -1) == "c小调", "the display's text is c小调")
runs = [tuple(text.getAttributeRun(i, False)[1:]) for i in range(count)]
check(all(run == (0, count) for run in runs), "one attribute run covers the whole text: %s" % runs)
line = text.getTextAtOffset(0, pyatspi.TEXT_BOUNDARY_LINE_START)
check(line[0] == "c小调", "by line: %r" % (line,))
chars = "".join(text.getTextAtOffset(i, pyatspi.TEXT_BOUNDARY_CHAR)[0] for i in range(count))
check(chars == "c小调", "by character: %r" % chars)
words, offset = "", 0
while offset < count:
    word = text.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_WORD_START)
    if word[2] <= offset:
        break
    words, offset = words + word[0], word[2]
check(words == "c小调", "by word: %r" % words)
sentence = tuple(text.getTextAtOffset(1, pyatspi.TEXT_BOUNDARY_SENTENCE_START))
check(sentence == ("c小调", 0, 3), "by sentence: %r" % (sentence,))

# A selection a reader sets is the one it reads back: start and end.
while text.getNSelections():
    text.removeSelection(0)
text.addSelection(1, 3)
pump(0.2)
selection = tuple(text.getSelection(0)) if text.getNSelections() else ()
check(selection == (1, 3), "the selection set from 1 to 3 reads back as %r" % (selection,))
# Changed by setSelection, from 1 to 2, short of the text's end: an end taken
# for a length would select to the end instead.
text.setSelection(0, 1, 2)
pump(0.2)
selection = tuple(text.getSelection(0)) if text.getNSelections() else ()
check(selection == (1, 2) and text.getText(*selection) == "小",
      "the selection changed to 1 to 2 reads back as %r" % (selection,))
text.removeSelection(0)

# Each character's box, in screen coordinates as magnifiers use them: inside
# the display, left to right, each after the one before.
field = display.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
boxes = [text.getCharacterExtents(i, pyatspi.DESKTOP_COORDS) for i in range(count)]
inside = all(field.x <= x and x + w <= field.x + field.width and
             field.y <= y and y + h <= field.y + field.height and w > 0 and h > 0
             for (x, y, w, h) in boxes)
in_order = all(boxes[i][0] + boxes[i][2] <= boxes[i + 1][0] + 1 for i in range(count - 1))
check(inside and in_order and boxes[0][0] - field.x < 8,
      "character boxes on the screen, inside the display (%d,%d %dx%d): %s" %
      (field.x, field.y, field.width, field.height, boxes))

# Nothing else that a review can reach holds the display text.
holders = [node.getRoleName() for node in walk(frame)
           if node.getState().contains(pyatspi.STATE_VISIBLE) and node is not display
           and ("c小调" in (node.name or "") or "c小调" in (node.description or ""))]
check(holders == [], "no shown object but the display exposes the text (found: %s)" % holders)
backdrop = [node for node in walk(frame) if node is not frame and node.getRole() == pyatspi.ROLE_FILLER]
check(len(backdrop) == 1 and backdrop[0].name == "", "the backdrop is a nameless filler")

# A refusal is the dialog's: Up, Down brings an alert with the message.
events.clear()
keys("Up", "Down")
pump(1)
dialogs = [child for child in app if child is not None and child.name == "错误"]
check(len(dialogs) == 1, "the refusal shows the dialog 错误")
if dialogs:
    texts = [node.name for node in walk(dialogs[0])]
    check("不允许连续转调" in texts, "the dialog holds its message: %s" % texts)
spoken = [name for (_, shown, role, name) in events if shown == 1 and role == pyatspi.ROLE_NOTIFICATION]
check(spoken == ["c小调转成大调"], "only the accepted press was announced: %s" % spoken)
keys("Return", focus_window=False)  # the dialog has the focus
pump(0.5)
check(not [child for child in app if child is not None and child.name == "错误"],
      "Return closes the dialog")

print("atspi: %d failed" % len(failures))
sys.exit(1 if failures else 0)
