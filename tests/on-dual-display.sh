#!/bin/sh
# Runs a test on the two-monitor X server that scripts/test starts.
if [ -z "$TARNWICK_DUAL_DISPLAY" ]; then
    echo "TARNWICK_DUAL_DISPLAY is not set: run the tests through scripts/test" >&2
    exit 1
fi
DISPLAY=$TARNWICK_DUAL_DISPLAY exec "$@"
