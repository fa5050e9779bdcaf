#!/usr/bin/env bash
# Renders the README's pictures of the plug-in window (compact and expanded, at the 200 % window
# scale) into docs/images.
# Builds the gallery first if needed; needs no display.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${KVNB_BUILD_DIR:-build}
jobs=${KVNB_JOBS:-$(nproc)}

if [ ! -f "$build_dir/CMakeCache.txt" ]; then
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi

cmake --build "$build_dir" -j "$jobs" --target korvane-gallery

mkdir -p docs/images
"$build_dir/tools/gallery/korvane-gallery" --scale 1 --only window docs/images
