#!/usr/bin/env bash
# Builds the fuzzers with clang (libFuzzer, address and undefined-behaviour sanitizers)
# and runs each for a bounded time: the processor-level state fuzzer, then the document
# reader alone, first from its dictionary only and then from the processor fuzzer's
# corpus; beside them, on a core of its own, the engine fuzzer (the audio path under
# hostile automation). Exits non-zero when any finds a crash, a hang or a broken
# invariant; the input that did it lands in the build folder.
#   KVNB_FUZZ_SECONDS         run time of each state fuzzer (default 60)
#   KVNB_FUZZ_ENGINE_SECONDS  run time of the engine fuzzer (default: as long as the
#                             state fuzzers together, beside them; on one core, a third of that, after them)
#   KVNB_FUZZ_BUILD_DIR       build folder (default build-fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${KVNB_FUZZ_BUILD_DIR:-build-fuzz}
seconds=${KVNB_FUZZ_SECONDS:-60}
jobs=${KVNB_JOBS:-$(nproc)}
cc=${KVNB_FUZZ_CC:-clang-14}
cxx=${KVNB_FUZZ_CXX:-clang++-14}

mkdir -p "$build_dir"
cmake -S tests/fuzz -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" > "$build_dir/configure.log" 2>&1 \
    || { cat "$build_dir/configure.log"; exit 1; }
cmake --build "$build_dir" -j "$jobs" --target KorvaneNimbrelStateFuzzer KorvaneNimbrelStateDocumentFuzzer \
      KorvaneNimbrelEngineFuzzer

corpus="$build_dir/corpus"
document_corpus="$build_dir/corpus-document"
short_corpus="$build_dir/corpus-document-short"
engine_corpus="$build_dir/corpus-engine"
mkdir -p "$corpus" "$document_corpus" "$short_corpus" "$engine_corpus"

export UBSAN_OPTIONS=print_stacktrace=1
options=(-dict=tests/fuzz/state.dict -timeout=10 -rss_limit_mb=4096
         -print_final_stats=1 -artifact_prefix="$build_dir/")

# The engine fuzzer's inputs are whole runs of blocks from the first input on (no
# length ramp): a few bytes describe only a block or two.
run_engine_fuzzer()
{
    "$build_dir/KorvaneNimbrelEngineFuzzer" "$engine_corpus" -max_len=4096 -len_control=0 -max_total_time="$1" \
        -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$build_dir/"
}

# With a second core the engine fuzzer runs beside the state fuzzers and adds no time.
engine_log="$build_dir/engine-fuzzer.log"
engine_pid=
if [ "$(nproc)" -ge 2 ]; then
    run_engine_fuzzer "${KVNB_FUZZ_ENGINE_SECONDS:-$((2 * seconds))}" > "$engine_log" 2>&1 &
    engine_pid=$!
    trap '[ -n "$engine_pid" ] && kill "$engine_pid" 2>/dev/null || true' EXIT
fi

KVNB_FUZZ_SEED_DIR="$corpus" "$build_dir/KorvaneNimbrelStateFuzzer" "$corpus" -max_len=65536 -max_total_time="$seconds" "${options[@]}"

# The document reader's minute comes in two halves. The first grows a corpus of its own
# from the dictionary alone: small inputs run tens of thousands of times a second and find
# faults in short or truncated documents (a cut-off character reference) within seconds,
# which full states hide. The second starts from the processor corpus's whole saved
# states, A/B slots and all. New inputs go to its own folder; the processor corpus only
# seeds it. A state with both slots filled is about 5 KB: 16 KB leaves room for longer
# names and values and still reaches the reader's element and attribute limits.
first_half=$(( (seconds + 1) / 2 ))
second_half=$(( seconds - first_half > 0 ? seconds - first_half : 1 ))
"$build_dir/KorvaneNimbrelStateDocumentFuzzer" "$short_corpus" -max_len=16384 -max_total_time="$first_half" "${options[@]}"
"$build_dir/KorvaneNimbrelStateDocumentFuzzer" "$document_corpus" "$corpus" "$short_corpus" -max_len=16384 -max_total_time="$second_half" "${options[@]}"

if [ -n "$engine_pid" ]; then
    status=0
    wait "$engine_pid" || status=$?
    engine_pid=
    grep -E "^(stat::|SUMMARY|engine fuzzer:)|ERROR" "$engine_log" || true
    [ "$status" -eq 0 ] || { tail -n 60 "$engine_log"; exit "$status"; }
else
    run_engine_fuzzer "${KVNB_FUZZ_ENGINE_SECONDS:-$(( (2 * seconds + 2) / 3 ))}"
fi
