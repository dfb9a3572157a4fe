#!/usr/bin/env bash
# Installs what is missing, builds and runs every test.
#   ./test.sh                 build/        all tests, each test program whole, its tests shuffled
#   ./test.sh --asan          build-asan/   all tests with AddressSanitizer and UBSan
#   ./test.sh --tsan          build-tsan/   every test of the threaded folders and every concurrency suite with ThreadSanitizer
#   ./test.sh --fuzz          build-fuzz/   each fuzz target for ZM_FUZZ_SECONDS (60) with clang, up to the first finding
# Further arguments go to ctest, e.g. ./test.sh -R LanguageChoice; after
# --fuzz they name the targets to run, e.g. ./test.sh --fuzz usb2reply fx3_table
set -euo pipefail
source "$(dirname "$0")/tools/setup.sh"
source "$ZM_ROOT/tools/testrun.sh"

# The run itself goes on in a session of its own (zm_run_in_session), so
# that an interrupt ends every test process it started. What may have to ask
# for a password (sudo) comes before, and so does the test home, which this
# shell removes however the run ends (its guard, when SIGKILL ends this
# shell; its name carries the run's mark, so that the next run removes it
# when even the guard could not). ZM_TEST_SESSION: the process id of this
# shell, for the run within to know itself; zm_run_in_session exports the
# run's mark, ZM_TEST_RUN (run<that id>), which the tests put into the names
# of what they make in /tmp and /dev/shm.
if [ "${ZM_TEST_SESSION:-}" != "$PPID" ]; then
  zm_stage install zm_install_packages
  zm_remove_stale_entries
  ZM_TEST_HOME=$(zm_run_folder test-home $$)
  trap 'rm -rf "$ZM_TEST_HOME"' EXIT
  zm_test_home "$ZM_TEST_HOME"
  export ZM_TEST_HOME ZM_TEST_SESSION=$$
  zm_run_folders=("$ZM_TEST_HOME")
  zm_run_in_session "$BASH" "$ZM_ROOT/test.sh" "$@"
  exit
fi

