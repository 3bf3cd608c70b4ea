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

# Deadlines are of time, not of polls: on a busy machine each poll takes
# longer, and a count of polls would stretch with it. Milliseconds.
now_ms() {
    local now=${EPOCHREALTIME/[.,]/}
    echo $((now / 1000))
}
# The moment SECONDS (a whole number) from now; whether that moment is still ahead.
deadline_in() { echo $(($(now_ms) + $1 * 1000)); }
before() { (($(now_ms) < $1)); }

start_xvfb() {
    # A desktop session provides a private runtime directory; so does this one.
    XDG_RUNTIME_DIR=$(mktemp -d)
    export XDG_RUNTIME_DIR
    # A display number of its own, picked at random from a wide range: tests
    # run side by side, and a server that is shutting down can still take
    # down the sockets of a new one that took its number.
    local number deadline
    for _ in $(seq 20); do
        number=$((1000 + RANDOM))
        [[ -e /tmp/.X$number-lock || -e /tmp/.X11-unix/X$number ]] && continue
        # -noreset: the probe below is the first client, and a server that
        # resets when it leaves refuses whoever connects next for a moment.
        Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp -noreset >/dev/null 2>&1 &
        XVFB_PID=$!
        deadline=$(deadline_in 20)
        while before "$deadline"; do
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

# Qt's Wayland platform plugin: libqwayland-generic.so from qt6-wayland up to
# Qt 6.9; libqwayland.so, which serves every Wayland platform name, from
# qtbase's libqt6waylandclient6 from Qt 6.10 on.
QT_WAYLAND_PLUGINS=/usr/lib/*/qt6/plugins/platforms/libqwayland*.so
need_qt_wayland() {
    compgen -G "$QT_WAYLAND_PLUGINS" >/dev/null || fail "Qt's Wayland platform plugin is not installed"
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
    [[ -n "${XVFB_PID:-}" ]] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
}

# Stops what the test started, each step on its own: one that has ended
# already, or fails to stop, must not keep the others running. A test that
# starts more (a window manager, a compositor) names it in STARTED_PIDS, and
# what else to clean in CLEANUP_STEPS.
APP_PID=""
STARTED_PIDS=()
CLEANUP_STEPS=()
cleanup() {
    local pid step
    for step in "${CLEANUP_STEPS[@]}"; do
        eval "$step" || true
    done
    [[ -n "$APP_PID" ]] && kill "$APP_PID" 2>/dev/null || true
    for pid in "${STARTED_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
        # Reaped, so that nothing of ours outlives the test.
        wait "$pid" 2>/dev/null || true
    done
    stop_xvfb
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

# Starts the program and waits for its window; sets WINDOW. How long a start
# takes is not what these tests measure: a loaded machine gets a minute.
start_app() {
    APP_STDERR=$(mktemp)
    "$KEY_CONVERTER" 2>"$APP_STDERR" &
    APP_PID=$!
    WINDOW=""
    local deadline
    deadline=$(deadline_in 60)
    while before "$deadline"; do
        WINDOW=$(window_named '大小调转换器' || true)
        [[ -n "$WINDOW" ]] && break
        kill -0 "$APP_PID" 2>/dev/null || fail "key-converter exited at start: $(cat "$APP_STDERR")"
        sleep 0.05
    done
    [[ -n "$WINDOW" ]] || fail "no window titled 大小调转换器 appeared"
    sleep 0.3 # let the first paint land
}

# Closes the window as a window manager's close control does, and expects
# the program to end with status 0. Usage: close_app [WHAT]
close_app() {
    "$X_CLOSE_WINDOW" "$WINDOW"
    wait_app
    [[ "$APP_STATUS" == 0 ]] ||
        fail "${1:-closing the window}: the program ended with status $APP_STATUS: $(cat "$APP_STDERR")"
}

# Waits for the program to end, however it was asked to; sets APP_STATUS.
wait_app() {
    APP_STATUS=0
    wait "$APP_PID" || APP_STATUS=$?
    APP_PID=""
}

# Whether a command succeeds within SECONDS, tried every 50 ms.
# Usage: succeeds_within SECONDS CMD...
succeeds_within() {
    local deadline
    deadline=$(deadline_in "$1")
    shift
    until "$@" >/dev/null 2>&1; do
        before "$deadline" || return 1
        sleep 0.05
    done
}

# Waits for a command to succeed: up to ten seconds, or as many as --within
# says. The failure says WHAT, then what the function named by --detail
# prints, run at the deadline so that it tells the state of then.
# Usage: wait_for [--within SECONDS] [--detail FUNCTION] WHAT CMD...
wait_for() {
    local within=10 detail="" what
    while [[ $1 == --within || $1 == --detail ]]; do
        [[ $1 == --within ]] && within=$2 || detail=$2
        shift 2
    done
    what=$1
    shift
    succeeds_within "$within" "$@" || fail "$what${detail:+: $("$detail" 2>&1)}"
}

# The program, asked to close, ends within five seconds with status 0; sets
# APP_STATUS. Five seconds is what this measures: a close that hangs, hangs
# for good, while a closing program on a loaded machine still ends in one or
# two. Call it once the window is gone, so that the time is the program's
# own and not the window manager's. Usage: expect_end WHAT [FILE OF WHAT IT SAID]
expect_end() {
    local what=$1 said=${2:-/dev/null} deadline
    deadline=$(deadline_in 5)
    while kill -0 "$APP_PID" 2>/dev/null && before "$deadline"; do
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

# The middle of the display in the window: a test that grows the window
# moves it with the design.
DISPLAY_MIDDLE=(135 20)

# Reads the display as a person could: select all of it with a triple click
# and read the X primary selection. A marker holds the selection first and
# the read waits for the program to take it over; a triple click on an empty
# display selects nothing, so the marker stays and the display reads empty.
display_text() {
    local marker=$'\x01not read' got="" deadline
    printf '%s' "$marker" | xclip -selection primary -i >/dev/null 2>&1
    xdotool mousemove $((ORIGIN_X + DISPLAY_MIDDLE[0])) $((ORIGIN_Y + DISPLAY_MIDDLE[1])) \
        click --repeat 3 --delay 40 1
    deadline=$(deadline_in 2)
    while before "$deadline"; do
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
    has_dialog() { DIALOG=$(window_named '错误'); }
    wait_for "$what: no error dialog" has_dialog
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
    no_dialog() { ! window_named '错误'; }
    wait_for "the error dialog did not close on Return" no_dialog
}
