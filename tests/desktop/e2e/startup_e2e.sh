#!/usr/bin/env bash

# SPDX-FileCopyrightText: 2026 The key-converter authors
#
# SPDX-License-Identifier: MIT

# How the program starts in a hostile environment: no graphical session, a
# display with no X server behind it, a Wayland socket with no compositor,
# Qt's Wayland or X11 support missing, a platform the user named that cannot
# open, and no font that can show Chinese.
# Usage: startup_e2e.sh KEY_CONVERTER X_CLOSE_WINDOW VERSION
KEY_CONVERTER=$1
X_CLOSE_WINDOW=$2
VERSION=$3
source "$(dirname "$0")/../../common/e2e/x_session.sh"

# Runs the program where it can open no window: status 1, no core; its
# standard error goes to $ERR. Usage: run_failed_start WHAT ENV...
run_failed_start() {
    local what=$1
    shift
    local status=0 runtime
    ERR=$(mktemp)
    runtime=$(mktemp -d)
    (ulimit -c 0; env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE \
        XDG_RUNTIME_DIR="$runtime" "$@" timeout 10 "$KEY_CONVERTER" 2>"$ERR") || status=$?
    rm -rf "$runtime"
    [[ $status == 1 ]] || fail "$what: exit status $status, expected 1 ($(cat "$ERR"))"
}

# One line naming what is missing. Usage: expect_failed_start WHAT PATTERN ENV...
expect_failed_start() {
    local what=$1 pattern=$2
    shift 2
    run_failed_start "$what" "$@"
    [[ $(wc -l <"$ERR") == 1 ]] || fail "$what: expected one line on stderr, got: $(cat "$ERR")"
    grep -qF -- "$pattern" "$ERR" || fail "$what: does not say '$pattern': $(cat "$ERR")"
    echo "ok - $what: $(cat "$ERR")"
    rm -f "$ERR"
}

# A copy of the program whose qt.conf offers only the named platform plugins,
# as on a machine where the others are not installed. Sets BARE.
program_with_plugins() {
    BARE=$(mktemp -d)
    cp "$KEY_CONVERTER" "$BARE/"
    mkdir -p "$BARE/plugins/platforms"
    local plugin
    for plugin in "$@"; do
        ln -s "$(ls /usr/lib/*/qt6/plugins/platforms/lib"$plugin".so | head -n1)" "$BARE/plugins/platforms/"
    done
    printf '[Paths]\nPlugins=%s/plugins\n' "$BARE" >"$BARE/qt.conf"
}

free_display=40000
while [[ -e /tmp/.X11-unix/X$free_display || -e /tmp/.X$free_display-lock ]]; do
    free_display=$((free_display + 1))
done
expect_failed_start "no graphical session" "found no display: no graphical session" env -u DISPLAY
expect_failed_start "no X server" "no X server answers at DISPLAY=:$free_display. Run it in a graphical desktop session, or headless with: xvfb-run key-converter" \
    env DISPLAY=":$free_display"
expect_failed_start "no Wayland compositor" "no Wayland compositor answers at WAYLAND_DISPLAY=gone" \
    env -u DISPLAY WAYLAND_DISPLAY=gone
expect_failed_start "a Wayland session with no compositor at the default socket" \
    "no Wayland compositor answers at WAYLAND_DISPLAY=wayland-0" env -u DISPLAY XDG_SESSION_TYPE=wayland
expect_failed_start "a platform Qt does not have" \
    "QT_QPA_PLATFORM=nosuch names a platform Qt does not have here" env QT_QPA_PLATFORM=nosuch

# Without Qt's Wayland plugin: in a Wayland session, also when the user names
# the platform, and beside an X server that does not answer (both said). The
# package named is the one that brings the plugin on this machine (it moved
# from qt6-wayland into qtbase's libqt6waylandclient6 with Qt 6.10).
wayland_package=$(dpkg-query -S "$(compgen -G "$QT_WAYLAND_PLUGINS" | head -n1)" | cut -d: -f1) ||
    fail "no installed package brings Qt's Wayland plugin"
