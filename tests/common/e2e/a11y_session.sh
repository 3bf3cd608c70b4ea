# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
#
# Shared by the screen-reader tests: a private D-Bus session bus with the
# AT-SPI accessibility bus behind it, as a desktop session has, and a screen
# reader's switch turned on. Source it after x_session.sh.

A11Y_PIDS=()
a11y_cleanup() {
    local pid
    for pid in "${A11Y_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
}

start_a11y_bus() {
    command -v dbus-daemon >/dev/null || fail "dbus-daemon is not installed"
    [[ -x /usr/libexec/at-spi-bus-launcher ]] || fail "at-spi2-core is not installed"
    /usr/bin/python3 -c 'import pyatspi' 2>/dev/null || fail "python3-pyatspi is not installed"
    local bus
    bus=$(dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1)
    DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
    export DBUS_SESSION_BUS_ADDRESS
    A11Y_PIDS+=("$(sed -n 2p <<<"$bus")")
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    A11Y_PIDS+=("$!")
    for _ in $(seq 100); do
        gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
            --method org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
        sleep 0.05
    done
    # What a screen reader does as it starts.
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
        --method org.freedesktop.DBus.Properties.Set org.a11y.Status ScreenReaderEnabled '<true>' \
        >/dev/null || fail "the accessibility bus did not start"
    # The bus daemon that at-spi-bus-launcher starts lives in its process group.
    trap 'a11y_cleanup; cleanup' EXIT
}
