# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
#
# Shared by the screen-reader tests: the AT-SPI accessibility bus behind the
# X session's private D-Bus session bus, as a desktop session has, and a
# screen reader's switch turned on (the benchmark turns it off again).
# Source it after x_session.sh.


# What a screen reader does as it starts (on), and as it stops (off): it sets
# the bus's IsEnabled, which every release has and Qt watches, and
# ScreenReaderEnabled where the bus still has it (at-spi2-core 2.62 dropped it).
screen_reader() {
    local value=true property properties=(IsEnabled)
    [[ $1 == off ]] && value=false
    gdbus introspect --session --dest org.a11y.Bus --object-path /org/a11y/bus |
        grep -q ScreenReaderEnabled && properties+=(ScreenReaderEnabled)
    for property in "${properties[@]}"; do
        gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
            --method org.freedesktop.DBus.Properties.Set org.a11y.Status "$property" "<$value>" \
            >/dev/null || fail "the accessibility bus did not take the screen reader's switch"
    done
}

# What the program (APP_ID) shows, as read over the accessibility bus: a line
# a window and the display (atspi_read.py). With --press NAME..., presses
# those buttons first.
read_program() { /usr/bin/python3 "$(dirname "${BASH_SOURCE[0]}")/atspi_read.py" "$APP_ID" "$@"; }
expect_read() {
    local expected=$1 what=$2 got
    got=$(read_program)
    grep -qxF "$expected" <<<"$got" || fail "$what: expected '$expected', read: $got"
    echo "ok - $what: $expected"
}

# The readers of the tests are pyatspi scripts.
need_pyatspi() {
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is not installed"
}

# What a headless Wayland compositor's session starts from, as a desktop's
# does: Qt's Wayland support, a private runtime directory (the home too), no
# display yet, a session bus and the accessibility bus behind it.
start_compositor_session() {
    need_qt_wayland
    need_pyatspi
    XDG_RUNTIME_DIR=$(mktemp -d)
    chmod 0700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR HOME="$XDG_RUNTIME_DIR"
    unset DISPLAY WAYLAND_DISPLAY
    start_session_bus
    start_a11y_bus
}

start_a11y_bus() {
    [[ -x /usr/libexec/at-spi-bus-launcher ]] || fail "at-spi2-core is not installed"
    # The session bus is the X session's (start_xvfb).
    [[ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ]] || fail "no session bus: call start_xvfb first"
    # Stopped by the shared cleanup; the bus daemon it starts ends with it.
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    STARTED_PIDS+=("$!")
    a11y_bus_up() {
        gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
            --method org.a11y.Bus.GetAddress
    }
    wait_for "the accessibility bus did not start" a11y_bus_up
    screen_reader on
}
