#!/usr/bin/env bash
# The main job: sets up a fresh Debian 12 machine if needed, builds the plug-ins and the
# offline renderer, and renders a 7.1.4 demo through "Cathedral Space".
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh

build_dir=${KVNB_BUILD_DIR:-build}
config=${KVNB_BUILD_TYPE:-Release}
artefacts="$build_dir/KorvaneNimbrel_artefacts/$config"

echo "Plug-ins built:"
echo "  VST3:       $artefacts/VST3/Korvane Nimbrel.vst3"
echo "  LV2:        $artefacts/LV2/Korvane Nimbrel.lv2"
echo "  Standalone: $artefacts/Standalone/Korvane Nimbrel"
if [ -d "$build_dir/KorvaneNimbrel714_artefacts" ]; then
    echo "  The 5.1, 7.1.2 and 7.1.4 variants (VST3, LV2): $build_dir/KorvaneNimbrel{51,712,714}_artefacts/$config"
fi
echo "  Renderer:   $build_dir/tools/render/korvane-render"

echo
"$build_dir/tools/render/korvane-render" --demo "${1:-out/demo}"
