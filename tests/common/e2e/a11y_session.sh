# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
#
# Shared by the screen-reader tests: the AT-SPI accessibility bus behind the
# X session's private D-Bus session bus, as a desktop session has, and a
# screen reader's switch turned on (the benchmark turns it off again).
# Source it after x_session.sh.

A11Y_PIDS=()
a11y_cleanup() {
    local pid
    for pid in "${A11Y_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
}

# What a screen reader does as it starts (on), and as it stops (off).
screen_reader() {
    local value=true property
    [[ $1 == off ]] && value=false
    for property in IsEnabled ScreenReaderEnabled; do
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
    ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
        fail "qt6-wayland is not installed"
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
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    A11Y_PIDS+=("$!")
    for _ in $(seq 100); do
        gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
            --method org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
        sleep 0.05
    done
    screen_reader on
    # The bus daemon that at-spi-bus-launcher starts lives in its process group.
    trap 'a11y_cleanup; cleanup' EXIT
}
