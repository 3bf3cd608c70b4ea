#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
#
# The program heard as a student hears it, through a real sound server on a
# private runtime directory: PulseAudio, and PipeWire with WirePlumber and its
# PulseAudio service, each playing into a null sink whose monitor parec
# records and numpy measures. C, Down, Return, then P: C major, then A minor,
# each triad rising and then together, every pitch and length right, no
# click or dropout; on PipeWire the first sound within 250 ms of the key
# (on a quiet machine: as much longer as the machine is slower now).
# Then what a desktop's sound can do wrong: no server, a server with nowhere
# to play, one killed while playing, one stopped for five seconds. In each,
# the window converts at once, one line below the keypad (and to a screen
# reader) says why nothing is heard, and the program ends with status 0.
# Usage: sound_e2e.sh KEY_CONVERTER X_CLOSE_WINDOW APP_ID
KEY_CONVERTER=$1
X_CLOSE_WINDOW=$2
APP_ID=$3
here=$(dirname "$0")
common=$here/../../common/e2e
source "$common/x_session.sh"
source "$common/a11y_session.sh"
source "$common/sound_session.sh"
for tool in pulseaudio pipewire wireplumber pipewire-pulse pactl parec xdotool; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
done
/usr/bin/python3 -c 'import numpy' 2>/dev/null || fail "python3-numpy is not installed"
need_pyatspi

# C major, then A minor: each triad rising, then together.
c_then_a=(261.626:0.22 329.628:0.22 391.995:0.22 261.626+329.628+391.995:0.6
    220.000:0.22 261.626:0.22 329.628:0.22 220.000+261.626+329.628:0.6)

# One session a case: X with its buses, the program showing a小调.
open_session() {
    start_xvfb
    start_a11y_bus
}
start_converted() {
    start_app
    keys c Down Return
    expect_display "a小调" "$1: C, Down, Return"
}
keys() { xdotool windowfocus --sync "$WINDOW" key --delay 100 "$@"; }
close_session() {
    close_app "$1"
    stop_sound_server
    cleanup
    STARTED_PIDS=()
}

# How many times its own CPU time a fixed piece of work takes here now: 1 on
# a quiet machine, about 3 with two busy processes a core beside it.
slowdown() {
    local TIMEFORMAT='%R %U %S' times
    times=$({ time awk 'BEGIN { for (i = 0; i < 3000000; i++) s += i }'; } 2>&1)
    awk '{ cpu = $2 + $3; print (cpu > 0.01 ? $1 / cpu : 1) }' <<<"$times"
}

# Records what P (pressed once, or again 1.2 s in) plays, and measures it.
# A machine that stops everything for a moment (another tenant's work, say)
# makes PipeWire put a few milliseconds of silence into its sink, a dropout or
# a click, whatever client plays (paplay and pw-cat alike); PulseAudio rides
# such a stall out. So a listening that finds anything wrong is made again, up
# to three in all, and what each found is shown: a fault of the program's is
# there every time. Usage: hear WHAT once|again
hear() {
    local what=$1 how=$2 try analysis pressed
    for try in 1 2 3; do
        start_recording "$XDG_RUNTIME_DIR/heard.raw"
        if [[ $how == again ]]; then
            keys p
            sleep 1.2
        fi
        # Where the recording stands as the key goes down.
        pressed=$(($(stat -c %s "$XDG_RUNTIME_DIR/heard.raw") / 2))
        keys p
        sleep 4
        stop_recording
        [[ $how == again ]] && pressed="again:$pressed"
        if analysis=$(/usr/bin/python3 "$here/analyze_sound.py" "$XDG_RUNTIME_DIR/heard.raw" \
            "$pressed" "${c_then_a[@]}"); then
            HEARD=$analysis
            return 0
        fi
        echo "- $what, listening $try found: $(grep '^FAIL' <<<"$analysis" | tr '\n' ' ')"
    done
    fail "$what: what was heard is not C major then A minor, clean, three times:
$analysis"
}

