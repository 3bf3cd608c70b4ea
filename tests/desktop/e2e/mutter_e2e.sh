#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
#
# The program in GNOME's compositor: mutter, headless, with its own session
# bus and accessibility bus, as GNOME runs it. Natively on Wayland: the app
# id, the 270x300 window in Qt's own title bar, converting through the
# accessibility tree, the refusal dialog a child of the window, and mutter's
# Alt+F4 ending it with status 0. Through XWayland, which mutter starts beside
# it: the window at +200+100 below mutter's title bar, neither maximize nor
# full screen offered, and the close request ending it with status 0.
# Usage: mutter_e2e.sh KEY_CONVERTER X_CLOSE_WINDOW APP_ID
KEY_CONVERTER=$1
X_CLOSE_WINDOW=$2
APP_ID=$3
common=$(dirname "$0")/../../common/e2e
source "$common/x_session.sh"
source "$common/a11y_session.sh"
source "$common/wayland_log.sh"
for tool in mutter Xwayland xprop xwininfo; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
/usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null || fail "python3-gi is not installed"
start_compositor_session
socket=key-converter-mutter
mutter --headless --wayland --virtual-monitor 1024x768 --wayland-display "$socket" \
    >"$XDG_RUNTIME_DIR/mutter.log" 2>&1 &
STARTED_PIDS+=("$!")

mutter_ready() { [[ -S "$XDG_RUNTIME_DIR/$socket" ]] && grep -q "X11 display" "$XDG_RUNTIME_DIR/mutter.log"; }
mutter_log() { tail -n 5 "$XDG_RUNTIME_DIR/mutter.log"; }
wait_for --within 30 --detail mutter_log "mutter did not start" mutter_ready

# 1. Native Wayland.
protocol="$XDG_RUNTIME_DIR/wayland.log"
WAYLAND_DISPLAY=$socket WAYLAND_DEBUG=client "$KEY_CONVERTER" 2>"$protocol" &
APP_PID=$!
said() { grep -v '^\[' "$protocol"; }
# Whether the program has told mutter of a window titled $1.
has_window() { wl_toplevel_titled "$protocol" "$1"; }
wait_for --within 60 --detail said "no window appeared in mutter" has_window 大小调转换器
grep -qF "set_app_id(\"$APP_ID\")" "$protocol" || fail "mutter was not told the application id"
surface=$(wl_surface_titled "$protocol" 大小调转换器) || fail "the window's surface is not in the protocol log"
# Qt draws the title bar here: 3 pixels of frame each side and below, 30 above.
# (The title comes before the first geometry.)
geometry() { wl_geometries "$protocol" "$surface" | tail -n1; }
framed() { [[ "$(geometry)" == "276 333" ]]; }
wait_for --detail geometry "the window's geometry is not 270x300 in Qt's frame" framed
echo "ok - native Wayland in mutter: app id $APP_ID, 270x300 in Qt's frame"

read_program --press "音名 E" 转成小调 转换 >/dev/null
expect_read "display c小调" "E, 转成小调, 转换 through the accessibility tree"
read_program --press 转成大调 转成大调 >/dev/null
wait_for --detail read_program "the refusal brought no dialog" has_window 错误
window=$(wl_toplevel_titled "$protocol" 大小调转换器)
dialog=$(wl_toplevel_titled "$protocol" 错误) || fail "the dialog's toplevel is not in the protocol log"
wl_is_child_of "$protocol" "$dialog" "$window" || fail "the dialog is not a child of the window"
echo "ok - the refusal dialog is a child of the window"
read_program --press 确定 >/dev/null
expect_read "display c小调转成大调" "the refused press kept the text"

/usr/bin/python3 "$common/mutter_keys.py" Alt_L+F4
expect_end "mutter's Alt+F4"
echo "ok - mutter's Alt+F4 ends the program with status 0"

# 2. Through XWayland, which the program chooses where both are offered.
DISPLAY=$(grep -oP 'Using public X11 display \K:[0-9]+' "$XDG_RUNTIME_DIR/mutter.log")
XAUTHORITY=$(compgen -G "$XDG_RUNTIME_DIR/.mutter-Xwaylandauth.*" | head -n1) ||
    fail "mutter wrote no X authority file"
export DISPLAY XAUTHORITY
WAYLAND_DISPLAY=$socket start_app
read -r x y < <(xwininfo -id "$WINDOW" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }')
frame=$(xprop -id "$WINDOW" _NET_FRAME_EXTENTS | grep -oP '= \K.*' || true)
read -r _ _ frame_top _ <<<"${frame//,/ }"
[[ "$x" == 200 && "$y" == $((100 + ${frame_top:-0})) ]] ||
    fail "through XWayland the window is at +$x+$y (frame $frame), not +200+100 below the title bar"
echo "ok - through XWayland at +200+100 below mutter's ${frame_top:-0}-pixel title bar"
actions=$(xprop -id "$WINDOW" _NET_WM_ALLOWED_ACTIONS)
[[ "$actions" == *_NET_WM_ACTION_CLOSE* ]] || fail "mutter offers no close: $actions"
for offered in MAXIMIZE_HORZ MAXIMIZE_VERT FULLSCREEN RESIZE; do
    [[ "$actions" != *"_NET_WM_ACTION_$offered"* ]] || fail "mutter offers $offered: $actions"
done
echo "ok - mutter offers neither maximize, full screen nor resize"
close_app "the close request"
echo "ok - the close request through XWayland ends the program with status 0"
echo "mutter end-to-end: all passed"
