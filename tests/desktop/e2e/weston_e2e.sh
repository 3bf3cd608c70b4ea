#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
#
# The program on Wayland: a real compositor (weston, drawn into a private
# Xvfb by its x11 backend, so that xdotool's pointer and keys reach it) with
# Qt's own title bars. The platform chosen when X11 and Wayland are both
# offered; native Wayland when only Wayland is; the application id the
# compositor receives; converting, the refusal dialog, the maximize control of
# the window and of the dialog, the minimize control, and the close control.
# Usage: weston_e2e.sh KEY_CONVERTER X_CLOSE_WINDOW X_FIND_ICONS APP_ID
KEY_CONVERTER=$1
X_CLOSE_WINDOW=$2
X_FIND_ICONS=$3
APP_ID=$4
here=$(dirname "$0")
common=$here/../../common/e2e
source "$common/x_session.sh"
source "$common/a11y_session.sh"
source "$common/wayland_log.sh"
command -v weston >/dev/null || fail "weston is not installed"
need_qt_wayland

need_pyatspi
start_xvfb
start_a11y_bus
config=$(mktemp)
cat >"$config" <<INI
[core]
idle-time=0
[shell]
background-color=0xff604020
panel-position=none
animation=none
startup-animation=none
INI
weston --backend=x11-backend.so --socket=key-converter-test --width=800 --height=600 \
    --use-pixman --config="$config" >"$XDG_RUNTIME_DIR/weston.log" 2>&1 &
STARTED_PIDS+=("$!")
CLEANUP_STEPS+=('rm -f "$config"')
weston_up() { [[ -S "$XDG_RUNTIME_DIR/key-converter-test" ]]; }
weston_log() { cat "$XDG_RUNTIME_DIR/weston.log"; }
wait_for --within 30 --detail weston_log "weston did not start" weston_up
has_output() {
    OUTPUT=$(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) "Weston Compositor.*/\1/p')
    [[ -n "$OUTPUT" ]]
}
wait_for "weston's output window did not appear" has_output
# Weston follows the pointer only once it has entered its window: one that
# sits inside as the window maps (Xvfb's starts at the screen's centre) is
# never seen. Walk it out and back in.
xdotool mousemove 1000 700 sleep 0.1 mousemove 400 300
sleep 0.5 # the shell draws its background

# 1. Both offered, no choice made: X11, where the window has its place.
WAYLAND_DISPLAY=key-converter-test start_app
[[ "$(xwininfo -id "$WINDOW")" == *"Absolute upper-left X:  200"* ]] || fail "not on X11 at +200+100"
echo "ok - with DISPLAY and WAYLAND_DISPLAY both set, it runs on X11 at +200+100"
close_app "X11 run"

# 2. Only Wayland offered: native Wayland, into the compositor.
icons() { "$X_FIND_ICONS" "$OUTPUT"; }
# A title bar's icon sits 9,5 into its frame; the frame's inner area starts 3,30 in.
protocol="$XDG_RUNTIME_DIR/wayland.log"
env -u DISPLAY WAYLAND_DISPLAY=key-converter-test WAYLAND_DEBUG=client \
    "$KEY_CONVERTER" 2>"$protocol" &
APP_PID=$!
said() { grep -v '^\[' "$protocol"; }
shown_or_ended() { [[ -n "$(icons)" ]] || ! kill -0 "$APP_PID" 2>/dev/null; }
wait_for --within 60 "no window appeared in the compositor" shown_or_ended
kill -0 "$APP_PID" 2>/dev/null || fail "exited at start on Wayland: $(said)"
read -r icon_x icon_y _ < <(icons)
frame_x=$((icon_x - 9))
frame_y=$((icon_y - 5))
[[ -z "$(xdotool search --pid "$APP_PID" 2>/dev/null || true)" ]] || fail "it made X11 windows"
grep -qF "set_app_id(\"$APP_ID\")" "$protocol" || fail "the compositor was not told the application id"
echo "ok - native Wayland, app id $APP_ID, window frame at +$frame_x+$frame_y"
ORIGIN_X=$((frame_x + 3))
ORIGIN_Y=$((frame_y + 30))
sleep 0.3
press E 转成小调 转换
expect_read "display c小调" "E, 转成小调, 转换 by pointer on Wayland"

# 3. The refusal dialog, and its maximize control.
press 转成大调 转成大调
dialog_shown() {
    dialog_icon=$(icons | grep -v "^$icon_x $icon_y " | head -n1)
    [[ -n "$dialog_icon" ]]
}
wait_for "no dialog appeared in the compositor" dialog_shown
expect_read "window 错误" "the refusal shows the dialog"
# The dialog's frame size, as the program told the compositor.
surface=$(wl_surface_titled "$protocol" 错误) || fail "the dialog's surface is not in the protocol log"
read -r dialog_w dialog_h < <(wl_geometries "$protocol" "$surface" | tail -n1)
[[ -n "${dialog_w:-}" ]] || fail "the dialog set no window geometry"
# Qt's title bar centres the title over the frame and cuts it off 74 pixels
# from the frame's right edge, at its minimize button: the title "错误" (about
# 28 pixels) shows whole on a frame 182 pixels wide or more.
((dialog_w >= 182)) || fail "the dialog's title bar is too narrow for its title: ${dialog_w}x$dialog_h"
echo "ok - the dialog's title shows whole in Qt's title bar (${dialog_w}x$dialog_h)"
read -r dx dy _ <<<"$dialog_icon"
# Title-bar buttons from the right: close 18, maximize 40, minimize 63 px in.
xdotool mousemove $((dx - 9 + dialog_w - 40)) $((dy - 5 + 15)) click 1
sleep 1
kill -0 "$APP_PID" 2>/dev/null || fail "maximizing the dialog ended the program: $(grep -v '^\[' "$protocol")"
expect_read "window 错误" "the dialog survives its maximize control (${dialog_w}x$dialog_h)"
xdotool key Return
sleep 0.5
got=$(read_program)
! grep -qx "window 错误" <<<"$got" || fail "Return did not close the dialog: $got"
expect_read "display c小调转成大调" "the refused press kept the text"

