# Starts the servers the tests need, each on its own private socket, and stops
# exactly the processes it started. Sourced by scripts/test; scripts that
# render windows use its Xvfb and session bus alone.
#
# Exports for the tests:
#   DISPLAY                   Xvfb, one 1920x1080 screen
#   TARNWICK_DUAL_DISPLAY     Xorg with the dummy driver, two monitors side by side
#                             (DUMMY0 1280x1024 at 0,0 primary; DUMMY1 1400x900 at 1280,0)
#   DBUS_SESSION_BUS_ADDRESS  a private session bus
#   PULSE_SERVER              PulseAudio with the null sink "alarm_sink" as default
#   XDG_RUNTIME_DIR           a private runtime directory

TARNWICK_SERVER_PIDS=()
TARNWICK_SERVER_DIR=

tarnwick_stop_servers() {
    local i pid
    for ((i = ${#TARNWICK_SERVER_PIDS[@]} - 1; i >= 0; i--)); do
        pid=${TARNWICK_SERVER_PIDS[i]}
        kill -TERM "$pid" 2>/dev/null || true
    done
    for pid in "${TARNWICK_SERVER_PIDS[@]}"; do
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    TARNWICK_SERVER_PIDS=()
    [ -n "$TARNWICK_SERVER_DIR" ] && rm -rf "$TARNWICK_SERVER_DIR"
    TARNWICK_SERVER_DIR=
}

# _tarnwick_wait_for_file FILE WHAT: waits until FILE has content.
_tarnwick_wait_for_file() {
    for _ in $(seq 100); do
        [ -s "$1" ] && return 0
        sleep 0.1
    done
    echo "$(basename "$0"): $2 did not start" >&2
    return 1
}

# tarnwick_make_server_dir: a private directory for the servers' sockets and
# logs, with XDG_RUNTIME_DIR inside it.
tarnwick_make_server_dir() {
    TARNWICK_SERVER_DIR=$(mktemp -d /tmp/tarnwick-servers.XXXXXX)
    chmod 700 "$TARNWICK_SERVER_DIR"
    export XDG_RUNTIME_DIR=$TARNWICK_SERVER_DIR/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# tarnwick_start_xvfb SCREEN: Xvfb with one screen of SCREEN (WxHxDEPTH);
# exports DISPLAY.
tarnwick_start_xvfb() {
    # -displayfd lets each server pick a free display number, so several runs
    # can share one machine. -noreset keeps settings such as `xset s` when the
    # last client leaves.
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp -noreset \
        3>"$TARNWICK_SERVER_DIR/xvfb.display" >"$TARNWICK_SERVER_DIR/xvfb.log" 2>&1 &
    TARNWICK_SERVER_PIDS+=($!)
    _tarnwick_wait_for_file "$TARNWICK_SERVER_DIR/xvfb.display" Xvfb || return 1
    export DISPLAY=:$(head -n1 "$TARNWICK_SERVER_DIR/xvfb.display")
}

# tarnwick_start_session_bus: a private session bus; exports DBUS_SESSION_BUS_ADDRESS.
tarnwick_start_session_bus() {
    dbus-daemon --session --nofork --nopidfile --print-address=3 \
        3>"$TARNWICK_SERVER_DIR/bus.address" >"$TARNWICK_SERVER_DIR/bus.log" 2>&1 &
    TARNWICK_SERVER_PIDS+=($!)
    _tarnwick_wait_for_file "$TARNWICK_SERVER_DIR/bus.address" dbus-daemon || return 1
    export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$TARNWICK_SERVER_DIR/bus.address")
}

# tarnwick_start_sound_server: PulseAudio with the null sink "alarm_sink" as
# default; exports PULSE_SERVER.
tarnwick_start_sound_server() {
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
        --load="module-null-sink sink_name=alarm_sink" \
        --load=module-native-protocol-unix \
        >"$TARNWICK_SERVER_DIR/pulse.log" 2>&1 &
    TARNWICK_SERVER_PIDS+=($!)
    export PULSE_SERVER=unix:$XDG_RUNTIME_DIR/pulse/native
    for _ in $(seq 100); do
        pactl info >/dev/null 2>&1 && break
        sleep 0.1
    done
    pactl info >/dev/null 2>&1 || { echo "$(basename "$0"): PulseAudio did not start" >&2; return 1; }
    pactl set-default-sink alarm_sink
}

tarnwick_start_servers() {
    tarnwick_make_server_dir
    tarnwick_start_xvfb 1920x1080x24 || return 1

    local conf
    conf=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../tests/servers" && pwd)/xorg-dummy-two-monitors.conf
    Xorg -displayfd 3 -config "$conf" -noreset -nolisten tcp -logfile "$TARNWICK_SERVER_DIR/xorg.log" \
        3>"$TARNWICK_SERVER_DIR/xorg.display" >"$TARNWICK_SERVER_DIR/xorg.out" 2>&1 &
    TARNWICK_SERVER_PIDS+=($!)
    _tarnwick_wait_for_file "$TARNWICK_SERVER_DIR/xorg.display" Xorg || return 1
    export TARNWICK_DUAL_DISPLAY=:$(head -n1 "$TARNWICK_SERVER_DIR/xorg.display")
    DISPLAY=$TARNWICK_DUAL_DISPLAY xrandr --output DUMMY0 --mode 1280x1024 --pos 0x0 --primary
    DISPLAY=$TARNWICK_DUAL_DISPLAY xrandr --addmode DUMMY1 1400x900
    DISPLAY=$TARNWICK_DUAL_DISPLAY xrandr --output DUMMY1 --mode 1400x900 --pos 1280x0

    tarnwick_start_session_bus || return 1
    tarnwick_start_sound_server || return 1
}
