#!/usr/bin/env bash
# Prints the engine's speed figures, pinned to one core, as medians: every layout,
# block sizes, the watchers and each instruction-set path, then the stages of a piece.
# With a baseline build, the 7.1.4 and stereo blocks of both builds in alternating runs
# and their ratio. Then each stage quiet and beside memory-heavy neighbours (a 7.1.4
# engine on every other core) in alternating phases, and how much each grew. Then the
# plug-in's VST3 and LV2 beside the engine alone, the stereo plug-in beside peer reverbs,
# and the baseline's VST3 beside this build's (when the hosted benchmark is built).
#
#     bench/figures.sh <build> [core] [baseline build]
#
# KVNB_NEIGHBOURS names the neighbours' cores (a list such as 0-3,8; default every
# core but the measured one; "none" leaves out the run under load).
set -euo pipefail

build=${1:?usage: bench/figures.sh <build> [core] [baseline build]}
core=${2:-13}
baseline=${3:-}
pin="taskset -c $core"
medians="--benchmark_repetitions=5 --benchmark_report_aggregates_only=true"
bench="$build/bench/KorvaneNimbrelBench"
hosted="$build/bench/KorvaneNimbrelHostedBench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# "name<TAB>ns per sample and channel" for each median line of a benchmark's output
# (the counter comes with an SI prefix of its own: ps, ns or us).
counters() {
    awk '/_median/ && match($0, /ns_per_sample_channel=[0-9.]+[pnum]?s/) {
             name = substr($0, 1, index($0, "  ") - 1)
             sub(/(\/iterations:[0-9]+)?\/manual_time_median$/, "", name)
             value = substr($0, RSTART + 22, RLENGTH - 22)
             unit = substr(value, length(value) - 1)
             scale = unit == "ps" ? 0.001 : unit == "us" ? 1000 : unit == "ms" ? 1000000 : 1
             print name "\t" (value + 0) * scale
         }'
}

# The median over runs of each name's figure in a counters file, in first-seen order.
median_by_name() {
    awk -F'\t' '{ if (!($1 in n)) order[++names] = $1; v[$1, ++n[$1]] = $2 }
                END {
                    for (i = 1; i <= names; ++i) {
                        k = order[i]; m = n[k]
                        for (a = 1; a <= m; ++a) s[a] = v[k, a] + 0
                        for (a = 2; a <= m; ++a) for (b = a; b > 1 && s[b - 1] > s[b]; --b) { t = s[b]; s[b] = s[b - 1]; s[b - 1] = t }
                        print k "\t" (m % 2 ? s[(m + 1) / 2] : (s[m / 2] + s[m / 2 + 1]) / 2)
                    }
                }' "$1"
}

# Two median files side by side: name, first, second, second / first.
side_by_side() {
    awk -F'\t' -v first="$3" -v second="$4" \
        'NR == FNR { a[$1] = $2; next }
         FNR == 1 { printf "%-44s %9s %9s %7s\n", "ns per sample and channel", first, second, "ratio" }
         ($1 in a) { printf "%-44s %9.2f %9.2f %7.3f\n", $1, a[$1], $2, $2 / a[$1] }' "$1" "$2"
}

echo "core $core; load: $(cut -d' ' -f1-3 /proc/loadavg)"

$pin "$bench" --benchmark_filter='^engine/' $medians 2>&1 | grep -E '_median|Benchmark'
$pin "$bench" --benchmark_filter='^stage/' --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>&1 | grep -E '_median'

# The widest path a benchmark program holds that this processor runs: each build is
# compared on the path its engine would choose here.
widest_path() {
    local listed flag
    listed=$("$1" --benchmark_list_tests)
    grep -q '^engine/7.1.4/512/avx512/' <<< "$listed" || { echo avx2; return; }
    for flag in avx512f avx512vl avx512dq avx512bw; do
        grep -qw "$flag" /proc/cpuinfo || { echo avx2; return; }
    done
    echo avx512
}

# Many short repetitions, so a time slice another program takes spoils few of them.
short="--benchmark_repetitions=9 --benchmark_min_time=0.1 --benchmark_report_aggregates_only=true"

if [ -n "$baseline" ]; then
    baseline_path=$(widest_path "$baseline/bench/KorvaneNimbrelBench")
    build_path=$(widest_path "$bench")
    echo "this build ($build_path) beside the baseline ($baseline, $baseline_path), alternating runs:"
    for run in 1 2 3 4 5; do
        $pin "$baseline/bench/KorvaneNimbrelBench" --benchmark_filter="^engine/(7.1.4|stereo)/512/$baseline_path/" $short 2>&1 \
            | counters | sed "s#/$baseline_path\t#\t#" >> "$work/baseline"
        $pin "$bench" --benchmark_filter="^engine/(7.1.4|stereo)/512/$build_path/" $short 2>&1 \
            | counters | sed "s#/$build_path\t#\t#" >> "$work/build"
    done
    side_by_side <(median_by_name "$work/baseline") <(median_by_name "$work/build") baseline build
fi

neighbours=${KVNB_NEIGHBOURS:-$(seq 0 $(( $(nproc) - 1 )) | grep -vx "$core" | paste -sd,)}

if [ "$neighbours" != none ]; then
    echo "quiet and beside a 7.1.4 engine on each of cores $neighbours, in alternating phases:"
    $pin "$build/bench/KorvaneNimbrelLoadBench" "$neighbours" 7
fi

if [ -x "$hosted" ]; then
    $pin "$hosted" hosted 7.1.4
    $pin "$hosted" hosted stereo
    $pin "$hosted" peers

    if [ -n "$baseline" ]; then
        $pin "$hosted" "$baseline/KorvaneNimbrel_artefacts/Release/VST3/Korvane Nimbrel.vst3" \
                       "$build/KorvaneNimbrel_artefacts/Release/VST3/Korvane Nimbrel.vst3"
    fi
fi

echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
