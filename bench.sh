#!/usr/bin/env bash
# Builds in Release and runs the benchmarks under bench/, then prints one line
# per comparison, both sides measured in the same run, interleaved:
#   BENCH <name> ours_ms=<x> ref_ms=<y> ratio=<x/y>
# A comparison is a pair of benchmarks named BM_<name>_ours and BM_<name>_ref.
# ./bench.sh [filter]   runs only the benchmarks whose names match the filter.
set -euo pipefail
source "$(dirname "$0")/tools/setup.sh"
source "$ZM_ROOT/tools/testrun.sh"
zm_install_packages
zm_build "$ZM_ROOT/build-release" -DCMAKE_BUILD_TYPE=Release -DZM_BENCH=ON -DZM_TESTS=OFF
filter=${1:-.}
# The results, and the benchmarks' temporary folder, in a folder of the
# run's own; what the benchmarks leave in /tmp and /dev/shm goes with it.
zm_tool_home bench
out=$zm_tool_home
for program in "$ZM_ROOT"/build-release/bench/bench_*; do
  [ -f "$program" ] && [ -x "$program" ] || continue  # not the autogen folders
  name=$(basename "$program")
  "$program" --benchmark_filter="$filter" --benchmark_repetitions="${ZM_BENCH_REPETITIONS:-5}" \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_format=json --benchmark_out="$out/$name.json" --benchmark_out_format=json >/dev/null
done
/usr/bin/python3 "$ZM_ROOT/tools/bench_summary.py" "$out"/*.json
