#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine if needed, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh

build_dir=${KVNB_BUILD_DIR:-build}
jobs=${KVNB_JOBS:-$(nproc)}

# The UI tests draw text and components; a virtual display keeps them independent of the desktop.
xvfb-run -a ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"
