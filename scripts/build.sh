#!/usr/bin/env bash
# Configures and builds everything (plug-ins, tools, tests) into ${KVNB_BUILD_DIR:-build}.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${KVNB_BUILD_DIR:-build}
build_type=${KVNB_BUILD_TYPE:-Release}
jobs=${KVNB_JOBS:-$(nproc)}

cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE="$build_type" "$@" >/dev/null
cmake --build "$build_dir" -j "$jobs"
