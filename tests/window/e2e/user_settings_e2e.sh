#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
#
# The program under the font and palette a user set, through the platform
# themes that carry them to Qt: qt6ct (an 18 pt font, its darker palette) and
# Qt's GTK theme (GNOME's 11 pt, Adwaita dark). The window grows with the
# font and stays fixed at its place; the band behind the display takes the
# dark palette's field colour, and the display's text reads on it. Settings
# changed while it runs, through qt6ct, GTK's XSETTINGS and KDE's System
# Settings, end as a fresh start with them does.
# Usage: user_settings_e2e.sh KEY_CONVERTER X_CLOSE_WINDOW QT_VERSION
KEY_CONVERTER=$1
X_CLOSE_WINDOW=$2
QT_VERSION=$3
source "$(dirname "$0")/../../common/e2e/x_session.sh"
# Qt's GTK and KDE themes follow a change while the program runs from Qt 6.5.
themes_follow_changes=false
[[ "$(printf '%s\n' "$QT_VERSION" 6.5 | sort -V | head -n1)" == 6.5 ]] && themes_follow_changes=true
for tool in xwd xsettingsd; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
for theme in qt6ct qgtk3; do
    [[ -n "$(compgen -G "/usr/lib/*/qt6/plugins/platformthemes/lib$theme.so")" ]] ||
        fail "the $theme platform theme is not installed"
done

# "WIDTH HEIGHT" of the window's inner area, and the colour at x,y in it
# ("#rrggbb"), read from the X server as a screenshot would.
window_size() { xwininfo -id "$WINDOW" | awk '/^  Width/ { w = $2 } /^  Height/ { h = $2 } END { print w, h }'; }
pixel() {
    xwd -silent -id "$WINDOW" | /usr/bin/python3 -c '
import struct, sys
data = sys.stdin.buffer.read()
h = struct.unpack(">25I", data[:100])
header, bpp, line, ncolours = h[0], h[11], h[12], h[19]
x, y = int(sys.argv[1]), int(sys.argv[2])
at = header + 12 * ncolours + y * line + x * bpp // 8
print("#%06x" % (struct.unpack("<I", data[at:at + 4])[0] & 0xffffff))' "$1" "$2"
}

start_xvfb
export HOME="$XDG_RUNTIME_DIR/home" XDG_CONFIG_HOME="$XDG_RUNTIME_DIR/home/.config"
mkdir -p "$XDG_CONFIG_HOME/qt6ct" "$XDG_CONFIG_HOME/gtk-3.0"

# Runs the program under one theme. Usage: check THEME WHAT MIN_WIDTH BAND
# (BAND: the colour the band must be, or "dark" for any dark colour)
check() {
    local theme=$1 what=$2 min_width=$3 band=$4 size hints shown
    QT_QPA_PLATFORMTHEME=$theme start_app
    read -r width height < <(window_size)
    ((width >= min_width && height * 270 / 300 >= width - 2 && height * 270 / 300 <= width + 2)) ||
        fail "$what: the window is ${width}x$height, not the design grown for the font"
    hints=$(xprop -id "$WINDOW" WM_NORMAL_HINTS)
    [[ "$hints" == *"minimum size: $width by $height"* && "$hints" == *"maximum size: $width by $height"* ]] ||
        fail "$what: the window is not fixed at ${width}x$height: $hints"
    [[ "$(xwininfo -id "$WINDOW")" == *"Absolute upper-left X:  200"*"Absolute upper-left Y:  100"* ]] ||
        fail "$what: the window is not at +200+100"
    shown=$(pixel 3 $((height / 2)))
    if [[ "$band" == dark ]]; then
        local channel
        for channel in ${shown:1:2} ${shown:3:2} ${shown:5:2}; do
            ((16#$channel < 0x60)) || fail "$what: the band is $shown, a light slab in a dark theme"
        done
    else
        [[ "$shown" == "$band" ]] || fail "$what: the band is $shown, not $band"
    fi
    echo "ok - $what: ${width}x$height, fixed at +200+100, the band $shown"
    close_app "$what"
}

cat >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf" <<'CONF'
[Appearance]
custom_palette=true
color_scheme_path=/usr/share/qt6ct/colors/darker.conf
style=Fusion

[Fonts]
general="DejaVu Sans,18,-1,5,50,0,0,0,0,0"
CONF
darker_base=$(grep -oP '^active_colors=\K.*' /usr/share/qt6ct/colors/darker.conf | cut -d, -f10 | tr -d ' ' | sed 's/^#ff/#/')
check qt6ct "qt6ct at 18 pt with its darker palette" 500 "${darker_base,,}"

# A light palette whose fields are grey (qt6ct's airy): the band stays white.
sed -i 's|^color_scheme_path=.*|color_scheme_path=/usr/share/qt6ct/colors/airy.conf|; s|^general=.*|general="DejaVu Sans,9,-1,5,50,0,0,0,0,0"|' \
    "$XDG_CONFIG_HOME/qt6ct/qt6ct.conf"
airy_base=$(grep -oP '^active_colors=\K.*' /usr/share/qt6ct/colors/airy.conf | cut -d, -f10 | tr -d ' ')
[[ "${airy_base,,}" != "#ffffffff" ]] || fail "qt6ct's airy palette no longer has grey fields"
check qt6ct "qt6ct's airy palette, light with grey fields" 270 "#ffffff"

# Changed while the program runs, the window ends as a start with the new
# settings shows it, to the pixel. Usage: expect_live_change THEME RUNS WHAT
# OLD NEW, where OLD and NEW are the commands that put each setting in place.
display_at_window_size() {
    local width height
    read -r width height < <(window_size)
    DISPLAY_MIDDLE=($((width / 2)) $((height * 20 / 300)))
}
converted_picture() { # FILE
    display_at_window_size
    xdotool mousemove 1000 740 # off the window: no button hovered
    xdotool windowfocus --sync "$WINDOW" key --delay 100 c Down Return
    expect_display "a小调" "$1: C, Down, Return" >/dev/null
    xdotool mousemove 1000 740
    sleep 0.5
    xwd -silent -id "$WINDOW" >"$1"
}
# Whether the window has a fresh start's size (fresh_size) yet, and what it has.
resized() { [[ "$(window_size)" == "$fresh_size" ]]; }
size_now() { echo "it is $(window_size | tr ' ' x), a fresh start ${fresh_size/ /x}"; }
expect_live_change() {
    local theme=$1 runs=$2 what=$3 old=$4 new=$5 run
    $new
    QT_QPA_PLATFORMTHEME=$theme start_app
    converted_picture "$XDG_RUNTIME_DIR/fresh.xwd"
    fresh_size=$(window_size)
    close_app "$what, from the start"
    for ((run = 1; run <= runs; run++)); do
        $old
        QT_QPA_PLATFORMTHEME=$theme start_app
        converted_picture "$XDG_RUNTIME_DIR/before.xwd"
        $new
        wait_for --detail size_now "$what, run $run: the window did not take the new font" resized
        as_fresh() {
            xwd -silent -id "$WINDOW" >"$XDG_RUNTIME_DIR/changed.xwd" &&
                cmp -s "$XDG_RUNTIME_DIR/changed.xwd" "$XDG_RUNTIME_DIR/fresh.xwd"
        }
        band() { echo "the band is $(pixel 3 $(($(cut -d' ' -f2 <<<"$fresh_size") / 2)))"; }
        wait_for --detail band "$what, run $run: changed while running, the window differs from a fresh start with the new settings" as_fresh
        close_app "$what, run $run"
    done
    echo "ok - $what while it runs: the window ends as a fresh start shows it, in each of $runs runs"
}

# As a user applies qt6ct's dialog: it writes its file aside and renames it
# into place; the program's qt6ct applies it three seconds later. Debian 12's
# qt6ct hands every widget the whole new palette in the order of a hash,
# which differs from run to run, and the band lost its colour in about one
# run of four: six runs.
qt6ct_settings() { # PALETTE POINT_SIZE
    cat >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf.new" <<CONF
[Appearance]
custom_palette=true
color_scheme_path=/usr/share/qt6ct/colors/$1.conf
style=Fusion

[Fonts]
general="DejaVu Sans,$2,-1,5,50,0,0,0,0,0"
CONF
    mv "$XDG_CONFIG_HOME/qt6ct/qt6ct.conf.new" "$XDG_CONFIG_HOME/qt6ct/qt6ct.conf"
}
expect_live_change qt6ct 6 "qt6ct changed from 9 pt and its simple palette to 18 pt and its darker one" \
    "qt6ct_settings simple 9" "qt6ct_settings darker 18"

# At qt6ct's DejaVu Sans 11 pt the design grows to 335x372 (on Debian 12, 13
# and testing alike): the smallest size at which every caption fits the room
# the style leaves it inside its button's frame. Taking the whole button for
# that room gives 324x360, where the mode captions touch their frames.
qt6ct_settings simple 11
QT_QPA_PLATFORMTHEME=qt6ct start_app
[[ "$(window_size)" == "335 372" ]] ||
    fail "at DejaVu Sans 11 pt the window is $(window_size | tr ' ' x), not 335x372"
echo "ok - at DejaVu Sans 11 pt the window is 335x372"
close_app "DejaVu Sans 11 pt"

cat >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini" <<'CONF'
[Settings]
gtk-font-name=DejaVu Sans 11
CONF
GTK_THEME=Adwaita:dark check gtk3 "GNOME's 11 pt through the GTK theme, Adwaita dark" 300 dark

# GNOME's settings daemon announces a changed theme to GTK over XSETTINGS,
# as xsettingsd does here when told to reload. Qt's GTK theme hands the new
# palette over from Qt 6.5 on (Qt 6.4's reads GTK's settings at start only).
# A new font it reads only at the next change of theme, and tells no widget
# of it: the program hands it over itself.
xsettings() { # THEME POINT_SIZE
    printf 'Net/ThemeName "%s"\nGtk/FontName "DejaVu Sans %s"\n' "$1" "$2" >"$XDG_RUNTIME_DIR/xsettingsd.conf"
    if [[ -n "${XSETTINGSD_PID:-}" ]]; then
        loads() { grep -c '^xsettingsd: Loaded' "$XDG_RUNTIME_DIR/xsettingsd.log"; }
        local loaded
        loaded=$(loads)
        kill -HUP "$XSETTINGSD_PID"
        reloaded() { (($(loads) > loaded)); }
        wait_for --detail xsettingsd_log "xsettingsd did not reload its settings" reloaded
    fi
}
if $themes_follow_changes; then
    rm "$XDG_CONFIG_HOME/gtk-3.0/settings.ini"
    xsettings Adwaita 11
    xsettingsd -c "$XDG_RUNTIME_DIR/xsettingsd.conf" >"$XDG_RUNTIME_DIR/xsettingsd.log" 2>&1 &
    XSETTINGSD_PID=$!
    STARTED_PIDS+=("$XSETTINGSD_PID")
    # It catches its reload signal only once it serves the settings (until
    # then a SIGHUP ends it).
    serving() {
        local caught
        caught=$(awk '/^SigCgt:/ { print $2 }' "/proc/$XSETTINGSD_PID/status" 2>/dev/null) &&
            ((16#$caught & 1))
    }
    xsettingsd_log() { cat "$XDG_RUNTIME_DIR/xsettingsd.log"; }
    wait_for --detail xsettingsd_log "xsettingsd did not start serving the X settings" serving
    expect_live_change gtk3 2 "GTK's theme changed from Adwaita to Adwaita dark" \
        "xsettings Adwaita 11" "xsettings Adwaita-dark 11"
    # C is pressed and shown between the two changes, so that the program has
    # taken GTK's new font before the theme changes (one reload with both
    # lets Qt read the font before GTK has it, about three times in four).
    font_then_theme() {
        if [[ -z "$APP_PID" ]]; then
            xsettings Adwaita-dark 18
            return
        fi
        xsettings Adwaita 18
        xdotool windowfocus --sync "$WINDOW" key c
        expect_display C "GNOME's font changed to 18 pt" >/dev/null
        xsettings Adwaita-dark 18
        wait_for --detail size_now "the theme changed after the font: the window did not take the new font" resized
        display_at_window_size
        xdotool windowfocus --sync "$WINDOW" key --delay 100 Down Return
        expect_display "a小调" "Down, Return after the theme changed" >/dev/null
        xdotool mousemove 1000 740
    }
    expect_live_change gtk3 2 "GNOME's font changed from 11 to 18 pt, then its theme to Adwaita dark" \
        "xsettings Adwaita 11" font_then_theme
else
    echo "not run on Qt $QT_VERSION - its GTK theme reads GTK's settings at start only: no change while running to follow"
fi

# KDE's platform theme reads kdeglobals, and hears of a change from System
# Settings over D-Bus: its fonts page says refreshFonts, its colours page
# notifyChange(PaletteChanged). It hands both over as QApplication's own font
# and palette, in the order the user saved them: both orders.
kde_settings() { # light|dark POINT_SIZE [palette-first]
    {
        printf '[General]\nfont=DejaVu Sans,%s,-1,5,50,0,0,0,0,0\n' "$2"
        if [[ "$1" == dark ]]; then
            local group
            for group in Window:32,35,38 View:20,22,24 Button:41,44,48 Tooltip:41,44,48; do
                printf '\n[Colors:%s]\nBackgroundNormal=%s\nBackgroundAlternate=%s\nForegroundNormal=252,252,252\n' \
                    "${group%%:*}" "${group#*:}" "${group#*:}"
            done
            printf '\n[Colors:Selection]\nBackgroundNormal=61,174,233\nForegroundNormal=252,252,252\n'
        fi
    } >"$XDG_CONFIG_HOME/kdeglobals.new"
    mv "$XDG_CONFIG_HOME/kdeglobals.new" "$XDG_CONFIG_HOME/kdeglobals"
    local fonts=(gdbus emit --session --object-path /KDEPlatformTheme
        --signal org.kde.KDEPlatformTheme.refreshFonts)
    local colours=(gdbus emit --session --object-path /KGlobalSettings
        --signal org.kde.KGlobalSettings.notifyChange 0 0)
    if [[ "${3:-}" == palette-first ]]; then
        "${colours[@]}" && "${fonts[@]}"
    else
        "${fonts[@]}" && "${colours[@]}"
    fi >/dev/null || fail "the settings change was not announced on the session bus"
}
if $themes_follow_changes; then
    [[ -n "$(compgen -G "/usr/lib/*/qt6/plugins/platformthemes/KDEPlasmaPlatformTheme6.so")" ]] ||
        fail "KDE's platform theme (plasma-integration) is not installed"
    expect_live_change kde 1 "KDE's font saved, then its colours: 9 pt and Breeze to 18 pt and a dark scheme" \
        "kde_settings light 9" "kde_settings dark 18"
    expect_live_change kde 1 "KDE's colours saved, then its font: 9 pt and Breeze to 18 pt and a dark scheme" \
        "kde_settings light 9" "kde_settings dark 18 palette-first"
else
    echo "not run on Qt $QT_VERSION - KDE's platform theme here is Plasma 5's, for Qt 5 programs only"
fi
echo "user settings end-to-end: all passed"