program_with_plugins qxcb
KEY_CONVERTER="$BARE/key-converter" expect_failed_start "Wayland session without Qt's Wayland support" \
    "cannot open a window: Qt's Wayland support is not installed. Install what is missing with: sudo apt-get install $wayland_package" \
    env -u DISPLAY WAYLAND_DISPLAY=wayland-0
KEY_CONVERTER="$BARE/key-converter" expect_failed_start "QT_QPA_PLATFORM=wayland without Qt's Wayland support" \
    "QT_QPA_PLATFORM=wayland asks for Qt's Wayland support, which is not installed. Install it with: sudo apt-get install $wayland_package" \
    env -u DISPLAY WAYLAND_DISPLAY=wayland-0 QT_QPA_PLATFORM=wayland
KEY_CONVERTER="$BARE/key-converter" expect_failed_start "QT_QPA_PLATFORM=wayland-egl without Qt's Wayland support" \
    "QT_QPA_PLATFORM=wayland-egl asks for Qt's Wayland support, which is not installed. Install it with: sudo apt-get install $wayland_package" \
    env -u DISPLAY WAYLAND_DISPLAY=wayland-0 QT_QPA_PLATFORM=wayland-egl
KEY_CONVERTER="$BARE/key-converter" expect_failed_start "no X server, and no Qt Wayland support" \
    "cannot open a window: no X server answers at DISPLAY=:$free_display and Qt's Wayland support is not installed. Install what is missing with: sudo apt-get install $wayland_package" \
    env DISPLAY=":$free_display" WAYLAND_DISPLAY=wayland-0
rm -rf "$BARE"

# Without Qt's X11 plugin, on an X server that answers: the plugin is named,
# not the server.
start_xvfb
program_with_plugins qoffscreen
KEY_CONVERTER="$BARE/key-converter" expect_failed_start "X session without Qt's X11 support" \
    "cannot open a window: Qt's X11 support is not installed. Install what is missing with: sudo apt-get install libqt6gui6" \
    env DISPLAY="$DISPLAY"
rm -rf "$BARE"
# Qt's X11 plugin there but failing to load (a library of its own broken), on
# an X server that answers: Qt's own words, never a missing server.
broken=$(mktemp -d)
: >"$broken/libQt6XcbQpa.so.6"
run_failed_start "X11 plugin that fails to load" env DISPLAY="$DISPLAY" LD_LIBRARY_PATH="$broken"
grep -qF 'Could not load the Qt platform plugin "xcb"' "$ERR" && ! grep -q "no X server" "$ERR" ||
    fail "X11 plugin that fails to load: not Qt's own words: $(cat "$ERR")"
echo "ok - X11 plugin that fails to load: Qt's own words, $(wc -l <"$ERR") lines"
rm -rf "$broken" "$ERR"
stop_xvfb
rm -rf "$XDG_RUNTIME_DIR"

# A platform the user named that fails for another reason: Qt's own words,
# its explanation included, are what the user gets.
run_failed_start "QT_QPA_PLATFORM=xcb with no X server" env DISPLAY=":$free_display" QT_QPA_PLATFORM=xcb
grep -qF "could not connect to display :$free_display" "$ERR" &&
    grep -qF "no Qt platform plugin could be initialized" "$ERR" ||
    fail "QT_QPA_PLATFORM=xcb with no X server: Qt's own explanation is missing: $(cat "$ERR")"
echo "ok - QT_QPA_PLATFORM=xcb with no X server: Qt's own words, $(wc -l <"$ERR") lines"
rm -f "$ERR"

