#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
"""Reads the running program over the AT-SPI bus, where nothing else can read
it (inside a Wayland compositor): one line per top-level window,
"window NAME", and "display TEXT" for the display field. With --press, first
presses the buttons of the given accessible names in turn, as a screen
reader's user does.
Usage: atspi_read.py APP_ID [--press NAME...]"""
import sys
import time

import pyatspi


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


for _ in range(50):
    apps = [app for app in pyatspi.Registry.getDesktop(0)
            if app is not None and app.name == sys.argv[1]]
    if apps and apps[0].childCount:
        break
    time.sleep(0.1)
else:
    sys.exit("atspi_read: the program is not on the accessibility bus")
def button(name):
    for window in apps[0]:
        for node in walk(window):
            if node.name == name and node.getRole() == pyatspi.ROLE_PUSH_BUTTON:
                return node
    sys.exit("atspi_read: no button named " + name)


if sys.argv[2:3] == ["--press"]:
    for name in sys.argv[3:]:
        action = button(name).queryAction()
        action.doAction(0)
        time.sleep(0.3)
for window in apps[0]:
    print("window " + window.name)
    for node in walk(window):
        if node.name == "调名显示":
            print("display " + node.queryText().getText(0, -1))
