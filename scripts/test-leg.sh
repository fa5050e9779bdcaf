#!/usr/bin/env bash
# Builds and runs one checking leg of the tests, each in a build folder of its own
# and with only the test programs it runs (no plug-in bundles, tools or benchmarks):
#   debug     Debug build: the unit and editor tests with the framework's assertions and leak detector
#   sanitize  address and undefined-behaviour sanitizers: the DSP, plug-in, UI and editor tests
#   thread    thread sanitizer (clang): the concurrent save test
# A leg fails on a failing test, a sanitizer report, or a framework assertion or
# leak report, which in a debug build only print and carry on.
#   KVNB_LEG_BUILD_DIR  build folder (default build-<leg>); its build.log holds the build's output
#   KVNB_WARNINGS_AS_ERRORS  ON: a warning in the project's own code fails the build
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-log.sh

leg=${1:?usage: scripts/test-leg.sh debug|sanitize|thread}
jobs=${KVNB_JOBS:-$(nproc)}
build_dir=${KVNB_LEG_BUILD_DIR:-build-$leg}
configure=(-DKVNB_BUILD_TOOLS=OFF -DKVNB_BUILD_BENCHMARKS=OFF)

case "$leg" in
    debug)
        configure+=(-DCMAKE_BUILD_TYPE=Debug)
        programs=(KorvaneNimbrelDspTests KorvaneNimbrelTests KorvaneNimbrelUiTests KorvaneNimbrelEditorTests
                  KorvaneNimbrelAllocTests KorvaneNimbrelConcurrencyTests)
        ;;
    sanitize)
        # -O1 keeps the instrumented tests quick; without NDEBUG the framework's checks stay on.
        flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
        configure+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g"
                    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g" "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_C_FLAGS=$flags"
                    "-DCMAKE_EXE_LINKER_FLAGS=$flags")
        programs=(KorvaneNimbrelDspTests KorvaneNimbrelTests KorvaneNimbrelUiTests KorvaneNimbrelEditorTests)
        export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
        export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
        ;;
    thread)
        flags="-fsanitize=thread"
        configure+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g"
                    "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g" "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_C_FLAGS=$flags"
                    "-DCMAKE_EXE_LINKER_FLAGS=$flags" -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14)
        programs=(KorvaneNimbrelConcurrencyTests)
        export TSAN_OPTIONS=halt_on_error=1
        ;;
    *)
        echo "test-leg: unknown leg '$leg'" >&2
        exit 2
        ;;
esac

if [ -n "${KVNB_WARNINGS_AS_ERRORS:-}" ]; then
    configure+=(-DKVNB_WARNINGS_AS_ERRORS="$KVNB_WARNINGS_AS_ERRORS")
fi

kvnb_build_quietly "test-leg $leg" "$build_dir" "$build_dir/build.log" "${configure[@]}" -- \
    -j "$jobs" --target "${programs[@]}"

failed=0

for program in "${programs[@]}"; do
    log="$build_dir/$program.log"
    binary=$(find "$build_dir/tests" -type f -name "$program" -perm -u+x | head -n 1)
    echo "test-leg $leg: $program"

    # A virtual display, as for the normal run; the output is kept for the checks below.
    if [ -z "$binary" ] || ! xvfb-run -a "$binary" > "$log" 2>&1; then
        tail -n 60 "$log" 2>/dev/null || true
        echo "test-leg $leg: $program failed (log: $log)" >&2
        failed=1
    elif grep -E -n "JUCE Assertion failure|Leaked objects detected|ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|WARNING: ThreadSanitizer" "$log"; then
        echo "test-leg $leg: $program passed its tests but reported the lines above (log: $log)" >&2
        failed=1
    else
        grep -E "^\[  PASSED  \]" "$log" || true
    fi
done

exit "$failed"
