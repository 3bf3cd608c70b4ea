#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
#
# The Windows build as a Windows user meets it, under Wine on a private X
# display with a private WINEPREFIX (its fonts as any Windows has: a CJK font
# in windows\Fonts): the zip's program opens its window at +200+100, C, Down,
# Return shows a小调 (read back through the clipboard, which Wine hands to
# X), a second mode button brings the dialog titled 错误, P plays both keys
# through Wine's audio to a private PulseAudio null sink (recorded, eight
# sounds at their pitches), and closing ends it with status 0. Then the
# installer: /S installs, the Start menu entry and the uninstall entry are
# there, the installed program runs, and the silent uninstaller removes every
# file it installed. Last, at Windows' 150 % the window grows by half and
# still converts. Wine's exit status says little (it is 0 when it could not
# run a program at all): every check looks at the window or the files.
# Usage: wine_e2e.sh ZIP SETUP_EXE X_CLOSE_WINDOW
ZIP=$1
SETUP=$2
X_CLOSE_WINDOW=$3
here=$(dirname "$0")
common=$here/../common/e2e
source "$common/x_session.sh"
source "$common/sound_session.sh"
for tool in wine xdotool xclip unzip pulseaudio parec; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
[[ -f "$ZIP" && -f "$SETUP" ]] || fail "no Windows build: run scripts/windows.sh first"
cjk_font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
[[ -f "$cjk_font" ]] || fail "fonts-wqy-microhei is not installed"

c_then_a=(261.626:0.22 329.628:0.22 391.995:0.22 261.626+329.628+391.995:0.6
    220.000:0.22 261.626:0.22 329.628:0.22 220.000+261.626+329.628:0.6)

# Every check that passed, for the closing count.
CHECKS=0
ok() {
    echo "ok - $*"
    CHECKS=$((CHECKS + 1))
}

start_xvfb
export WINEPREFIX=$XDG_RUNTIME_DIR/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
CLEANUP_STEPS+=('wineserver -k 2>/dev/null || true')
timeout 180 wine wineboot --init >/dev/null 2>&1 || fail "wineboot did not make the prefix"
mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
cp "$cjk_font" "$WINEPREFIX/drive_c/windows/Fonts/"
start_sound_server pulseaudio

# Starts a Windows program and waits for its window; sets WINDOW and APP_PID.
start_windows_app() {
    APP_OUT=$XDG_RUNTIME_DIR/app.out
    wine "$1" >"$APP_OUT" 2>&1 &
    APP_PID=$!
    found() { WINDOW=$(xdotool search --name '^大小调转换器$' 2>/dev/null | head -1) && [[ -n $WINDOW ]]; }
    said() { echo "it said: $(cat "$APP_OUT")"; }
    wait_for --within 60 --detail said "no window titled 大小调转换器 under Wine" found
    sleep 1 # the first paint
}
# The window's place and size: "X Y WIDTH HEIGHT".
window_geometry() {
    xwininfo -id "$WINDOW" |
        awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
             /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }'
}
keys() { xdotool windowfocus --sync "$WINDOW" key --delay 150 "$@"; }
shown() {
    keys ctrl+a ctrl+c
    sleep 0.3
    xclip -selection clipboard -o 2>/dev/null
}
# Presses KEYS and expects the display to hold TEXT. Usage: expect_shown WHAT TEXT KEYS...
expect_shown() {
    local what=$1 text=$2 got
    shift 2
    keys "$@"
    got=$(shown)
    [[ "$got" == "$text" ]] || fail "$what: the display holds '$got', not '$text'"
    ok "$what: $text (through the clipboard)"
}
close_windows_app() {
    "$X_CLOSE_WINDOW" "$WINDOW"
    ended() { ! kill -0 "$APP_PID" 2>/dev/null; }
    wait_for --within 20 "$1: the program did not end once its window was closed" ended
    local status=0
    wait "$APP_PID" || status=$?
    ((status == 0)) || fail "$1: the program ended with status $status: $(cat "$APP_OUT")"
    ok "$1: closing the window ends it with status 0"
}

# 1. The zip's folder, unpacked anywhere, runs as it is.
unzip -q "$ZIP" -d "$XDG_RUNTIME_DIR/unpacked"
exe=$(find "$XDG_RUNTIME_DIR/unpacked" -name key-converter.exe | head -1)
start_windows_app "$exe"
read -r x y width height < <(window_geometry)
echo "the window: ${width}x${height} at +$x+$y"
# Placed at +200+100 as a Windows frame is: the client area below its
# caption. At least the design's 270x300, grown in proportion for the font.
((x == 200 && y >= 100 && y <= 140)) || fail "the window is at +$x+$y, not at +200+100 (and its caption)"
((width >= 270 && height >= 300)) || fail "the window is ${width}x${height}, smaller than 270x300"
awk -v w="$width" -v h="$height" 'BEGIN { r = w / h; exit !(r > 0.88 && r < 0.92) }' ||
    fail "the window is ${width}x${height}, not in the design's proportion 270:300"
