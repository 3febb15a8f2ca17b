#!/bin/sh
# Runs a command on the headless Wayland desktop that scripts/test starts.
if [ -z "$TARNWICK_WAYLAND_SESSION" ]; then
    echo "TARNWICK_WAYLAND_SESSION is not set: run the tests through scripts/test" >&2
    exit 1
fi
. "$TARNWICK_WAYLAND_SESSION/env"
export QT_QPA_PLATFORM=wayland
# Under the sanitizers: leaks of Qt's Wayland plugin are suppressed by its
# library's name, which only a full unwind through libwayland (built without
# frame pointers) reaches.
if [ -n "${LSAN_OPTIONS:-}" ]; then
    export LSAN_OPTIONS="$LSAN_OPTIONS:fast_unwind_on_malloc=0"
fi
exec "$@"
