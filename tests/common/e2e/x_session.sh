# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# Shared by the end-to-end scripts: a private Xvfb, the program on it, and
# the ways a person works it (pointer clicks, keys, selecting the display).
# Source it; needs KEY_CONVERTER (the executable) and X_CLOSE_WINDOW.

set -euo pipefail

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

start_xvfb() {
    # A desktop session provides a private runtime directory; so does this one.
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
    # A display number of its own, picked at random from a wide range: tests
    # run side by side, and a server that is shutting down can still take
    # down the sockets of a new one that took its number.
    local number
    for _ in $(seq 20); do
        number=$((1000 + RANDOM))
        [[ -e /tmp/.X$number-lock || -e /tmp/.X11-unix/X$number ]] && continue
        # -noreset: the probe below is the first client, and a server that
        # resets when it leaves refuses whoever connects next for a moment.
        Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
        XVFB_PID=$!
        for _ in $(seq 100); do
            # Ours only once the lock names our server: two tests may race
            # for one number, and the loser must not talk to the winner.
            if [[ "$(tr -d ' \n' 2>/dev/null </tmp/.X$number-lock)" == "$XVFB_PID" ]] &&
                xdpyinfo -display ":$number" >/dev/null 2>&1; then
                export DISPLAY=":$number"
                start_session_bus
                return 0
            fi
            kill -0 "$XVFB_PID" 2>/dev/null || break
            sleep 0.05
        done
        kill "$XVFB_PID" 2>/dev/null || true
    done
    fail "Xvfb did not start"
}

# A desktop session has a D-Bus session bus, and Qt asks it at start (for
# accessibility and desktop services); so does this one. start_xvfb starts it
# and stop_xvfb stops it. Usage: start_session_bus [COMMAND PREFIX...] (to run
# it as another user, say); sets DBUS_SESSION_BUS_ADDRESS and BUS_PID.
BUS_PID=""
start_session_bus() {
    command -v dbus-daemon >/dev/null || fail "dbus-daemon is not installed"
    local bus
    bus=$("$@" dbus-daemon --session --fork --nopidfile --print-address=1 --print-pid=1) ||
        fail "the session bus did not start"
    DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
    export DBUS_SESSION_BUS_ADDRESS
    BUS_PID=$(sed -n 2p <<<"$bus")
}

stop_xvfb() {
    [[ -n "$BUS_PID" ]] && kill "$BUS_PID" 2>/dev/null || true
    BUS_PID=""
    kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
}

APP_PID=""
cleanup() {
    [[ -n "$APP_PID" ]] && kill "$APP_PID" 2>/dev/null || true
    [[ -n "${XVFB_PID:-}" ]] && stop_xvfb
    # A session bus started without an X server (for a Wayland compositor).
    [[ -n "$BUS_PID" ]] && kill "$BUS_PID" 2>/dev/null || true
    [[ -n "${XDG_RUNTIME_DIR:-}" ]] && rm -rf "$XDG_RUNTIME_DIR" || true
}
trap cleanup EXIT

# Echoes the visible window of the program whose title is exactly $1
# (compared here: xdotool's own matching is byte-wise regex, unreliable for Chinese).
window_named() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null); do
        if [[ "$(xdotool getwindowname "$id" 2>/dev/null)" == "$1" ]]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

# Starts the program and waits for its window; sets WINDOW.
start_app() {
    APP_STDERR=$(mktemp)
    "$KEY_CONVERTER" 2>"$APP_STDERR" &
    APP_PID=$!
    WINDOW=""
    for _ in $(seq 200); do
        WINDOW=$(window_named '大小调转换器' || true)
        [[ -n "$WINDOW" ]] && break
        kill -0 "$APP_PID" 2>/dev/null || fail "key-converter exited at start: $(cat "$APP_STDERR")"
        sleep 0.05
    done
    [[ -n "$WINDOW" ]] || fail "no window titled 大小调转换器 appeared"
    sleep 0.3 # let the first paint land
}

# Closes the window as a window manager's close control does; sets APP_STATUS.
close_app() {
    "$X_CLOSE_WINDOW" "$WINDOW"
    wait_app
}

