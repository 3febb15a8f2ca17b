# A headless Wayland desktop for the tests: sway on a virtual output, PipeWire
# with WirePlumber, and the ScreenCast portal through xdg-desktop-portal-wlr,
# all on a session bus and runtime directory of their own. Sourced by
# scripts/test after test-servers.sh, whose tarnwick_stop_servers stops it
# (every process started here goes into TARNWICK_SERVER_PIDS).
#
# Exports for the tests:
#   TARNWICK_WAYLAND_SESSION  a folder whose file `env` holds the desktop's
#                             environment (WAYLAND_DISPLAY, SWAYSOCK,
#                             XDG_RUNTIME_DIR, DBUS_SESSION_BUS_ADDRESS, XDG_*
#                             homes); tests/wayland/on-wayland.sh runs a
#                             command in it.
#
# The portal's monitor "dialog" is a script: it answers with the output named
# in $TARNWICK_WAYLAND_SESSION/choice (HEADLESS-1 at start), or refuses the
# cast when that file is empty, as a user would in a real desktop's dialog.

# _tarnwick_wait_for PATH WHAT: waits until PATH exists.
_tarnwick_wait_for() {
    for _ in $(seq 100); do
        [ -e "$1" ] && return 0
        sleep 0.1
    done
    echo "$(basename "$0"): $2 did not start" >&2
    return 1
}

# _tarnwick_wait_for_bus_name NAME: waits until NAME has an owner on the
# desktop's bus.
_tarnwick_wait_for_bus_name() {
    for _ in $(seq 100); do
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null | grep -q 'boolean true' && return 0
        sleep 0.1
    done
    echo "$(basename "$0"): $1 did not appear on the bus" >&2
    return 1
}

# tarnwick_start_wayland_desktop SHIM: SHIM is the test build's
# libscreencopy-dmabuf-shim.so (see tests/wayland/ScreencopyDmabufShim.cpp).
tarnwick_start_wayland_desktop() {
    local shim=$1
    local dir=$TARNWICK_SERVER_DIR/wayland
    mkdir -m 700 -p "$dir" "$dir/runtime" "$dir/config" "$dir/data" "$dir/state" "$dir/cache"
    (
        # Everything below runs in the desktop's own environment; the
        # caller's (the X servers' bus and runtime dir) stays as it was.
        export XDG_RUNTIME_DIR=$dir/runtime XDG_CONFIG_HOME=$dir/config XDG_DATA_HOME=$dir/data
        export XDG_STATE_HOME=$dir/state XDG_CACHE_HOME=$dir/cache
        export XDG_CURRENT_DESKTOP=sway XDG_SESSION_TYPE=wayland
        unset DISPLAY WAYLAND_DISPLAY

        # A bus that starts no service behind the script's back.
        cat >"$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$dir/runtime/bus</listen>
  <servicedir>$dir/no-services</servicedir>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
        mkdir -p "$dir/no-services"
        dbus-daemon --config-file="$dir/bus.conf" --nofork --nopidfile --print-address=3 \
            3>"$dir/bus.address" >"$dir/bus.log" 2>&1 &
        echo $! >>"$dir/pids"
        _tarnwick_wait_for_file "$dir/bus.address" "the Wayland desktop's bus" || exit 1
        export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$dir/bus.address")

        cat >"$dir/sway.conf" <<CONF
xwayland disable
output HEADLESS-1 resolution 1920x1080 position 0 0
default_border none
default_floating_border none
focus_follows_mouse no
CONF
        # sway refuses to run as root; as uid 1000 of a user namespace mapped
        # onto root it runs, and root's clients still reach its sockets.
        WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
            unshare --user --map-user=1000 --map-group=1000 sway -c "$dir/sway.conf" >"$dir/sway.log" 2>&1 &
        echo $! >>"$dir/pids"
        _tarnwick_wait_for "$XDG_RUNTIME_DIR/wayland-1" sway || exit 1
        local swaysock=
        for _ in $(seq 100); do
            swaysock=$(ls "$XDG_RUNTIME_DIR"/sway-ipc.*.sock 2>/dev/null | head -n1)
            [ -n "$swaysock" ] && break
            sleep 0.1
        done
        [ -n "$swaysock" ] || { echo "$(basename "$0"): sway's IPC socket did not appear" >&2; exit 1; }
        export WAYLAND_DISPLAY=wayland-1 SWAYSOCK=$swaysock

        pipewire >"$dir/pipewire.log" 2>&1 &
        echo $! >>"$dir/pids"
        _tarnwick_wait_for "$XDG_RUNTIME_DIR/pipewire-0" pipewire || exit 1
        wireplumber >"$dir/wireplumber.log" 2>&1 &
        echo $! >>"$dir/pids"

        /usr/libexec/xdg-permission-store --replace >"$dir/permission-store.log" 2>&1 &
        echo $! >>"$dir/pids"
        _tarnwick_wait_for_bus_name org.freedesktop.impl.portal.PermissionStore || exit 1

        # The "dialog": prints the output to cast, or nothing to refuse.
        echo HEADLESS-1 >"$dir/choice"
        cat >"$dir/choose-output" <<CHOOSER
#!/bin/sh
cat >/dev/null
cat "$dir/choice"
CHOOSER
        chmod +x "$dir/choose-output"
        cat >"$dir/portal-wlr.conf" <<CONF
[screencast]
chooser_type=dmenu
chooser_cmd=$dir/choose-output
max_fps=60
CONF
        LD_PRELOAD=$shim /usr/libexec/xdg-desktop-portal-wlr --replace -c "$dir/portal-wlr.conf" \
            >"$dir/portal-wlr.log" 2>&1 &
        echo $! >>"$dir/pids"
        _tarnwick_wait_for_bus_name org.freedesktop.impl.portal.desktop.wlr || exit 1
        /usr/libexec/xdg-desktop-portal --replace >"$dir/portal.log" 2>&1 &
        echo $! >>"$dir/pids"
        _tarnwick_wait_for_bus_name org.freedesktop.portal.Desktop || exit 1

        {
            for variable in XDG_RUNTIME_DIR XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME \
                XDG_CURRENT_DESKTOP XDG_SESSION_TYPE DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY SWAYSOCK; do
                printf "export %s='%s'\n" "$variable" "${!variable}"
            done
            echo "unset DISPLAY"
        } >"$dir/env"
    )
    local status=$?
    # The PIDs were written by the subshell; the stop function needs them here.
    if [ -f "$dir/pids" ]; then
        local pid
        while read -r pid; do TARNWICK_SERVER_PIDS+=("$pid"); done <"$dir/pids"
    fi
    [ $status -eq 0 ] || return 1
    export TARNWICK_WAYLAND_SESSION=$dir
}