# The command line, on a desktop: what is asked is printed, and nothing else
# happens; a refused argument opens no window either (a program that did
# would still be running when the time is up).
start_xvfb
usage="Usage: key-converter"
while IFS='|' read -r arguments status stdout_starts stderr_says; do
    out=$(mktemp)
    err=$(mktemp)
    got=0
    # shellcheck disable=SC2086
    timeout 5 "$KEY_CONVERTER" $arguments >"$out" 2>"$err" || got=$?
    [[ $got == "$status" ]] || fail "key-converter $arguments: status $got, expected $status ($(cat "$err"))"
    if [[ -n "$stdout_starts" ]]; then
        [[ "$(cat "$out")" == "$stdout_starts"* ]] || fail "key-converter $arguments printed: $(cat "$out")"
    else
        [[ ! -s "$out" ]] || fail "key-converter $arguments printed to standard output: $(cat "$out")"
    fi
    if [[ -n "$stderr_says" ]]; then
        grep -qF -- "$stderr_says" "$err" && grep -qF -- "Try 'key-converter --help'" "$err" ||
            fail "key-converter $arguments said: $(cat "$err")"
    else
        [[ ! -s "$err" ]] || fail "key-converter $arguments printed to standard error: $(cat "$err")"
    fi
    echo "ok - key-converter $arguments: status $got"
    rm -f "$out" "$err"
done <<TABLE
--help|0|$usage|
-h|0|$usage|
--version|0|key-converter $VERSION|
-v|0|key-converter $VERSION|
--bogus|1||unknown argument '--bogus'
-platform xcb|1||unknown argument '-platform'
--help --bogus|0|$usage|
TABLE
# The platform the user names is the one it runs on: offscreen, on a desktop
# with an X server, makes no X window.
QT_QPA_PLATFORM=offscreen "$KEY_CONVERTER" 2>/dev/null &
offscreen_pid=$!
sleep 2
x_windows=$(xdotool search --pid "$offscreen_pid" 2>/dev/null || true)
kill -0 "$offscreen_pid" 2>/dev/null || fail "QT_QPA_PLATFORM=offscreen: the program did not run"
kill "$offscreen_pid"
wait "$offscreen_pid" 2>/dev/null || true
[[ -z "$x_windows" ]] || fail "QT_QPA_PLATFORM=offscreen: the program made X windows ($x_windows)"
echo "ok - QT_QPA_PLATFORM=offscreen on an X desktop: no X window"
stop_xvfb
rm -rf "$XDG_RUNTIME_DIR"

# Qt's own start-up warnings still reach the user once the window opens: a
# setting Qt cannot read is worth hearing about. (Qt 6.4 and 6.8 both warn
# of this one while QApplication starts, when the messages are held.)
start_xvfb
QT_SCALE_FACTOR_ROUNDING_POLICY=bogus start_app
grep -qF 'Unknown scale factor rounding policy: bogus' "$APP_STDERR" ||
    fail "Qt's warning about its rounding policy was lost: $(cat "$APP_STDERR")"
echo "ok - Qt's start-up warning is printed and the window opens: $(head -n1 "$APP_STDERR")"
close_app
# And a message of Qt's long after the start reaches the terminal as well:
# the start's holding is over for good. (Qt logs each paint; a key repaints.)
QT_LOGGING_RULES="qt.widgets.painting=true" start_app
before=$(grep -c . "$APP_STDERR" || true)
xdotool windowfocus --sync "$WINDOW" key --delay 100 c
sleep 0.5
after=$(grep -c . "$APP_STDERR" || true)
((after > before)) || fail "Qt's messages after the start are lost: $before lines before a key, $after after"
echo "ok - Qt's messages after the start still reach the terminal ($((after - before)) lines for a key)"
close_app
stop_xvfb
rm -rf "$XDG_RUNTIME_DIR"

# Only a Latin font on offer: the program still runs, and says once which
# package brings the Chinese glyphs.
start_xvfb
fonts=$(mktemp -d)
cat >"$fonts/fonts.conf" <<CONF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>$fonts/cache</cachedir>
</fontconfig>
CONF
export FONTCONFIG_FILE="$fonts/fonts.conf"
start_app
press C 转成小调 转换
expect_display "a小调" "without a Chinese font the program still works"
[[ $(wc -l <"$APP_STDERR") == 1 ]] || fail "expected one warning line, got: $(cat "$APP_STDERR")"
grep -q 'fonts-wqy-microhei' "$APP_STDERR" || fail "warning names no package: $(cat "$APP_STDERR")"
echo "ok - no Chinese font: $(cat "$APP_STDERR")"
close_app
rm -rf "$fonts"
echo "startup end-to-end: all passed"