mode=plain
if [ $# -gt 0 ] && [[ "$1" == --* ]] && [[ "$1" =~ ^--(asan|tsan|fuzz)$ ]]; then
  mode=${1#--}
  shift
fi
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
# Test processes at once (see the plain run below).
processes=$jobs
# The parts each test program runs in. The plain run takes each program
# whole, so that every test meets every other one of its program in some
# order; the sanitizer runs, whose programs take several times as long, in
# parts that the cores share out.
parts=$((jobs * 2))

# Runs every test program of build folder $1 (or those named in
# $ZM_PROGRAMS), split into $2 parts by GoogleTest's sharding, one process
# per part and $processes processes at once; further arguments go to every
# process. Each part prints its time and the tests it skipped, each with its
# reason (a skip for no declared reason fails the program,
# tests/support/SkipCheck.h); a process that fails prints its output; one left waiting ends after $ZM_PROGRAM_TIMEOUT seconds. The
# programs whose parts take longest start first (then the others by name),
# so that the last parts to end are short ones.
long_programs='tests_e2e tests_drivers tests_imaging tests_view'
program_order() {
  local build=$1 name
  for name in $long_programs; do
    [ -x "$build/tests/$name" ] && printf '%s\0' "$build/tests/$name"
  done
  zm_test_programs "$build" |
    grep -zv -E "/($(tr ' ' '|' <<<"$long_programs"))\$" || true
}
run_programs() {
  local build=$1 shards=$2 program shard
  shift 2
  while IFS= read -r -d '' program; do
    if [ -n "${ZM_PROGRAMS:-}" ] && [[ " $ZM_PROGRAMS " != *" $(basename "$program") "* ]]; then
      continue
    fi
    for ((shard = 0; shard < shards; shard++)); do
      printf '%s\0%s\0' "$program" "$shard"
    done
  done < <(program_order "$build") |
    SHARDS=$shards xargs -0 -r -n 2 -P "$processes" bash -c '
      program=${*: -2:1} shard=${*: -1}
      set -- "${@:1:$#-2}"
      name="$(basename "$program") part $((shard + 1)) of $SHARDS"
      log=$(mktemp)
      start=$SECONDS
      if GTEST_TOTAL_SHARDS=$SHARDS GTEST_SHARD_INDEX=$shard \
         timeout "${ZM_PROGRAM_TIMEOUT:-600}" "$program" --gtest_brief=1 "$@" >"$log" 2>&1; then
        echo "$name: passed in $((SECONDS - start)) s"
        grep "^Skipped: " "$log" || true
        rm -f "$log"
      else
        echo "$name: FAILED after $((SECONDS - start)) s"
        cat "$log"
        rm -f "$log"
        exit 1
      fi' _ "$@"
}

# Every run takes the tests of each part in a random order, so that a test
# that passes only after (or only without) another fails. The seed is
# printed; ZM_SHUFFLE_SEED repeats an order.
shuffle_seed=${ZM_SHUFFLE_SEED:-$((RANDOM % 99999 + 1))}
shuffle=(--gtest_shuffle --gtest_random_seed="$shuffle_seed")

# Every test: the test programs in $parts parts each, one process a part
# (started one process per test, the libraries' start-up, and under a
# sanitizer its own, cost more than most tests themselves); the other tests
# (fuzz replays, layer and link checks) through ctest. A chosen subset runs
# through ctest, one process per test, as asked. The checks that read the
# sources alone (label "source") run in the plain build only.
run_every_test() {
  local build=$1 rc=0 others='^gtest_'
  shift
  if [ $# -gt 0 ]; then
    ctest --test-dir "$build" --output-on-failure -j "$jobs" "$@"
    return
  fi
  [ "$mode" = plain ] || others='^gtest_|^source$'
  ctest --test-dir "$build" --output-on-failure -j "$jobs" -LE "$others" || rc=1
  if [ "$parts" -eq 1 ]; then
    echo "== each test program whole, its tests shuffled with seed $shuffle_seed"
  else
    echo "== the test programs in $parts parts, their tests shuffled with seed $shuffle_seed"
  fi
  ZM_PROGRAM_TIMEOUT=1800 run_programs "$build" "$parts" "${shuffle[@]}" || rc=1
  return $rc
}

# Under ThreadSanitizer: the test programs of the folders named in $2 whole,
# as run_every_test runs them, and the concurrency suites (named
# ...Concurrency) of the other test programs. A chosen subset runs through
# ctest as asked.
run_threaded() {
  local build=$1 folders=" $2 " rc=0 program name whole=() others=()
  shift 2
  if [ $# -gt 0 ]; then
    run_every_test "$build" "$@"
    return
  fi
  while IFS= read -r -d '' program; do
    name=$(basename "$program")
    if [[ "$folders" == *" ${name#tests_} "* ]]; then
      whole+=("$name")
    else
      others+=("$name")
    fi
  done < <(zm_test_programs "$build")
  ZM_PROGRAMS="${whole[*]}" run_every_test "$build" || rc=1
  if [ ${#others[@]} -gt 0 ]; then
    ZM_PROGRAMS="${others[*]}" ZM_PROGRAM_TIMEOUT=1800 run_programs "$build" 1 --gtest_filter='*Concurrency*' "${shuffle[@]}" || rc=1
  fi
  return $rc
}

# Each fuzz target of build-fuzz (those named, when any are) for
# $ZM_FUZZ_SECONDS, with a temporary folder of its own that it must leave
# empty. The first report of a sanitizer or a failed check ends the target,
# and the run: its report and the input that made it are printed, the input
# kept under build-fuzz/findings/.
fuzz_targets() {
  local seconds=${ZM_FUZZ_SECONDS:-60} findings target name work runs left reproducer
  findings=$ZM_ROOT/build-fuzz/findings
  mkdir -p "$findings"
  for target in "$ZM_ROOT"/build-fuzz/tests/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    name=$(basename "$target")
    name=${name#fuzz_}
    if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then
      continue
    fi
    work=$(mktemp -d)
    mkdir "$work/corpus" "$work/tmp"
    cp -r "$ZM_ROOT/tests/fuzz/corpus/$name/." "$work/corpus/" 2>/dev/null || true
    echo "== fuzzing $name for ${seconds}s"
    if TMPDIR=$work/tmp "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -detect_leaks=0 -print_final_stats=1 \
         -artifact_prefix="$findings/$name-" "$work/corpus" >"$work/log" 2>&1; then
      runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")
      echo "$name: ${runs:-0} inputs, $(sed -n 's/^stat::average_exec_per_sec: *//p' "$work/log") inputs/s"
      left=$(find "$work/tmp" -mindepth 1 -maxdepth 1 -printf '%f\n')
      rm -rf "$work"
      [ -z "$left" ] && continue
      echo "$name: FAILED: it left these in its temporary folder:"
      echo "$left"
      return 1
    fi
    echo "$name: FAILED"
    # The report: from its first line (a sanitizer's, UBSan's or
    # libFuzzer's own) to the end; the whole output when none is found.
    awk '/runtime error:|==[0-9]+== *ERROR|^ERROR: libFuzzer|^SUMMARY:/ { found = 1 } found' "$work/log" >"$work/report"
    if [ -s "$work/report" ]; then cat "$work/report"; else cat "$work/log"; fi
    reproducer=$(sed -n 's/.*Test unit written to \(.*\)$/\1/p' "$work/log" | tail -n 1)
    echo "reproducer: ${reproducer:-none written}"
    [ -n "$reproducer" ] && echo "run it again: $target $reproducer"
    rm -rf "$work"
    return 1
  done
}

case $mode in
  plain)
    ZM_BUILD_TARGET=zm_tests zm_stage build-plain zm_build_plain
    # Without a sanitizer the end-to-end tests spend most of their time
    # waiting for the simulated devices and the program's own timers: two
    # test processes a core keep the cores busy meanwhile.
    processes=$((jobs * 2))
    parts=1
    zm_stage test-plain zm_leaving_nothing run_every_test "$ZM_ROOT/build" "$@"
    ;;
  asan)
    ZM_BUILD_TARGET=zm_tests zm_stage build-asan zm_build "$ZM_ROOT/build-asan" -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DZM_SANITIZE=address
    # The end-to-end tests keep a core busy only two thirds of the time
    # under AddressSanitizer: three test processes for two cores.
    processes=$((jobs + (jobs + 1) / 2))
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
    export LSAN_OPTIONS=suppressions=$ZM_ROOT/tests/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    zm_stage test-asan zm_leaving_nothing run_every_test "$ZM_ROOT/build-asan" "$@"
    ;;
  tsan)
    # Every test of the folders whose code runs threads, and the concurrency
    # suites of every other folder; of those only the files that hold the
    # suites are built.
    threaded='camera drivers e2e media view'
    ZM_BUILD_TARGET=zm_tests zm_stage build-tsan zm_build "$ZM_ROOT/build-tsan" -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DZM_SANITIZE=thread \
      "-DZM_TEST_FOLDERS=${threaded// /;}" -DZM_TEST_CONCURRENCY_SUITES=ON
    # The longest access history, so that the earlier access of a report
    # keeps its stack for the library filter of the test programs
    # (tests/support/LibraryRaceFilter) to judge. Races are not grouped by
    # address: the runtime keeps every racy address it met in one list that
    # it searches at each race, which makes the libraries' own races over
    # whole frame buffers (left out, but met again at every frame) cost time
    # that grows with the square of their count.
    export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:history_size=7:suppress_equal_addresses=0:suppressions=$ZM_ROOT/tests/tsan.supp
    # GLib's slice allocator hands blocks between threads through caches
    # ThreadSanitizer cannot follow; plain malloc shows the real hand-offs.
    export G_SLICE=always-malloc
    zm_stage test-tsan zm_leaving_nothing run_threaded "$ZM_ROOT/build-tsan" "$threaded" "$@"
    ;;
  fuzz)
    zm_build "$ZM_ROOT/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZM_FUZZ=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    # The fuzz programs run on the sanitizer's own allocator and threads.
    # Freed memory waits in a quarantine of 256 MB (the sanitizer's own
    # default) before it is used again: a use of a freed block is reported
    # until that much was freed after it, and a block larger than the
    # quarantine is used again at once, unseen. The most a device target
    # frees at once is a KEZ camera's frame ring of four 30 MB slots with its
    # 30 MB transfer buffer: a write through that ring once the next camera
    # has made its own is reported with 256 MB, not with 128.
    # The device targets make and free buffers of megabytes for every input:
    # the sanitizer's shadow of them goes on huge pages and is cleared in
    # place instead of handed back to the system, so that its pages are not
    # faulted in afresh for each input.
    # Leaks are not looked for (Qt keeps its caches to the end), so libFuzzer
    # does not run each new input twice to look for them either. Free memory
    # is not given back to the system every few seconds: the next inputs
    # would fault it in again, huge page by huge page. Each allocation keeps
    # the 10 innermost calls that made it and freed it (not 30): walking and
    # storing the stack was an eighth of a camera target's time. The report
    # of a finding still shows every call of the faulty access, and a run of
    # the target on the kept input shows the whole stacks.
    export ASAN_OPTIONS=detect_leaks=0:no_huge_pages_for_shadow=0:clear_shadow_mmap_threshold=1099511627776:quarantine_size_mb=256:allocator_release_to_os_interval_ms=-1:malloc_context_size=10
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:report_error_type=1
    zm_leaving_nothing fuzz_targets "$@"
    ;;
esac
