# The test suite under AddressSanitizer (with LeakSanitizer) and
# UndefinedBehaviorSanitizer: scripts/test sources this when TARNWICK_SANITIZE=1.
# It builds into a folder of its own and makes every report fail the test
# that caused it. Sourced before build.sh.

_tarnwick_sanitizer_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
TARNWICK_BUILD_DIR=${TARNWICK_BUILD_DIR:-$(cd "$_tarnwick_sanitizer_dir/../.." && pwd)/build-sanitize}

# -O1 keeps the instrumented suite quick enough; frame pointers give the
# reports whole stacks.
TARNWICK_SANITIZER_CMAKE_ARGS=(
    -DCMAKE_BUILD_TYPE=Debug
    "-DCMAKE_CXX_FLAGS=-fsanitize=address,undefined -fno-omit-frame-pointer -O1 -g"
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined"
)

# A leak found at exit makes the process exit with an error; undefined
# behaviour stops it at the first report.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:print_summary=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$_tarnwick_sanitizer_dir/lsan-suppressions.txt:print_suppressions=0

# Nothing is skipped in this pass; a test that must be left out goes here
# with the reason.
TARNWICK_SANITIZER_CTEST_ARGS=()
