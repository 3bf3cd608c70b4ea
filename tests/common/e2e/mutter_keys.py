#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
"""Types keys into mutter through its remote-desktop D-Bus interface, as a
remote user does. The session belongs to this process's bus connection:
mutter ends it when the process ends.
Usage: mutter_keys.py KEY... (a letter, or Down, Up, Return, Escape, Alt_L,
F4; A+B presses A and B together)"""
import sys
import time
from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION)
NAME = "org.gnome.Mutter.RemoteDesktop"


def call(path, iface, method, args=None, reply="()"):
    return bus.call_sync(NAME, path, iface, method, args, GLib.VariantType(reply),
                         Gio.DBusCallFlags.NONE, 5000, None)


session = call("/org/gnome/Mutter/RemoteDesktop", NAME, "CreateSession", reply="(o)")[0]
call(session, NAME + ".Session", "Start")
KEYSYMS = {"Down": 0xff54, "Up": 0xff52, "Return": 0xff0d, "Alt_L": 0xffe9, "F4": 0xffc1,
           "Escape": 0xff1b}


def keysym(name):
    return KEYSYMS.get(name, ord(name) if len(name) == 1 else None)


for chord in sys.argv[1:]:
    keys = [keysym(k) for k in chord.split("+")]
    for k in keys:
        call(session, NAME + ".Session", "NotifyKeyboardKeysym", GLib.Variant("(ub)", (k, True)))
    for k in reversed(keys):
        call(session, NAME + ".Session", "NotifyKeyboardKeysym", GLib.Variant("(ub)", (k, False)))
    time.sleep(0.3)
call(session, NAME + ".Session", "Stop")
