#!/usr/bin/env bash
# Runs the tests of one test program again and again while every core is
# kept busy, and counts the runs that passed: how a test behaves on a
# loaded machine, as CI's two busy cores leave it.
#   tools/loaded_runs.sh <runs> <test program> <gtest filter> [build folder]
#   e.g. tools/loaded_runs.sh 20 tests_e2e '*J5*' build-tsan
# The load is one busy loop per core (ZM_LOAD_WORKERS sets how many), each
# ended with the runs; each run has ZM_RUN_TIMEOUT seconds (default 600).
# A failed run's output is kept as <build>/loaded-<n>.log. The status is
# the count of failed runs (0: every run passed).
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/setup.sh"
source "$root/tools/testrun.sh"
# A failed run is counted, not the end of the script.
set +e
runs=$1 program=$2 filter=$3
build=$(realpath -m "$root/${4:-build}")
workers=${ZM_LOAD_WORKERS:-$(nproc)}
timeout=${ZM_RUN_TIMEOUT:-600}

# The runs' home and temporary folder, which go with what the tests left in
# /tmp and /dev/shm when the script ends. The runs and the busy loops go on
# in a session of their own (zm_run_in_session), which ends with the script
# however it ends: by an interrupt, or by SIGKILL (through its guard, which
# then removes the folder too).
if [ "${ZM_LOADED_SESSION:-}" != "$PPID" ]; then
  zm_tool_home loaded
  zm_test_home "$zm_tool_home"
  export ZM_LOADED_SESSION=$$
  zm_run_folders=("$zm_tool_home")
  zm_run_in_session "$BASH" "$0" "$@"
  exit
fi
export QT_QPA_PLATFORM=offscreen

load=()
stop_load() {
  [ ${#load[@]} -gt 0 ] && kill "${load[@]}" 2>/dev/null
  wait 2>/dev/null
}
trap stop_load EXIT
for _ in $(seq "$workers"); do
  bash -c 'while :; do :; done' &
  load+=($!)
done

failed=0
for n in $(seq "$runs"); do
  start=$SECONDS
  log="$build/loaded-$n.log"
  if timeout -k 10 "$timeout" "$build/tests/$program" --gtest_filter="$filter" >"$log" 2>&1; then
    echo "run $n: passed in $((SECONDS - start)) s"
    rm -f "$log"
  else
    echo "run $n: FAILED after $((SECONDS - start)) s (output in $log)"
    grep -E '^\[  FAILED|Failure|ThreadSanitizer|watchdog' "$log" | head -n 5
    failed=$((failed + 1))
  fi
done
echo "$((runs - failed)) of $runs runs passed with $workers busy loops"
exit "$failed"
