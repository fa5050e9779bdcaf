#!/usr/bin/env bash
# DAW check: the built plug-ins inside Ardour 7, driven headless.
#
#   tests/daw/ardour-check.sh [BUILD_DIR]     (default: build, or $KVNB_BUILD_DIR)
#
# Builds one session of stereo tracks and one of 12-channel tracks with ardour7-lua (the
# None (Dummy) backend), each with a reference track and every plug-in as VST3 and LV2
# on a track of its own; exports the master with ardour7-export; then reopens each
# session, chooses "Cathedral Space" in every plug-in, saves, and exports again. What
# is checked, and how closely, is in measure.py. Ardour runs with a scratch home: the
# VST3 bundles copied into its ~/.vst3 and scanned with Ardour's own VST3 scanner,
# LV2_PATH holding only the build's LV2 folders. Skipped, with a message, when Ardour
# is not installed (Debian package ardour).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-${KVNB_BUILD_DIR:-$here/../../build}}" && pwd)
keep=${KVNB_DAW_KEEP:-}     # a folder to work in and keep: sessions, exports, traces, home
trace=${KVNB_DAW_TRACE:-}   # set: also export each session once under gdb (host-calls.gdb)

lua=$(command -v ardour7-lua || true)
export_tool=$(command -v ardour7-export || true)
if [ -z "$lua" ] || [ -z "$export_tool" ]; then
    echo "ardour check: skipped, Ardour 7 is not installed (ardour7-lua, ardour7-export; Debian package ardour)"
    exit 0
fi

# ardour7-lua starts luasession from Ardour's library folder, where the scanner sits too.
libdir=$(sed -n 's|^exec "\{0,1\}\(/[^" ]*\)/luasession.*|\1|p' "$lua" | head -n 1)
scanner=${libdir:-/usr/lib/ardour7}/ardour-vst3-scanner
if [ ! -x "$scanner" ]; then
    echo "ardour check: skipped, no ardour-vst3-scanner beside luasession (looked for $scanner)"
    exit 0
fi

targets=(KorvaneNimbrel KorvaneNimbrel51 KorvaneNimbrel712 KorvaneNimbrel714)
labels=("Korvane Nimbrel" "Korvane Nimbrel 5.1" "Korvane Nimbrel 7.1.2" "Korvane Nimbrel 7.1.4")
uris=(nimbrel nimbrel-51 nimbrel-712 nimbrel-714)

if [ -n "$keep" ]; then
    mkdir -p "$keep"
    work=$(cd "$keep" && pwd)
    rm -rf "$work/home" "$work"/kvnb-*
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/kvnb-ardour.XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi
home=$work/home
mkdir -p "$home/.vst3" "$home/.config/ardour7/scripts"

lv2_path=
for t in "${targets[@]}"; do
    release=$build/${t}_artefacts/Release
    if [ ! -d "$release/VST3" ] || [ ! -d "$release/LV2" ]; then
        echo "ardour check: $release has no VST3 or LV2 bundle; build first" >&2
        exit 1
    fi
    cp -R "$release/VST3/"*.vst3 "$home/.vst3/"
    lv2_path=${lv2_path:+$lv2_path:}$release/LV2
done

# The release build hides the dummy backend unless told otherwise.
cat > "$home/.config/ardour7/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
</Ardour>
XML
cp "$here/click.lua" "$home/.config/ardour7/scripts/"

export HOME=$home LV2_PATH=$lv2_path
unset XDG_CONFIG_HOME XDG_CACHE_HOME XDG_DATA_HOME

# Ardour takes a scan's cache only when it is newer than the bundle, to the second.
find "$home/.vst3" -exec touch -h -d "@$(( $(date +%s) - 600 ))" {} +
LD_LIBRARY_PATH=${libdir:-/usr/lib/ardour7}${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH} \
    "$scanner" -q "$home/.vst3/"*.vst3

plugins=()
for i in "${!targets[@]}"; do plugins+=("VST3|${labels[$i]}|VST3 ${labels[$i]}"); done
for i in "${!targets[@]}"; do plugins+=("LV2|https://korvane.audio/plugins/${uris[$i]}|LV2 ${labels[$i]}"); done

run_lua()
{
    local log=$work/lua.log
    if ! "$lua" "$here/session.lua" "$@" > "$log" 2>&1 || grep -q "^session.lua:\|^Error:" "$log"; then
        echo "ardour check: ardour7-lua failed:" >&2
        cat "$log" >&2
        exit 1
    fi
    grep "^slot " "$log" || true
}

