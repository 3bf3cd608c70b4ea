#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
"""Reads the running program over the AT-SPI bus, where nothing else can read
it (inside a Wayland compositor): one line per top-level window,
"window NAME", and "display TEXT" for the display field. With --press, first
presses the buttons of the given accessible names in turn, as a screen
reader's user does. A label shown in a window adds "label TEXT", and a
notification that holds a text (what the window last said to a screen
reader, still there for a review) "notification TEXT". With
--until LINE, reads again until LINE is among what it reads (ten seconds at
the most), in one process.
Usage: atspi_read.py APP_ID [--press NAME... | --until LINE]"""
import sys
import time

import pyatspi


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def waited(find, seconds):
    """What find() returns once it returns something, or None after seconds:
    a loaded machine can take that long to put the program on the bus."""
    deadline = time.monotonic() + seconds
    while True:
        found = find()
        if found or time.monotonic() > deadline:
            return found
        time.sleep(0.1)


def program():
    apps = [app for app in pyatspi.Registry.getDesktop(0)
            if app is not None and app.name == sys.argv[1]]
    return apps[0] if apps and apps[0].childCount else None


def find_button(app, name):
    for window in app:
        for node in walk(window):
            if node.name == name and node.getRole() == pyatspi.ROLE_PUSH_BUTTON:
                return node
    return None


app = waited(program, 30)
if app is None:
    sys.exit("atspi_read: the program is not on the accessibility bus")


def button(name):
    found = waited(lambda: find_button(app, name), 10)
    if found is None:
        sys.exit("atspi_read: no button named " + name)
    return found


def read():
    lines = []
    for window in app:
        lines.append("window " + window.name)
        for node in walk(window):
            if node.name == "调名显示":
                lines.append("display " + node.queryText().getText(0, -1))
            elif (node.getRole() == pyatspi.ROLE_LABEL and node.name
                  and node.getState().contains(pyatspi.STATE_SHOWING)):
                lines.append("label " + node.name)
            elif node.getRole() == pyatspi.ROLE_NOTIFICATION and node.name:
                lines.append("notification " + node.name)
    return lines


def read_holding(line):
    lines = read()
    return lines if line in lines else None


arguments = sys.argv[2:]
if arguments[:1] == ["--until"]:
    print("\n".join(waited(lambda: read_holding(arguments[1]), 10) or read()))
    sys.exit(0)
if arguments[:1] == ["--press"]:
    for name in arguments[1:]:
        action = button(name).queryAction()
        action.doAction(0)
        time.sleep(0.3)
print("\n".join(read()))
