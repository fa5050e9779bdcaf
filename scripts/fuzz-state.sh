#!/usr/bin/env bash
# Builds the two state fuzzers with clang (libFuzzer, address and undefined-behaviour
# sanitizers) and runs each for a bounded time: the processor-level one, then the
# document reader alone, which starts from the processor fuzzer's corpus. Exits
# non-zero when either finds a crash, a hang or a broken invariant; the input that
# did it lands in the build folder.
#   KVNB_FUZZ_SECONDS    run time of each fuzzer (default 60)
#   KVNB_FUZZ_BUILD_DIR  build folder (default build-fuzz)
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
cmake --build "$build_dir" -j "$jobs" --target KorvaneNimbrelStateFuzzer KorvaneNimbrelStateDocumentFuzzer

corpus="$build_dir/corpus"
document_corpus="$build_dir/corpus-document"
mkdir -p "$corpus" "$document_corpus"

export UBSAN_OPTIONS=print_stacktrace=1
options=(-dict=tests/fuzz/state.dict -timeout=10 -rss_limit_mb=4096
         -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$build_dir/")

KVNB_FUZZ_SEED_DIR="$corpus" "$build_dir/KorvaneNimbrelStateFuzzer" "$corpus" -max_len=65536 "${options[@]}"

# New inputs go to its own folder; the processor corpus only seeds it. A saved state
# with both A/B slots filled is about 5 KB: 16 KB leaves room for longer names and
# values and still reaches the reader's element and attribute limits.
"$build_dir/KorvaneNimbrelStateDocumentFuzzer" "$document_corpus" "$corpus" -max_len=16384 "${options[@]}"
