#!/usr/bin/env bash
# Configures and builds everything (plug-ins, tools, tests) into ${KVNB_BUILD_DIR:-build}.
# Prints how it went, not every compile line: the full output is in the build folder's
# build.log. Arguments go to CMake's configure step.
#   KVNB_BUILD_TYPE           Release (default) or Debug
#   KVNB_JOBS                 parallel jobs (default: every core)
#   KVNB_WARNINGS_AS_ERRORS   ON: a warning in the project's own code fails the build (CI)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/build-log.sh

build_dir=${KVNB_BUILD_DIR:-build}
build_type=${KVNB_BUILD_TYPE:-Release}
jobs=${KVNB_JOBS:-$(nproc)}

configure=(-DCMAKE_BUILD_TYPE="$build_type")
if [ -n "${KVNB_WARNINGS_AS_ERRORS:-}" ]; then
    configure+=(-DKVNB_WARNINGS_AS_ERRORS="$KVNB_WARNINGS_AS_ERRORS")
fi

kvnb_build_quietly build "$build_dir" "$build_dir/build.log" "${configure[@]}" "$@" -- -j "$jobs"
