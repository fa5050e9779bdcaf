#!/usr/bin/env bash
# The main job: sets up a fresh Debian 12 machine if needed, builds the plug-ins and the
# offline renderer, and renders a 7.1.4 demo through "Cathedral Space".
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh

build_dir=${KVNB_BUILD_DIR:-build}
artefacts="$build_dir/KorvaneNimbrel_artefacts/${KVNB_BUILD_TYPE:-Release}"

echo "Plug-ins built:"
echo "  VST3:       $artefacts/VST3/Korvane Nimbrel.vst3"
echo "  LV2:        $artefacts/LV2/Korvane Nimbrel.lv2"
echo "  Standalone: $artefacts/Standalone/Korvane Nimbrel"

echo
"$build_dir/tools/render/korvane-render" --demo "${1:-out/demo}"
