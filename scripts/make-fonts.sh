#!/usr/bin/env bash
# Regenerates the embedded font subsets in resources/fonts from the OFL font packages.
# The subsets hold only the characters the plug-in's texts use: rerun this whenever a
# text in src/ changes, then rebuild. Needs npm and python3 with fontTools.
set -euo pipefail
cd "$(dirname "$0")/.."

noto_package=@expo-google-fonts/noto-sans-jp@0.4.3
grotesk_package=@expo-google-fonts/space-grotesk@0.4.1
out=resources/fonts

python=
for candidate in python3 /usr/bin/python3; do
    if command -v "$candidate" >/dev/null 2>&1 && "$candidate" -c "import fontTools.subset" 2>/dev/null; then
        python=$candidate
        break
    fi
done
if [ -z "$python" ]; then
    echo "make-fonts: needs python3 with fontTools (Debian: python3-fonttools)" >&2
    exit 1
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

(cd "$tmp" && npm pack --silent "$noto_package" "$grotesk_package" >/dev/null)
mkdir -p "$tmp/noto" "$tmp/grotesk"
tar -xzf "$tmp"/expo-google-fonts-noto-sans-jp-*.tgz -C "$tmp/noto"
tar -xzf "$tmp"/expo-google-fonts-space-grotesk-*.tgz -C "$tmp/grotesk"

mkdir -p "$out"
# The gallery shows texts the editor will carry; its literals keep those images honest.
"$python" scripts/collect-font-characters.py src tools/gallery > "$out/characters.txt"

subset()
{
    "$python" -m fontTools.subset "$1" --text-file="$out/characters.txt" \
        --layout-features='*' --output-file="$out/$2"
}

subset "$tmp/noto/package/400Regular/NotoSansJP_400Regular.ttf"       NotoSansJP-Regular.ttf
subset "$tmp/noto/package/700Bold/NotoSansJP_700Bold.ttf"             NotoSansJP-Bold.ttf
subset "$tmp/grotesk/package/500Medium/SpaceGrotesk_500Medium.ttf"    SpaceGrotesk-Medium.ttf
subset "$tmp/grotesk/package/700Bold/SpaceGrotesk_700Bold.ttf"        SpaceGrotesk-Bold.ttf

cp "$tmp/noto/package/LICENSE_FONT"    "$out/OFL-NotoSansJP.txt"
cp "$tmp/grotesk/package/LICENSE_FONT" "$out/OFL-SpaceGrotesk.txt"

"$python" - "$out" <<'EOF'
import pathlib, sys
from fontTools.ttLib import TTFont
for path in sorted(pathlib.Path(sys.argv[1]).glob("*.ttf")):
    font = TTFont(path)
    print(f"{path.name}: {path.stat().st_size} bytes, {len(font.getBestCmap())} code points, "
          f"{font['maxp'].numGlyphs} glyphs")
EOF
