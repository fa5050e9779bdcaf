#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine if needed, builds, and runs every test. Prints the
# build's and the tests' results, and the output of any test that failed; the full
# output is in the build folder's build.log and tests.log.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-log.sh

scripts/setup.sh
scripts/build.sh

build_dir=${KVNB_BUILD_DIR:-build}
jobs=${KVNB_JOBS:-$(nproc)}
log="$build_dir/tests.log"
: > "$log"

echo "tests: running (full log: $log)"
start=$SECONDS
status=0

# The UI tests draw text and components; a virtual display keeps them independent of the desktop.
kvnb_logged "$log" xvfb-run -a ctest --test-dir "$build_dir" --output-on-failure -j "$jobs" || status=$?

kvnb_failed_tests "$log"

# ctest's own summary: the count, the failed tests and the time.
sed -n '/tests passed, /,$p' "$log"

if [ "$status" -ne 0 ]; then
    echo "tests: failed after $(kvnb_duration $((SECONDS - start))) (full log: $log)" >&2
    exit "$status"
fi