# 1. Heard through each server.
for server in pulseaudio pipewire; do
    open_session
    start_sound_server "$server"
    start_converted "$server"
    # Start-up does not pay for sound: the client library comes with the first play.
    ! grep -q libpulse "/proc/$APP_PID/maps" || fail "$server: libpulse is loaded before anything was played"
    before=$(slowdown)
    hear "$server" once
    after=$(slowdown)
    grep -q libpulse-simple "/proc/$APP_PID/maps" || fail "$server: libpulse-simple is not loaded after a play"
    echo "ok - $server: the sound library was loaded by the first play, not before"
    sed "s/^/$server: /" <<<"$HEARD" | grep -v FIRST_SOUND
    delay=$(grep -oP 'FIRST_SOUND_DELAY=\K.*' <<<"$HEARD")
    if [[ $server == pipewire ]]; then
        # 250 ms on a quiet machine; a busy one delays the program, the server
        # and the recorder alike.
        within=$(awk -v a="$before" -v b="$after" 'BEGIN { s = a > b ? a : b; printf "%.3f", 0.25 * (s > 1 ? s : 1) }')
        awk -v d="$delay" -v most="$within" 'BEGIN { exit !(d <= most) }' ||
            fail "pipewire: the first sound came $delay s after the key, more than $within s (250 ms, the machine $before and $after times slower than quiet)"
        echo "ok - pipewire: the first sound $delay s after the key (within $within s)"
    fi
    # P again while it plays: it starts again from its beginning, and
    # nothing of the first play sounds beside it.
    hear "$server, P again while playing" again
    echo "ok - $server: P again while playing starts it over, once: $(grep -c '^ok' <<<"$HEARD") checks"
    [[ ! -s "$APP_STDERR" ]] || fail "$server: the program said: $(cat "$APP_STDERR")"
    close_session "$server"
done

# 2. Faults: what the server does (none, no sink, killed while playing,
# stopped for five seconds), and the line the user reads then.
while IFS='|' read -r fault server_runs during message; do
    open_session
    case "$server_runs" in
    yes) start_sound_server pulseaudio ;;
    without-sink) start_sound_server pulseaudio --no-sink ;;
    esac
    start_converted "$fault"
    server=${SOUND_PIDS[0]:-}
    [[ $during == stop ]] && kill -STOP "$server"
    keys p
    if [[ $during == kill ]]; then
        sleep 1
        { kill -9 "$server" && wait "$server"; } 2>/dev/null || true
    fi
    # The window converts at once while the sound fails: read once, not
    # again until a freeze has passed.
    keys e Down Return
    shown=$(display_text)
    [[ "$shown" == "c小调" ]] || fail "$fault: E, Down, Return while the sound fails show '$shown'"
    echo "ok - $fault: E, Down, Return convert at once while the sound fails"
    got=$(read_program --until "label $message")
    grep -qxF "label $message" <<<"$got" || fail "$fault: the line '$message' is not shown: $got"
    grep -qxF "display c小调" <<<"$got" || fail "$fault: the display changed: $got"
    echo "ok - $fault: '$message' shown below the keypad, the display kept"
    if [[ $during == stop ]]; then
        sleep 3 # five seconds stopped in all
        kill -CONT "$server"
        keys p
        gone() { ! grep -q '^label ' <<<"$(read_program)"; }
        wait_for "$fault: the line stays once the server answers again" gone
        echo "ok - $fault: continued, the server plays again and the line goes"
    fi
    said=$(grep -c 'no sound' "$APP_STDERR" || true)
    ((said <= 1)) || fail "$fault: $said lines on standard error for one play: $(cat "$APP_STDERR")"
    close_session "$fault"
done <<'TABLE'
no server|no||没有声音：声音服务没有运行
a server without a sink|without-sink||没有声音：没有可用的输出设备
the server killed while playing|yes|kill|没有声音：声音服务中断了
the server stopped for five seconds|yes|stop|没有声音：声音服务没有响应
TABLE
echo "sound end-to-end: all passed"
