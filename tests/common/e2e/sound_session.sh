# SPDX-FileCopyrightText: 2026 The key-converter authors
# SPDX-License-Identifier: MIT
#
# Shared by the sound tests: a desktop's sound server on the test's private
# runtime directory, with a null sink to play into and record from, as
# PulseAudio or as PipeWire with WirePlumber and its PulseAudio service.
# Source it after x_session.sh, once start_xvfb has made the runtime
# directory and the session bus.

SOUND_PIDS=()
CLEANUP_STEPS+=('stop_sound_server')

# Whether the server answers on the runtime directory's PulseAudio socket.
sound_server_answers() { pactl info >/dev/null 2>&1; }

# Starts SERVER (pulseaudio or pipewire); with --no-sink, one with nowhere
# to play. Sets SINK to the sink's name.
start_sound_server() {
    local server=$1 sink=${2:-} log="$XDG_RUNTIME_DIR/$1.log"
    SINK=keyconv
    case "$server" in
    pulseaudio)
        local modules=(--load=module-native-protocol-unix)
        [[ "$sink" != --no-sink ]] &&
            modules+=("--load=module-null-sink sink_name=$SINK rate=48000 channels=1")
        HOME="$XDG_RUNTIME_DIR" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
            --disallow-exit --use-pid-file=no "${modules[@]}" >"$log" 2>&1 &
        SOUND_PIDS+=("$!")
        ;;
    pipewire)
        pipewire >"$log" 2>&1 &
        SOUND_PIDS+=("$!")
        # WirePlumber 0.4 gives up at once if PipeWire is not there yet.
        pipewire_listens() { [[ -S "$XDG_RUNTIME_DIR/pipewire-0" ]]; }
        wait_for --within 30 "pipewire did not start" pipewire_listens
        wireplumber >>"$log" 2>&1 &
        SOUND_PIDS+=("$!")
        pipewire-pulse >>"$log" 2>&1 &
        SOUND_PIDS+=("$!")
        ;;
    esac
    sound_log() { tail -n 20 "$XDG_RUNTIME_DIR/$server.log"; }
    # Nothing asks the server before its socket is there: a client (pactl)
    # makes the runtime directory's pulse folder when it finds none, and
    # pipewire-pulse, which looks for that folder and then makes it, gives up
    # when the folder appears in between ("mkdir() ... failed: File exists").
    pulse_listens() { [[ -S "$XDG_RUNTIME_DIR/pulse/native" ]]; }
    wait_for --within 30 --detail sound_log "$server did not start" pulse_listens
    wait_for --within 30 --detail sound_log "$server did not start" sound_server_answers
    if [[ "$server" == pipewire && "$sink" != --no-sink ]]; then
        # PipeWire 1.6 answers before it can make a sink ("Not supported").
        load_sink() { pactl load-module module-null-sink sink_name=$SINK rate=48000 channels=1; }
        wait_for "pipewire-pulse made no null sink" load_sink
        sink_ready() { pactl list short sinks | grep -q "$SINK"; }
        wait_for "the null sink did not appear" sink_ready
        # (And the same answer, at first, to making it the default.)
        default_sink() { pactl set-default-sink "$SINK" 2>"$XDG_RUNTIME_DIR/default-sink.err"; }
        default_sink_said() { cat "$XDG_RUNTIME_DIR/default-sink.err"; sound_log; }
        wait_for --detail default_sink_said "the null sink could not be made the default" default_sink
    fi
}

stop_sound_server() {
    local pid
    for pid in "${SOUND_PIDS[@]}"; do
        kill -CONT "$pid" 2>/dev/null || true
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    SOUND_PIDS=()
}

# Records what the sink plays, mono 16-bit at 48 kHz, into FILE; sets
# RECORDER. Returns once the recording runs. The recorder is the measure: it
# runs at real-time priority where it may (as root), as the servers do, so
# that a machine busy with other work does not make it drop what it hears.
start_recording() {
    RECORDING=$1
    local priority=()
    chrt -f 10 true 2>/dev/null && priority=(chrt -f 10)
    "${priority[@]}" parec -d "$SINK.monitor" --format=s16le --rate=48000 --channels=1 \
        --latency-msec=10 --raw >"$RECORDING" 2>"$XDG_RUNTIME_DIR/parec.log" &
    RECORDER=$!
    STARTED_PIDS+=("$RECORDER")
    recording() { [[ -s "$RECORDING" ]]; }
    wait_for "parec recorded nothing" recording
}

stop_recording() {
    kill "$RECORDER" 2>/dev/null || true
    wait "$RECORDER" 2>/dev/null || true
}