# 4. The window's own maximize control: it survives, keeps its text, takes keys.
xdotool mousemove $((frame_x + 276 - 40)) $((frame_y + 15)) click 1
sleep 1
kill -0 "$APP_PID" 2>/dev/null || fail "maximizing the window ended the program: $(grep -v '^\[' "$protocol")"
expect_read "display c小调转成大调" "the maximized window keeps its text"
xdotool key --delay 150 a Up Return
sleep 0.5
expect_read "display C大调" "the maximized window takes keys"
# A refusal while maximized: the dialog comes, and the window keeps its size.
xdotool key --delay 150 Up Down
sleep 1
kill -0 "$APP_PID" 2>/dev/null || fail "a refusal in the maximized window ended the program: $(grep -v '^\[' "$protocol")"
expect_read "window 错误" "a refusal in the maximized window shows the dialog"
xdotool key Return
sleep 0.5
expect_read "display C大调转成大调" "the refusal in the maximized window kept the text"

# 5. Restored, it is its fixed size again, and maximizes again unharmed.
xdotool mousemove $((800 - 40)) 15 click 1
sleep 1
kill -0 "$APP_PID" 2>/dev/null || fail "restoring the window ended the program: $(grep -v '^\[' "$protocol")"
grep -F "set_window_geometry(0, 0, 276, 333)" <(tail -n 400 "$protocol") >/dev/null ||
    fail "the restored window is not its fixed size again"
# Minimized by its own title bar's control (Qt sets that state itself: the
# compositor tells nothing back) and brought back by weston's window
# switcher: its size bounds are never lifted, and it comes back fixed.
since=$(wc -l <"$protocol")
xdotool mousemove $((frame_x + 276 - 63)) $((frame_y + 15)) click 1
minimized() { tail -n +$((since + 1)) "$protocol" | grep -q 'set_minimized()' && [[ -z "$(icons)" ]]; }
wait_for "the minimize control did not minimize the window" minimized
xdotool windowfocus --sync "$OUTPUT" key super+Tab
back() { [[ -n "$(icons)" ]]; }
wait_for "weston's switcher did not bring the minimized window back" back
sleep 0.5
bounds=$(tail -n +$((since + 1)) "$protocol" | grep -oE 'set_m(in|ax)_size\([0-9]+, [0-9]+\)' || true)
[[ -z "$bounds" ]] || fail "minimized and back, the window's size bounds changed: $(tr '\n' ' ' <<<"$bounds")"
last_min=$(grep -oE 'set_min_size\([0-9]+, [0-9]+\)' "$protocol" | tail -n1)
last_max=$(grep -oE 'set_max_size\([0-9]+, [0-9]+\)' "$protocol" | tail -n1)
[[ "${last_min#set_min_size}" == "${last_max#set_max_size}" && "$last_min" != *"(0, 0)" ]] ||
    fail "minimized and back, the window is not fixed: $last_min, $last_max"
echo "ok - minimized and back, the window keeps its fixed size ${last_min#set_min_size}"
xdotool mousemove $((frame_x + 276 - 40)) $((frame_y + 15)) click 1
sleep 1
kill -0 "$APP_PID" 2>/dev/null || fail "maximizing again ended the program: $(grep -v '^\[' "$protocol")"
expect_read "display C大调转成大调" "restored and maximized again, the text is kept"

# 6. Its close control (maximized, the title bar spans the output) ends it with 0.
xdotool mousemove $((800 - 18)) 15 click 1
wait_app
[[ "$APP_STATUS" == 0 ]] || fail "the close control ended the program with status $APP_STATUS"
echo "ok - the close control ends the program with status 0"

# 7. Closes in a row by the close control, each ending the program within
# five seconds of its window going, with status 0. They guard against Qt
# 6.4's Wayland teardown waiting forever (see session_end.cpp), which struck
# about one close in twenty, and only without a session bus: so these run
# without one (the close above had one). At one in twenty, 30 closes catch it
# with a chance of 79 % (1 - 0.95^30); with sway's 40, 97 % in each build.
close_log() { cat "$XDG_RUNTIME_DIR/close.log"; }
has_icon() { read -r icon_x icon_y _ < <(icons); }
no_icon() { ! has_icon; }
tries=${KEYCONV_CLOSE_TRIES:-30}
for ((try = 1; try <= tries; try++)); do
    env -u DISPLAY -u DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY=key-converter-test "$KEY_CONVERTER" \
        2>"$XDG_RUNTIME_DIR/close.log" &
    APP_PID=$!
    wait_for --within 60 --detail close_log "close $try: no window appeared" has_icon
    # (Clicked again while it stays: a click before the frame takes input is lost.)
    deadline=$(deadline_in 30)
    until xdotool mousemove $((icon_x - 9 + 276 - 18)) $((icon_y - 5 + 15)) click 1 &&
        succeeds_within 3 no_icon; do
        before "$deadline" || fail "close $try: the close control did not take the window away: $(close_log)"
    done
    expect_end "close $try of $tries" "$XDG_RUNTIME_DIR/close.log"
done
echo "ok - $tries closes in a row each end the program within five seconds with status 0"
echo "weston end-to-end: all passed"
