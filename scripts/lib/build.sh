# Configures and builds the project into $TARNWICK_BUILD_DIR. Sourced.

TARNWICK_SOURCE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
TARNWICK_BUILD_DIR=${TARNWICK_BUILD_DIR:-$TARNWICK_SOURCE_DIR/build}

tarnwick_build() {
    cmake -S "$TARNWICK_SOURCE_DIR" -B "$TARNWICK_BUILD_DIR" -DTARNWICK_WERROR=ON "$@" >/dev/null
    cmake --build "$TARNWICK_BUILD_DIR" -j"$(nproc)"
}