ok "the window at +200+100 (client at +$x+$y), ${width}x${height}"
expect_shown "C, Down, Return" "a小调" c Down Return
keys Up Down
dialog() { xdotool search --name '^错误$' >/dev/null 2>&1; }
wait_for "a second mode key brought no dialog titled 错误" dialog
ok "a second mode key: the dialog titled 错误"
xdotool key Return
gone() { ! dialog; }
wait_for "Return did not close the dialog" gone
got=$(shown)
[[ "$got" == "a小调转成大调" ]] || fail "after the refusal the display holds '$got'"
ok "the refusal kept the display: $got"
keys c Down Return

# 2. P plays both keys through Wine's audio. Wine's path converts the
# samples, so it is heard as music; a busy machine can starve Wine's audio
# thread for a moment, so a listening that finds anything wrong is made
# again, up to three in all.
for try in 1 2 3; do
    start_recording "$XDG_RUNTIME_DIR/heard.raw"
    xdotool windowfocus --sync "$WINDOW"
    pressed=$(($(stat -c %s "$XDG_RUNTIME_DIR/heard.raw") / 2))
    xdotool key p
    sleep 5
    stop_recording
    analysis=$(/usr/bin/python3 "$here/../sound/e2e/analyze_sound.py" "$XDG_RUNTIME_DIR/heard.raw" \
        /dev/null music "$pressed" -1 0 "${c_then_a[@]}") && break
    cp "$XDG_RUNTIME_DIR/heard.raw" "${TMPDIR:-/tmp}/wine_e2e-sound-$try.raw"
    echo "- P under Wine, listening $try (kept: ${TMPDIR:-/tmp}/wine_e2e-sound-$try.raw): $(grep '^FAIL' <<<"$analysis" | tr '\n' ' ')"
    ((try < 3)) || fail "P under Wine: not C major then A minor in three listenings:
$analysis"
done
sed 's/^/P under Wine: /' <<<"$analysis"
ok "P under Wine plays C major, then A minor"
close_windows_app "the zip's program"

# 3. The installer, silent.
timeout 120 wine "$SETUP" /S >/dev/null 2>&1 || true
installed="$WINEPREFIX/drive_c/Program Files/key-converter"
[[ -x "$installed/key-converter.exe" ]] || fail "setup.exe /S installed no key-converter.exe"
staged=$(cd "$(dirname "$exe")" && find . -type f | LC_ALL=C sort)
there=$(cd "$installed" && find . -type f ! -name uninstall.exe | LC_ALL=C sort)
[[ "$staged" == "$there" ]] || fail "the installed files are not the zip's: $(diff <(echo "$staged") <(echo "$there"))"
ok "setup.exe /S installed the $(wc -l <<<"$there") files of the zip, and the uninstaller"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/大小调转换器.lnk"
[[ -f "$menu" ]] || fail "no Start menu entry 大小调转换器"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\key-converter'
# (reg prints in the prefix's code page: the version is what reads the same.)
wine reg query "$key" /v DisplayVersion 2>/dev/null | grep -q 'DisplayVersion.*[0-9]\.[0-9]' ||
    fail "no uninstall entry in the registry: $(wine reg query "$key" 2>&1 | head -5)"
ok "the Start menu entry and the uninstall entry are there"
start_windows_app "C:\\Program Files\\key-converter\\key-converter.exe"
expect_shown "the installed program: G, Down, Return" "e小调" g Down Return
close_windows_app "the installed program"
# The uninstaller starts itself again from a temporary folder and returns at once.
wine "$installed/uninstall.exe" /S >/dev/null 2>&1 || true
removed() { [[ ! -e "$installed" && ! -e "$menu" ]] && ! wine reg query "$key" >/dev/null 2>&1; }
wait_for --within 60 "the uninstaller left: $(find "$installed" 2>/dev/null | head -5)" removed
ok "uninstall.exe /S removed every file, the Start menu entry and the uninstall entry"

# 4. At Windows' 150 % (144 dpi, which Wine takes as it starts), the window
# and everything in it grow by half, and the keys still work.
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1 ||
    fail "cannot set Wine's dpi to 144"
wineserver -w
start_windows_app "$exe"
read -r _ _ large_width large_height < <(window_geometry)
((large_width * 2 >= width * 3 - 4 && large_width * 2 <= width * 3 + 4 &&
    large_height * 2 >= height * 3 - 4 && large_height * 2 <= height * 3 + 4)) ||
    fail "at 150 % the window is ${large_width}x$large_height, not half again its ${width}x$height at 100 %"
ok "at 150 %: ${large_width}x$large_height, half again its ${width}x$height"
expect_shown "at 150 %: A, Up, Return" "C大调" a Up Return
close_windows_app "at 150 %"
echo "wine end-to-end: all passed"
echo "wine: $CHECKS passed, 0 failed"
