#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
#
# The program in sway (headless, native Wayland), driven through swaymsg as a
# sway user drives it: the window arrives with the program's app id at its
# fixed 270x300; made full screen it takes the whole output; back from full
# screen and asked for 600x500 it is exactly 270x300 again; sway's kill closes
# it with status 0. sway refuses to run as root, so as root the test runs sway
# and the program as an unprivileged user with a runtime directory of its own.
# Usage: sway_e2e.sh KEY_CONVERTER APP_ID
KEY_CONVERTER=$1
APP_ID=$2
common=$(dirname "$0")/../../common/e2e
source "$common/x_session.sh"
source "$common/wayland_log.sh"
for tool in sway swaymsg setpriv jq; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
need_qt_wayland

as_user=()
user=$(id -u)
if [[ $user == 0 ]]; then
    user=65534 # nobody
    as_user=(setpriv --reuid="$user" --regid="$user" --clear-groups)
fi
runtime=$(mktemp -d)
chown "$user" "$runtime"
chmod 0700 "$runtime"
CLEANUP_STEPS+=('rm -rf "$runtime"')
cat >"$runtime/config" <<CONFIG
xwayland disable
output HEADLESS-1 resolution 1024x768
CONFIG
session=(env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$runtime" XDG_RUNTIME_DIR="$runtime")
# The sanitizers' settings of the test suite, where it runs with them, and
# what the user runs and reads, in a place of that user's own.
install -m 0755 -o "$user" "$KEY_CONVERTER" "$runtime/key-converter"
KEY_CONVERTER="$runtime/key-converter"
if [[ "${LSAN_OPTIONS:-}" =~ suppressions=([^:]*) ]]; then
    install -m 0644 -o "$user" "${BASH_REMATCH[1]}" "$runtime/lsan.supp"
    LSAN_OPTIONS=${LSAN_OPTIONS/"${BASH_REMATCH[0]}"/suppressions=$runtime/lsan.supp}
fi
for setting in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    [[ -n "${!setting:-}" ]] && session+=("$setting=${!setting}")
done
# The user's session bus, as a desktop session has.
start_session_bus "${as_user[@]}" "${session[@]}"
bare_session=("${session[@]}")
session+=(DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS")
"${as_user[@]}" "${session[@]}" WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
    sway --config "$runtime/config" >"$runtime/sway.log" 2>&1 &
STARTED_PIDS+=("$!")

sway_ready() { compgen -G "$runtime/sway-ipc.*.sock" >/dev/null && [[ -S "$runtime/wayland-1" ]]; }
sway_log() { cat "$runtime/sway.log"; }
wait_for --detail sway_log "sway did not start" sway_ready
swaysock=$(compgen -G "$runtime/sway-ipc.*.sock")
sway_msg() { "${as_user[@]}" "${session[@]}" SWAYSOCK="$swaysock" swaymsg "$@"; }

protocol="$runtime/wayland.log"
"${as_user[@]}" "${session[@]}" WAYLAND_DISPLAY=wayland-1 WAYLAND_DEBUG=client \
    "$KEY_CONVERTER" 2>"$protocol" &
APP_PID=$!
said() { grep -v '^\[' "$protocol"; }

# The program's windows in sway's tree: "APP_ID|TITLE|WIDTH HEIGHT" a line,
# the size being the window's own geometry.
windows() {
    sway_msg -r -t get_tree |
        jq -r '.. | objects | select(.pid != null and .app_id != null)
               | "\(.app_id)|\(.name)|\(.geometry.width) \(.geometry.height)"'
}
# Whether the running program (APP_PID) has a window in sway.
has_window() {
    sway_msg -r -t get_tree | jq -e --argjson pid "$APP_PID" 'any(.. | objects; .pid == $pid)'
}
no_window() { ! has_window; }
alive() { kill -0 "$APP_PID" 2>/dev/null || fail "$1: the program ended: $(said)"; }
wait_for --within 60 --detail said "no window appeared in sway" has_window
[[ "$(windows)" == "$APP_ID|大小调转换器|270 300" ]] || fail "the window in sway: $(windows)"
echo "ok - native Wayland in sway: app id $APP_ID, 270x300"

# The main window's surface, and what it last told sway.
surface=$(wl_surface_titled "$protocol" 大小调转换器) || fail "the window's surface is not in the protocol log"
last_geometry() { wl_geometries "$protocol" "$surface" | tail -n1; }
bounds() { wl_size_bounds "$protocol" "$surface" | tail -n2 | sort | tr '\n' ' '; }
# The last sizes sway asked for, and whether they were answered, so that a
# window that stays at another size tells which side did not move.
configured() { grep -oE 'xdg_(toplevel[#@][0-9]+\.configure\([0-9]+, [0-9]+|surface[#@][0-9]+\.ack_configure\([0-9]+)' "$protocol" | tail -n 4 | sed 's/$/)/' | tr '\n' ' '; }
told() { echo "it set $(last_geometry), bounds $(bounds) (sway: $(windows)); last configures: $(configured)"; }
output=$(sway_msg -r -t get_outputs | jq -r '.[0].rect | "\(.width) \(.height)"')

# Full screen: the window takes the whole output.
select="[app_id=\"$APP_ID\"]"
sway_msg "$select fullscreen enable" >/dev/null
full_screen() { [[ "$(last_geometry)" == "$output" ]]; }
wait_for --detail told "full screen, the window did not take the output ($output)" full_screen
alive "full screen"
echo "ok - full screen, the window takes the output: $output"

# Back from full screen, it is fixed at its own size again.
sway_msg "$select fullscreen disable" >/dev/null
fixed_again() { [[ "$(last_geometry)" == "270 300" && "$(bounds)" == "max 270 300 min 270 300 " ]]; }
wait_for --detail told "back from full screen, the window is not fixed at 270x300" fixed_again
alive "back from full screen"
echo "ok - back from full screen: 270x300, bounds $(bounds)"

# Asked for another size, it keeps its own.
sway_msg "$select resize set 600 500" >/dev/null
# The program answers sway's configure for the new size with its geometry.
answered() {
    sed -n '/xdg_toplevel[@#][0-9]*\.configure(\(596, 473\|600, 500\)/,$p' "$protocol" |
        grep -q "xdg_surface[@#]$surface\.set_window_geometry"
}
wait_for "the program did not answer the resize request" answered
alive "the resize request"
# Qt 6.8 takes the configured size first and its own back once the state is
# reported: the last word is 270x300.
kept_size() { [[ "$(last_geometry)" == "270 300" && "$(windows)" == "$APP_ID|大小调转换器|270 300" ]]; }
wait_for --detail told "after a 600x500 resize request the window is not 270x300" kept_size
echo "ok - a 600x500 resize request leaves it at 270x300"

# sway's kill asks the window to close, as its close binding does: the window
# goes, then the program ends. Usage: kill_and_expect_end WHAT LOG
kill_and_expect_end() {
    sway_msg "[pid=$APP_PID] kill" >/dev/null
    wait_for --within 30 "$1: sway did not take the window away" no_window
    expect_end "$1" "$2"
}
kill_and_expect_end "sway's kill" "$protocol"
echo "ok - sway's kill ends the program with status 0"

# Closes in a row, each ending the program within five seconds with status 0.
# They guard against Qt 6.4's Wayland teardown waiting forever (see
# session_end.cpp), which struck about one close in twenty, and only without
# a session bus: so these run without one (the close above had one). At one
# in twenty, 40 closes catch it with a chance of 87 % (1 - 0.95^40); with
# weston's 30 closes, 97 % in each build of the suite.
close_log() { cat "$runtime/close.log"; }
tries=${KEYCONV_CLOSE_TRIES:-40}
for ((try = 1; try <= tries; try++)); do
    "${as_user[@]}" "${bare_session[@]}" WAYLAND_DISPLAY=wayland-1 "$KEY_CONVERTER" \
        2>"$runtime/close.log" &
    APP_PID=$!
    wait_for --within 60 --detail close_log "close $try: no window appeared" has_window
    kill_and_expect_end "close $try of $tries" "$runtime/close.log"
done
echo "ok - $tries closes in a row each end the program within five seconds with status 0"
echo "sway end-to-end: all passed"
