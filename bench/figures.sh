#!/usr/bin/env bash
# Prints the engine's speed figures, pinned to one core, as medians of five runs:
# every layout, block sizes, the watchers and each instruction-set path, then the
# stages of a piece, then (when both are given) a build of another revision in the
# same run and the hosted VST3 comparison.
#
#     bench/figures.sh <build> [core] [baseline build]
set -euo pipefail

build=${1:?usage: bench/figures.sh <build> [core] [baseline build]}
core=${2:-13}
baseline=${3:-}
pin="taskset -c $core"
medians="--benchmark_repetitions=5 --benchmark_report_aggregates_only=true"

echo "core $core; load: $(cut -d' ' -f1-3 /proc/loadavg)"

$pin "$build/bench/KorvaneNimbrelBench" --benchmark_filter='^engine/' $medians 2>&1 | grep -E '_median|Benchmark'

if [ -n "$baseline" ]; then
    echo "baseline ($baseline):"
    $pin "$baseline/bench/KorvaneNimbrelBench" --benchmark_filter='engineBlock' $medians 2>&1 | grep -E '_median|Benchmark'
fi

$pin "$build/bench/KorvaneNimbrelBench" --benchmark_filter='^stage/' --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>&1 | grep -E '_median'

hosted="$build/bench/KorvaneNimbrelHostedBench_artefacts/Release/KorvaneNimbrelHostedBench"

if [ -n "$baseline" ] && [ -x "$hosted" ]; then
    $pin "$hosted" "$baseline/KorvaneNimbrel_artefacts/Release/VST3/Korvane Nimbrel.vst3" \
                   "$build/KorvaneNimbrel_artefacts/Release/VST3/Korvane Nimbrel.vst3" 15
fi

echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
