#!/bin/sh
# Runs a command on the headless Wayland desktop that scripts/test starts.
if [ -z "$TARNWICK_WAYLAND_SESSION" ]; then
    echo "TARNWICK_WAYLAND_SESSION is not set: run the tests through scripts/test" >&2
    exit 1
fi
. "$TARNWICK_WAYLAND_SESSION/env"
export QT_QPA_PLATFORM=wayland
exec "$@"
