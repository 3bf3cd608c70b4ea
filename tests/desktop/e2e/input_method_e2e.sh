#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
#
# The program with a Chinese input method on, as most of its users type: a
# real fcitx5 with pinyin active (Chinese mode) from the start, and ibus with
# libpinyin, each on a private Xvfb with the session's own bus. From the
# moment the window opens, the keys C, Down, Return give a小调: the input
# method never composes into the read-only display nor swallows a note key.
# Usage: input_method_e2e.sh KEY_CONVERTER X_CLOSE_WINDOW
KEY_CONVERTER=$1
X_CLOSE_WINDOW=$2
common=$(dirname "$0")/../../common/e2e
source "$common/x_session.sh"
for tool in fcitx5 ibus-daemon ibus gdbus; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
[[ -n "$(compgen -G '/usr/lib/*/qt6/plugins/platforminputcontexts/libfcitx5platforminputcontextplugin.so')" ]] ||
    fail "fcitx5-frontend-qt6 is not installed"
[[ -d /usr/share/ibus/component && -e /usr/share/ibus/component/libpinyin.xml ]] ||
    fail "ibus-libpinyin is not installed"

IM_PID=""
CLEANUP_STEPS+=('[[ -n "$IM_PID" ]] && kill "$IM_PID" 2>/dev/null')


# C, Down, Return from the moment the window opens, then the display.
convert_by_keys() {
    local im=$1
    start_app
    xdotool windowfocus --sync "$WINDOW"
    # The input method takes the focus in, in Chinese mode.
    wait_for "$im: the input method is not in Chinese mode for the program" "$check_active"
    xdotool key --delay 300 c Down Return
    sleep 0.3
    expect_display "a小调" "$im: keys C, Down, Return"
    close_app "$im"
}

# The user's own settings, in a home of the test's. The session bus starts
# nothing by itself: asked for fcitx5 while ours is not up yet, it would
# start another, with the machine's settings, that outlives the test.
start_xvfb
kill "$BUS_PID"
cat >"$XDG_RUNTIME_DIR/bus.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
bus=$(dbus-daemon --config-file="$XDG_RUNTIME_DIR/bus.conf" --fork --nopidfile --print-address=1 --print-pid=1) ||
    fail "the session bus did not start"
DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
BUS_PID=$(sed -n 2p <<<"$bus")
export HOME="$XDG_RUNTIME_DIR/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
mkdir -p "$XDG_CONFIG_HOME/fcitx5"

# 1. fcitx5, pinyin active in every window from the start (its Chinese mode).
cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
PROFILE
cat >"$XDG_CONFIG_HOME/fcitx5/config" <<'CONFIG'
[Behavior]
ActiveByDefault=True
ShareInputState=All
CONFIG
fcitx5 --disable=wayland,waylandim,kimpanel,notificationitem,cloudpinyin \
    >"$XDG_RUNTIME_DIR/fcitx5.log" 2>&1 &
IM_PID=$!
fcitx() {
    gdbus call --session --dest org.fcitx.Fcitx5 --object-path /controller \
        --method "org.fcitx.Fcitx.Controller1.$1"
}
# It answers before it has loaded the profile: ready is pinyin chosen.
pinyin_chosen() { [[ "$(fcitx CurrentInputMethod)" == "('pinyin',)" ]]; }
fcitx5_said() { fcitx CurrentInputMethod 2>&1; tail -n 5 "$XDG_RUNTIME_DIR/fcitx5.log"; }
wait_for --within 30 --detail fcitx5_said "fcitx5 did not start with pinyin" pinyin_chosen
# Active (2) is Chinese mode, and the program is connected to fcitx5. (Whether
# its input context has the focus is the program's to say: Qt 6.8 focuses none
# on a field that takes no text.)
fcitx5_active() {
    [[ "$(fcitx State)" == "(2,)" ]] && [[ "$(fcitx DebugInfo)" == *"program:key-converter "* ]]
}
export QT_IM_MODULE=fcitx XMODIFIERS=@im=fcitx
check_active=fcitx5_active convert_by_keys "fcitx5 pinyin"
kill "$IM_PID"
wait "$IM_PID" 2>/dev/null || true
IM_PID=""

# 2. ibus with libpinyin, which starts in its Chinese mode.
ibus-daemon --panel=disable --xim >"$XDG_RUNTIME_DIR/ibus.log" 2>&1 &
IM_PID=$!
ibus_said() { tail -n 5 "$XDG_RUNTIME_DIR/ibus.log"; }
wait_for --within 30 --detail ibus_said "ibus did not start" ibus list-engine
ibus_active() { [[ "$(ibus engine 2>/dev/null)" == libpinyin ]]; }
# (ibus 1.5.27 reports a failure here even when it has switched.)
ibus engine libpinyin >/dev/null 2>&1 || true
wait_for "ibus did not take libpinyin" ibus_active
export QT_IM_MODULE=ibus XMODIFIERS=@im=ibus
check_active=ibus_active convert_by_keys "ibus libpinyin"
echo "input methods end-to-end: all passed"