# Waits for the program to end, however it was asked to; sets APP_STATUS.
wait_app() {
    APP_STATUS=0
    wait "$APP_PID" || APP_STATUS=$?
    APP_PID=""
}

# Waits up to ten seconds for a command to succeed. Usage: wait_for WHAT CMD...
wait_for() {
    local what=$1
    shift
    for _ in $(seq 200); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.05
    done
    fail "$what"
}

# The program, asked to close, ends within five seconds with status 0; sets
# APP_STATUS. Usage: expect_end WHAT [FILE OF WHAT IT SAID]
expect_end() {
    local what=$1 said=${2:-/dev/null}
    for _ in $(seq 100); do
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$APP_PID" 2>/dev/null; then
        kill -9 "$APP_PID"
        fail "$what: the program was still running five seconds later"
    fi
    wait_app
    [[ "$APP_STATUS" == 0 ]] || fail "$what: the program ended with status $APP_STATUS: $(cat "$said")"
}

# Where the window's inner area starts on the screen: +200+100 on a bare X
# server; a test that runs elsewhere (under a window manager, inside a
# compositor) sets these to what it found.
ORIGIN_X=200
ORIGIN_Y=100

# Pointer click at the centre of a rectangle given in window coordinates.
click_rect() {
    local x=$1 y=$2 w=$3 h=$4
    xdotool mousemove $((ORIGIN_X + x + w / 2)) $((ORIGIN_Y + y + h / 2)) click 1
    sleep 0.15 # beyond the double-click distance in time too
}

declare -A RECT=(
    [转换]="200 200 50 30"
    [C]="20 80 50 20" [D]="90 80 50 20"
    [E]="20 130 50 20" [F]="90 130 50 20"
    [G]="20 180 50 20" [A]="90 180 50 20"
    [B]="20 230 50 20" [^_^]="90 230 50 20"
    [转成大调]="200 100 50 30" [转成小调]="200 130 50 30"
)

press() {
    local caption
    for caption in "$@"; do
        # shellcheck disable=SC2086
        click_rect ${RECT[$caption]}
    done
}

# Reads the display as a person could: select all of it with a triple click
# and read the X primary selection. A marker holds the selection first and
# the read waits for the program to take it over; a triple click on an empty
# display selects nothing, so the marker stays and the display reads empty.
display_text() {
    local marker=$'\x01not read' got=""
    printf '%s' "$marker" | xclip -selection primary -i >/dev/null 2>&1
    xdotool mousemove $((ORIGIN_X + 135)) $((ORIGIN_Y + 20)) click --repeat 3 --delay 40 1
    for _ in $(seq 20); do
        got=$(xclip -selection primary -o 2>/dev/null || true)
        [[ "$got" != "$marker" ]] && break
        sleep 0.05
    done
    [[ "$got" == "$marker" ]] && got=""
    xdotool mousemove 5 5
    sleep 0.5 # clear the triple-click window before the next click
    printf '%s' "$got"
}

# The display shows the expected text, within a few reads (a press is handled
# when the program gets to it).
expect_display() {
    local expected=$1 what=$2 shown
    for _ in $(seq 4); do
        shown=$(display_text)
        [[ "$shown" == "$expected" ]] && break
    done
    [[ "$shown" == "$expected" ]] || fail "$what: display shows '$shown', expected '$expected'"
    echo "ok - $what: '$shown'"
}

# Waits for the error dialog; sets DIALOG.
expect_dialog() {
    local what=$1
    DIALOG=""
    for _ in $(seq 60); do
        DIALOG=$(window_named '错误' || true)
        [[ -n "$DIALOG" ]] && break
        sleep 0.05
    done
    [[ -n "$DIALOG" ]] || fail "$what: no error dialog"
    echo "ok - $what: error dialog shown"
}

expect_no_dialog() {
    local what=$1
    sleep 0.2
    if window_named '错误' >/dev/null; then
        fail "$what: unexpected error dialog"
    fi
}

dismiss_dialog() {
    xdotool windowfocus --sync "$DIALOG" 2>/dev/null || true
    xdotool key Return
    for _ in $(seq 60); do
        window_named '错误' >/dev/null || return 0
        sleep 0.05
    done
    fail "the error dialog did not close on Return"
}