# Slot k (the reference track first) clicks at first + spacing * k seconds; the session
# runs on for tail seconds after the last click. 48 kHz.
first=1 spacing=3 tail=3
slots=$(( ${#plugins[@]} + 1 ))
length=$(( first + spacing * (slots - 1) + tail ))
frames=$(( length * 48000 ))

# ardour7-export often dies in its own teardown (freeing its export channels, with no
# plug-in in the session too) after it wrote the whole file; a file of the session's
# length is taken. Otherwise it exports again.
run_export()
{
    local session=$1 name=$2 out=$3 attempt status
    for attempt in 1 2 3; do
        rm -f "$out"
        status=0
        # In a shell of its own, which then reports a crash into the log, not here.
        ( "$export_tool" -b 32 -o "$out" "$session" "$name"; exit $? ) > "$work/export.log" 2>&1 || status=$?
        if [ "$status" -eq 0 ]; then
            return 0
        fi
        if python3 "$here/measure.py" complete "$out" "$frames"; then
            echo "ardour check: ardour7-export exited with status $status after writing all of $(basename "$out")"
            return 0
        fi
        echo "ardour check: ardour7-export exited with status $status (attempt $attempt):" >&2
        tail -n 2 "$work/export.log" >&2
    done
    exit 1
}

slot_labels=()
for p in "${plugins[@]}"; do slot_labels+=("${p##*|}"); done

failed=0
for width in 2 12; do
    name=kvnb-${width}ch
    session=$work/$name
    run_lua create "$session" "$name" "$width" "$first" "$spacing" "$length" "${plugins[@]}"
    # Every LV2 bundle Ardour read must be the build's (session.lua checks the VST3 paths).
    if grep -o 'Bundle: file://[^&]*' "$home/.config/ardour7/plugin_metadata/scan_log" \
            | grep -i korvane | grep -vF "file://$build/" >&2; then
        echo "ardour check: Ardour read these LV2 bundles from outside $build" >&2
        exit 1
    fi
    # Lua can add only a range marker: make it the session range, which the export renders.
    sed -i 's/name="range1" \(.*\)flags="IsRangeMarker"/name="session" \1flags="IsSessionRange"/' "$session/$name.ardour"
    run_export "$session" "$name" "$work/$name-defaults.wav"
    if [ -n "$trace" ]; then
        # The wrapper script execs the real tool; gdb follows it.
        gdb -q -batch -x "$here/host-calls.gdb" --args sh "$export_tool" -b 32 -o "$work/trace.wav" "$session" "$name" 2>&1 \
            | grep -E '^(vst3|lv2|  processBlock)' > "$work/$name-trace.txt" || true
        echo "ardour check: what Ardour asked and passed on $width-channel tracks: $(wc -l < "$work/$name-trace.txt") lines in $name-trace.txt"
    fi

    run_lua preset "$session" "$name"
    run_export "$session" "$name" "$work/$name-cathedral.wav"

    python3 "$here/measure.py" check "$width" "$first" "$spacing" \
        "$work/$name-defaults.wav" "$work/$name-cathedral.wav" "${slot_labels[@]}" || failed=1
done

# The README's table for hosts that take the default: the plug-in it names for each
# other track width. Mono, 5.1, 7.1 and 7.1.2.
for row in "1|0" "6|1" "8|2" "10|2"; do
    width=${row%|*}
    i=${row#*|}
    name=kvnb-${width}ch
    session=$work/$name
    row_plugins=("VST3|${labels[$i]}|VST3 ${labels[$i]}" "LV2|https://korvane.audio/plugins/${uris[$i]}|LV2 ${labels[$i]}")
    row_length=$(( first + spacing * 2 + tail ))
    frames=$(( row_length * 48000 ))
    run_lua create "$session" "$name" "$width" "$first" "$spacing" "$row_length" "${row_plugins[@]}"
    sed -i 's/name="range1" \(.*\)flags="IsRangeMarker"/name="session" \1flags="IsSessionRange"/' "$session/$name.ardour"
    run_export "$session" "$name" "$work/$name-defaults.wav"
    python3 "$here/measure.py" table "$width" "$first" "$spacing" "$work/$name-defaults.wav" \
        "VST3 ${labels[$i]}" "LV2 ${labels[$i]}" || failed=1
done

if [ -n "$keep" ]; then
    echo "ardour check: sessions, exports and Ardour's home kept in $work"
fi

if [ "$failed" -ne 0 ]; then
    echo "ardour check: failed" >&2
    exit 1
fi
echo "ardour check: passed"
