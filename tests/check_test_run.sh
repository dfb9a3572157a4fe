#!/usr/bin/env bash
# The frame of a test run (tools/testrun.sh) itself.
#   check_test_run.sh leftovers   what a stage leaves in the temporary folders fails it, what
#                                 others make meanwhile does not: the run knows its entries
#                                 by its mark
#   check_test_run.sh defaults    unless told otherwise, the check looks at /tmp, /var/tmp and
#                                 /dev/shm
#   check_test_run.sh interrupt   an interrupted run ends every process it started and removes
#                                 the entries with its mark
#   check_test_run.sh tools       the tools that run test programs, benchmarks or the program
#                                 give them a folder and a mark of their own, and leave nothing,
#                                 nor take another run's entries
#   check_test_run.sh programs    a run takes the executable tests_<name> files of a build as its
#                                 test programs, not what an interrupted link left beside them
#   check_test_run.sh killed      a run, and the loaded-runs tool, ended by SIGKILL: every process
#                                 of it ends, and its folders and the entries with its mark go,
#                                 never while a process of the run goes on, also when the
#                                 run's shell is killed the moment the run starts
#   check_test_run.sh stale       a run removes what test programs left when they could not: those
#                                 started by hand (mark pid<N>, process N gone) and those of a run
#                                 that is gone with them (mark run<R>, R, the program and every
#                                 process of the run gone), runs' homes and tools' folders among
#                                 them, also in $TMPDIR, and nothing else
set -euo pipefail
ZM_TOOLS="$(cd "$(dirname "$0")/.." && pwd)/tools"
source "$ZM_TOOLS/testrun.sh"
work=$(mktemp -d)
others=()
# Entries this check makes in the real shared folders (defaults).
planted=()
# Whatever the check started ends with it, also when a case fails.
trap 'kill -KILL "${others[@]}" $(cat "$work/pids" "$work/stray" 2>/dev/null) 2>/dev/null || true
      rm -rf "$work" "${planted[@]}"' EXIT

fail() {
  echo "FAILED: $*"
  exit 1
}

# Waits for process $1 to end, up to 60 s: a run that ends its processes
# looks through every process of the machine a few times, which on a busy
# machine with many processes takes seconds.
await_end() {
  local tenths
  for ((tenths = 0; tenths < 600; tenths++)); do
    zm_read_process "$1" && [ "$zm_state" != Z ] || return 0
    sleep 0.1
  done
  return 1
}

# Stand-ins for /tmp, /var/tmp and /dev/shm ($S_TMP, $S_VAR, $S_SHM), so
# that what other programs of the machine make there while this check runs
# plays no part.
stand_in_folders() {
  export S_TMP=$work/tmp-shared S_VAR=$work/var-shared S_SHM=$work/shm-shared
  mkdir -p "$S_TMP" "$S_VAR" "$S_SHM"
  export ZM_SHARED_TMP_FOLDERS="$S_TMP $S_VAR $S_SHM"
}

leftovers() {
  local tmp shm output own
  stand_in_folders
  tmp=$S_TMP shm=$S_SHM
  # The run's mark: this check's own, not that of a run it may be part of.
  export ZM_TEST_HOME=$work/home ZM_TEST_RUN=run$$
  own=$ZM_TEST_RUN
  mkdir -p "$ZM_TEST_HOME"
  : >"$tmp/zm-made-before"
  # A process of another session, such as a test of another run.
  setsid sleep 600 >/dev/null 2>&1 &
  others+=($!)
  disown
  export OTHER=$!

  # Pairs: what the stage does, and the entry the check must name ("" when
  # the stage must pass).
  local cases=(
    'true' ''
    'touch "$TMPDIR/x"; rm "$TMPDIR/x"; touch "$S_TMP/zm-gone"; rm "$S_TMP/zm-gone"' ''
    'touch "$TMPDIR/kept"' "$work/home/tmp/kept"
    'mkdir "$TMPDIR/folder"' "$work/home/tmp/folder"
    'touch "$S_TMP/other-program-file" "$S_SHM/sem.other"' ''
    'touch "$S_TMP/zm-made-before"' ''
    # With the run's mark, whatever other numbers the names hold (here the
    # id of a running process of another session, and another's mark).
    'mkdir "$S_TMP/zm_test_${ZM_TEST_RUN}_Ab12cd"' "$tmp/zm_test_${own}_Ab12cd"
    'touch "$S_SHM/zmtest-fx3-$ZM_TEST_RUN-$OTHER-1.lock"' "$shm/zmtest-fx3-$own-$OTHER-1.lock"
    'mkdir "$S_VAR/zm-diskbench-$ZM_TEST_RUN-$OTHER-1-Ab12cd"' "$S_VAR/zm-diskbench-$own-$OTHER-1-Ab12cd"
    'touch "$S_TMP/ZM_TEST_NO_RUNTIME_pid$OTHER-$ZM_TEST_RUN"' "$tmp/ZM_TEST_NO_RUNTIME_pid$OTHER-$own"
    # Without a mark, also when named after a running process: process 1
    # always runs, $OTHER runs in another session, and the stray one of
    # this run still runs.
    'bash -c '\''touch "$S_TMP/zm_slot_1_$$"'\''' "$tmp/zm_slot_1_"
    'touch "$S_TMP/zm-roic-$OTHER-1"' "$tmp/zm-roic-$OTHER-1"
    'bash -c '\''touch "$S_SHM/zmtest-fx3-$$-1"'\''' "$shm/zmtest-fx3-"
    'mkdir "$S_TMP/Zm_Test_folder"' "$tmp/Zm_Test_folder"
    'touch "$S_TMP/zm-roic-x$ZM_TEST_RUN-1"' "$tmp/zm-roic-x$own-1"
    'sleep 600 >/dev/null 2>&1 & echo $! >"$S_TMP/../stray"; touch "$S_TMP/zm-roic-$!-1"' "$tmp/zm-roic-"
    # With the mark of another run or of a test program started by hand,
    # running or not, and a run's mark that only begins like this one's.
    'touch "$S_TMP/zm_test_run1_Ab12cd" "$S_SHM/zmtest-fx3t-run$OTHER-$OTHER-2"' ''
    'touch "$S_TMP/zm-roic-pid$OTHER-$OTHER-1" "$S_SHM/zmfuzz-fx3-pid1-1-1.lock"' ''
    'touch "$S_TMP/zm-roic-${ZM_TEST_RUN}0-1-1"' ''
  )
  if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1; then
    cases+=('touch "$S_TMP/zm_of_nobody"; chown nobody "$S_TMP/zm_of_nobody"' '')
  fi
  local i stage expected
  for ((i = 0; i < ${#cases[@]}; i += 2)); do
    stage=${cases[i]} expected=${cases[i + 1]}
    if output=$(zm_leaving_nothing bash -c "$stage" 2>&1); then
      [ -z "$expected" ] || fail "a stage that did '$stage' passed"
    else
      [ -n "$expected" ] || fail "a stage that did '$stage' failed: $output"
      grep -qF -- "$expected" <<<"$output" || fail "the check of '$stage' did not name $expected: $output"
    fi
    [ ! -e "$ZM_TEST_HOME/tmp" ] || fail "the stage's temporary folder stayed after '$stage'"
    find "$tmp" "$S_VAR" "$shm" -mindepth 1 -maxdepth 1 ! -name zm-made-before -exec rm -rf {} +
    if [ -s "$work/stray" ]; then
      kill -KILL "$(<"$work/stray")"
      rm "$work/stray"
    fi
  done
}

defaults() {
  # Entries with this check's own mark in the real /tmp and /dev/shm: no
  # other run counts them, and the check removes them.
  unset ZM_SHARED_TMP_FOLDERS
  export ZM_TEST_HOME=$work/home ZM_TEST_RUN=run$$
  mkdir -p "$ZM_TEST_HOME"
  local folder output
  for folder in /tmp /var/tmp /dev/shm; do
    [ -d "$folder" ] || fail "$folder is missing"
    planted+=("$folder/zm-check-$ZM_TEST_RUN-1")
  done
  if output=$(zm_leaving_nothing touch "${planted[@]}" 2>&1); then
    fail "a stage that left ${planted[*]} passed"
  fi
  for folder in "${planted[@]}"; do
    grep -qxF -- "$folder" <<<"$output" || fail "the check did not name $folder: $output"
  done
}

# Starts a run (zm_run_in_session, its zm_run_folders the folders named
# after $1) whose processes keep going: one under timeout (a process group
# of its own) and one that ignores the request to stop. Before they start,
# the run does $1 (makes entries). Returns once both run, with the runner's
# process id in $runner and theirs in $work/pids.
start_stubborn_run() {
  local made=$1 tenths pids=$work/pids
  shift
  printf '%s\n' "$made" \
    "timeout 600 bash -c 'echo \$\$ >>\"$pids\"; exec sleep 600' &" \
    "bash -c 'trap \"\" TERM; echo \$\$ >>\"$pids\"; exec sleep 600' &" \
    "wait" >"$work/run"
  ZM_END_SECONDS=1 bash -c 'source "$1"; run=$2; shift 2; zm_run_folders=("$@"); zm_run_in_session bash "$run"' _ \
    "$ZM_TOOLS/testrun.sh" "$work/run" "$@" &
  runner=$!
  for ((tenths = 0; tenths < 600; tenths++)); do
    [ "$(cat "$pids" 2>/dev/null | wc -l)" -eq 2 ] && break
    sleep 0.1
  done
  [ "$(cat "$pids" 2>/dev/null | wc -l)" -eq 2 ] || fail "the run's processes never started"
}

interrupt() {
  # The run makes entries with its mark and with another's.
  local runner rc=0 pid pids=$work/pids entry
  stand_in_folders
  start_stubborn_run 'touch "$S_TMP/zm_test_${ZM_TEST_RUN}_Ab12cd" "$S_TMP/zm_test_run1_Ab12cd"
mkdir "$S_SHM/zmtest-fx3-$ZM_TEST_RUN-1-1" && touch "$S_SHM/zmtest-fx3-pid1-1-1.lock"'
  kill -TERM "$runner"
  await_end "$runner" || fail "the interrupted runner did not end"
  wait "$runner" || rc=$?
  [ "$rc" -eq 130 ] || fail "the interrupted runner answered $rc, not 130"
  while read -r pid; do
    await_end "$pid" || fail "process $pid of the interrupted run is still running"
  done <"$pids"
  # The run's mark: run and the process id of the shell that ran it.
  for entry in "$S_TMP/zm_test_run${runner}_Ab12cd" "$S_SHM/zmtest-fx3-run$runner-1-1"; do
    [ ! -e "$entry" ] || fail "the interrupted run left $entry"
  done
  for entry in "$S_TMP/zm_test_run1_Ab12cd" "$S_SHM/zmtest-fx3-pid1-1-1.lock"; do
    [ -e "$entry" ] || fail "the interrupted run removed $entry, which another made"
  done
}

# The processes of the run marked $1: those whose environment names it.
run_processes() {
  local file pid
  while IFS= read -r file; do
    pid=${file#/proc/}
    pid=${pid%/environ}
    zm_read_process "$pid" && [ "$zm_state" != Z ] && echo "$pid"
  done < <(grep -lzxF "ZM_TEST_RUN=$1" /proc/[0-9]*/environ 2>/dev/null)
  return 0
}

# Waits for every process of the run marked $1 to end, up to 60 s (see
# await_end; a look through every process's environment takes a while on
# a busy machine, so the wait is counted on the clock); fails naming those
# left.
await_run_end() {
  local deadline=$((SECONDS + 60)) left
  while :; do
    left=$(run_processes "$1")
    [ -n "$left" ] || return 0
    [ $SECONDS -lt $deadline ] || break
    sleep 0.1
  done
  fail "processes of the run $1 are still running: $(for pid in $left; do tr '\0' ' ' <"/proc/$pid/cmdline"; echo; done)"
}

killed() {
  local runner mark tenths home others tool caller_tmp=$work/caller-tmp root=$work/checkout pids=$work/pids
  stand_in_folders
  mkdir -p "$caller_tmp"
  # A run as test.sh makes it, with a home, whose processes keep going, and
  # entries with its mark and with others'.
  home=$work/home-killed
  mkdir -p "$home"
  others=$(plant_others run1)
  start_stubborn_run 'touch "$S_TMP/zm_test_${ZM_TEST_RUN}_Ab12cd" "$S_SHM/zmtest-fx3-$ZM_TEST_RUN-1-1"' "$home"
  disown
  kill -KILL "$runner"
  await_run_end "run$runner"
  [ ! -e "$home" ] || fail "the killed run left its home"
  nothing_marked_left "the killed run" "run$runner"
  others_stayed "the killed run" "$others"
  rm -f $others "$pids"
  killed_as_it_starts

  # The loaded-runs tool, from a copy of the checkout whose test program
  # makes an entry with its mark and waits.
  mkdir -p "$root/tools"
  cp "$ZM_TOOLS"/*.sh "$root/tools/"
  stand_in_program "$root/build/tests/tests_waits" 'echo $$ >>"$ZM_STAND_PIDS"
: >"$S_TMP/zm-program-$ZM_TEST_RUN-$$-1"
exec sleep 600'
  others=$(plant_others run1)
  (cd "$work" && TMPDIR=$caller_tmp ZM_STAND_PIDS=$pids ZM_LOAD_WORKERS=2 ZM_END_SECONDS=1 \
     exec "$BASH" "$root/tools/loaded_runs.sh" 1 tests_waits '*' >"$work/tool.log" 2>&1) &
  tool=$!
  disown
  for ((tenths = 0; tenths < 600; tenths++)); do
    [ -s "$pids" ] && break
    sleep 0.1
  done
  [ -s "$pids" ] || fail "the loaded-runs tool ran no program: $(cat "$work/tool.log")"
  mark=run$tool
  [ -n "$(run_processes "$mark")" ] || fail "the loaded-runs tool's processes are not marked $mark"
  kill -KILL "$tool"
  await_run_end "$mark"
  [ -z "$(ls -A "$caller_tmp")" ] || fail "the killed loaded-runs tool left $(ls -A "$caller_tmp")"
  nothing_marked_left "the killed loaded-runs tool" "$mark"
  others_stayed "the killed loaded-runs tool" "$others"
}

# A run whose shell is killed as the run starts: the moment its shell would
# tell the guard of the run's session (a stand-in of the telling kills it
# then), or else the moment its command starts (the command kills it). The
# command goes on, and must not outlive its home (which the guard removes
# once it has ended every process of the run): it says so in
# $work/outlived when it does.
killed_as_it_starts() {
  local home=$work/home-at-start outlived=$work/outlived runner
  mkdir -p "$home"
  printf '%s\n' "kill -KILL \$PPID" \
    "for ((tenths = 0; tenths < 600; tenths++)); do [ -d '$home' ] || break; sleep 0.1; done" \
    "[ -d '$home' ] || : >'$outlived'" >"$work/run-at-start"
  bash -c 'source "$1"; zm_run_folders=("$2")
           zm_tell_guard() { [[ $2 != session* ]] || kill -KILL $BASHPID; echo "$2" >&"$1"; }
           zm_run_in_session bash "$3"' _ \
    "$ZM_TOOLS/testrun.sh" "$home" "$work/run-at-start" &
  runner=$!
  disown
  await_end "$runner" || fail "the run's shell killed as it started still runs"
  await_run_end "run$runner"
  [ ! -e "$outlived" ] || fail "a run killed as it started lost its home while it went on"
  [ ! -e "$home" ] || fail "a run killed as it started left its home"
}

# Writes the stand-in program $1, a bash script with the body $2.
stand_in_program() {
  mkdir -p "$(dirname "$1")"
  printf '#!%s\n%s\n' "$BASH" "$2" >"$1"
  chmod +x "$1"
}

# Plants entries of others in the stand-in shared folders: of the run marked
# $1 (the run a tool is started from), of another run and of a test program
# started by hand. Prints them.
plant_others() {
  local entry
  for entry in "$S_TMP/zm_test_$1-1-1-Ab12cd" "$S_VAR/zm-diskbench-run1-1-1-Ab12cd" \
               "$S_SHM/zmtest-fx3-pid1-1-1-0.lock"; do
    : >"$entry"
    echo "$entry"
  done
}

# Fails unless the entries named in $2 (one a line) are there, after $1.
others_stayed() {
  local entry
  while IFS= read -r entry; do
    [ -e "$entry" ] || fail "$1 removed $entry, another's"
  done <<<"$2"
}

# Fails when anything with the mark $2 is left in the stand-in shared
# folders after $1.
nothing_marked_left() {
  local left
  left=$(find "$S_TMP" "$S_VAR" "$S_SHM" -mindepth 1 -maxdepth 1 | while IFS= read -r entry; do
           ! zm_carries_mark "$entry" "$2" || echo "$entry"
         done)
  [ -z "$left" ] || fail "$1 left $left"
}

# zm_tool_home as a tool calls it, in a run and outside any, then the tool's
# exit: its own mark and temporary folder, and nothing of it left, nor
# anything of another taken. Then the tools themselves, run from a copy of
# the checkout with stand-ins for what they build and start.
tools() {
  local caller=run$$ caller_tmp=$work/caller-tmp others inherited mark folder home
  stand_in_folders
  mkdir -p "$caller_tmp"
  for inherited in "$caller" ""; do
    others=$(plant_others "$caller")
    (
      export ZM_TEST_RUN=$inherited TMPDIR=$caller_tmp
      zm_tool_home unit
      echo "$ZM_TEST_RUN|$TMPDIR|$zm_tool_home" >"$work/unit"
      : >"$TMPDIR/zm-made"
      : >"$S_TMP/zm-made-$ZM_TEST_RUN-1-1"
      : >"$S_SHM/zmtest-fx3-$ZM_TEST_RUN-1-1-0.lock"
      : >"$S_VAR/zm-diskbench-$ZM_TEST_RUN-1-1-Ab12cd"
    ) || fail "a tool's home failed"
    IFS='|' read -r mark folder home <"$work/unit"
    [[ $mark =~ ^run[0-9]+$ ]] && [ "$mark" != "$caller" ] ||
      fail "zm_tool_home, in a run marked '$inherited', gave the tool the mark '$mark', not one of its own"
    [ "$folder" = "$home/tmp" ] && [[ $home == "$caller_tmp"/zm-unit-"$mark"-* ]] ||
      fail "zm_tool_home gave the tool the temporary folder '$folder' in '$home', not one of its own named with its mark"
    [ -z "$(ls -A "$caller_tmp")" ] || fail "the tool's end left $(ls -A "$caller_tmp") in the temporary folder"
    nothing_marked_left "the tool's end" "$mark"
    others_stayed "the tool's end" "$others"
    rm -f $others
  done
  # No mark of a run (none given, or a word that only begins like one):
  # nothing is removed.
  others=$(plant_others "$caller")
  for mark in "" run pid; do
    ! zm_remove_run_entries "$mark" 2>/dev/null || fail "zm_remove_run_entries '$mark' did not refuse"
    others_stayed "zm_remove_run_entries '$mark'" "$others"
  done
  rm -f $others
  tool_scripts "$caller" "$caller_tmp"
}

# Each tool that runs test programs, benchmarks or the program, from a copy
# of the checkout whose programs are stand-ins, started in a run marked $1
# with the temporary folder $2: each program it starts sees a mark and a
# temporary folder of the tool's own, and what the programs make there and
# in the shared folders with the mark is gone when the tool ends, while the
# entries of others stay.
tool_scripts() {
  local caller=$1 caller_tmp=$2 root=$work/checkout bin=$work/bin records=$work/records
  local entry tool others name mark folder program
  mkdir -p "$root/tools" "$bin"
  cp "$ZM_TOOLS"/*.sh "$ZM_TOOLS"/*.py "$root/tools/"
  cp "$ZM_TOOLS/../bench.sh" "$root/"
  # A program the tools start: says what it was given, makes a file in its
  # temporary folder and entries with its mark in the shared ones (and a
  # benchmark's results where asked), then says it is done.
  for program in build/ZorMeasure build/tests/tests_e2e build/tests/tests_dialogs build/tests/tests_drivers \
                 build/tests/support/main_window_preview build/tests/support/overlay_preview \
                 build-release/bench/bench_Stand; do
    stand_in_program "$root/$program" 'echo "$(basename "$0")|${ZM_TEST_RUN:-}|${TMPDIR:-}" >>"$ZM_STAND_RECORDS"
: >"$TMPDIR/zm-program-file"
: >"$S_TMP/zm-program-$ZM_TEST_RUN-$$-1"
: >"$S_VAR/zm-program-$ZM_TEST_RUN-$$-2"
: >"$S_SHM/zm-program-$ZM_TEST_RUN-$$-3.lock"
for a; do case $a in --benchmark_out=*) echo "{\"benchmarks\": []}" >"${a#*=}" ;; esac; done
echo "done $PPID" >>"$ZM_STAND_RECORDS"'
  done
  # The set-up finds every package and builds nothing; the virtual screen
  # runs the command as it is; a pause takes no time. The screenshot falls
  # back to import (no screen to grab), which waits for the program beside
  # it to be done.
  stand_in_program "$bin/dpkg-query" 'printf "install ok installed"'
  stand_in_program "$bin/cmake" 'exit 0'
  stand_in_program "$bin/ccache" '[ "${1:-}" != --get-config ] || echo "$ZM_STAND_CACHE"'
  stand_in_program "$bin/xvfb-run" 'while [[ ${1:-} == -* ]]; do [ "$1" = -s ] && shift; shift; done
unset DISPLAY
exec "$@"'
  stand_in_program "$bin/openbox" 'exit 0'
  stand_in_program "$bin/sleep" 'exit 0'
  stand_in_program "$bin/import" 'for ((tries = 0; tries < 2400; tries++)); do
  grep -qx "done $PPID" "$ZM_STAND_RECORDS" && break
  "$ZM_REAL_SLEEP" 0.05
done
: >"${*: -1}"'
  # (screenshot_main.sh starts its program through screenshot.sh.)
  local scripts=(
    'tools/screenshot.sh shot.png'
    'tools/tour.sh out-tour'
    'tools/screenshot_dialogs.sh out-dialogs'
    'tools/screenshot_overlays.sh out-overlays'
    'bench.sh'
    'tools/loaded_runs.sh 1 tests_drivers *'
  )
  for entry in "${scripts[@]}"; do
    read -r -a tool <<<"$entry"
    others=$(plant_others "$caller")
    : >"$records"
    (cd "$work" && PATH=$bin:$PATH TMPDIR=$caller_tmp ZM_TEST_RUN=$caller ZM_STAND_RECORDS=$records \
       ZM_STAND_CACHE=$work/cache ZM_REAL_SLEEP=$(command -v sleep) ZM_SHOT_DELAY=0 ZM_LOAD_WORKERS=0 \
       "$BASH" "$root/${tool[0]}" "${tool[@]:1}" >"$work/tool.log" 2>&1) || true
    grep -qv '^done ' "$records" || fail "${tool[0]} ran no program: $(cat "$work/tool.log")"
    while IFS='|' read -r name mark folder; do
      [[ $mark =~ ^run[0-9]+$ ]] && [ "$mark" != "$caller" ] ||
        fail "${tool[0]} ran $name with the mark '$mark', not one of its own"
      [[ $folder == "$caller_tmp"/zm-*-"$mark"-*/tmp ]] ||
        fail "${tool[0]} ran $name with the temporary folder '$folder', not one of its own named with its mark"
      nothing_marked_left "${tool[0]}" "$mark"
    done < <(grep -v '^done ' "$records")
    [ -z "$(ls -A "$caller_tmp")" ] || fail "${tool[0]} left $(ls -A "$caller_tmp") in the temporary folder"
    others_stayed "${tool[0]}" "$others"
    rm -f $others
  done
}

programs() {
  local tests=$work/build/tests found
  mkdir -p "$tests/tests_folder"
  printf '#!/bin/sh\n' >"$tests/tests_a"
  cp "$tests/tests_a" "$tests/tests_e2e"
  cp "$tests/tests_a" "$tests/tests_e2e.tmp1a2b3c"
  printf 'not a program\n' >"$tests/tests_notes"
  chmod +x "$tests/tests_a" "$tests/tests_e2e" "$tests/tests_e2e.tmp1a2b3c"
  found=$(zm_test_programs "$work/build" | tr '\0' ' ')
  [ "$found" = "$tests/tests_a $tests/tests_e2e " ] || fail "the test programs found: '$found'"
}

stale() {
  local live gone going entry
  stand_in_folders
  sleep 600 &
  live=$!
  others+=("$live")
  # An id no process has now: that of a process that has ended.
  sh -c 'exit 0' &
  gone=$!
  wait "$gone"
  ! [ -e "/proc/$gone" ] || fail "process $gone is still there"
  # A run whose shell is gone (as its id) while a process of it goes on
  # (its guard killed too): what it made stays.
  sh -c 'exit 0' &
  going=$!
  wait "$going"
  ZM_TEST_RUN=run$going sleep 600 &
  others+=("$!")
  mkdir "$S_TMP/zmtest-folder-pid$gone-$gone-1"
  : >"$S_TMP/zmtest-folder-pid$gone-$gone-1/inside"
  : >"$S_SHM/zmtest-fx3-pid$gone-$gone-2"
  : >"$S_VAR/zmbench-pid$gone-$gone-3.img"
  : >"$S_SHM/zmtest-fx3-run$gone-$gone-4"
  for entry in "zmtest-pid$live-$live-1" "zmtest-run$live-$gone-1" "zmtest-run$gone-$live-1" \
               "zmtest-pid$gone-$live-1" "zm-no-mark" "other-pid$gone-$gone-1" "other-run$gone-$gone-1" \
               "zmtest-run$going-$going-1"; do
    : >"$S_TMP/$entry"
  done
  # Folders of runs and tools (zm_run_folder), in the shared folders and in
  # the user's own temporary folder: of a run that is gone, and of one that
  # runs.
  export TMPDIR=$work/user-tmp
  mkdir -p "$TMPDIR"
  local folder gone_folders=() live_folders=()
  for folder in "$S_TMP" "$TMPDIR"; do
    gone_folders+=("$(TMPDIR=$folder zm_run_folder test-home "$gone")" "$(TMPDIR=$folder zm_run_folder loaded "$gone")")
    live_folders+=("$(TMPDIR=$folder zm_run_folder test-home "$live")" "$(TMPDIR=$folder zm_run_folder test-home "$going")")
  done
  for folder in "${gone_folders[@]}"; do
    mkdir "$folder/tmp"
    : >"$folder/tmp/inside"
  done
  : >"$TMPDIR/zm-no-mark"
  zm_remove_stale_entries
  for entry in "$S_TMP/zmtest-folder-pid$gone-$gone-1" "$S_SHM/zmtest-fx3-pid$gone-$gone-2" \
               "$S_VAR/zmbench-pid$gone-$gone-3.img" "$S_SHM/zmtest-fx3-run$gone-$gone-4" "${gone_folders[@]}"; do
    ! [ -e "$entry" ] || fail "the entry of a gone test program or run stayed: $entry"
  done
  for entry in "zmtest-pid$live-$live-1" "zmtest-run$live-$gone-1" "zmtest-run$gone-$live-1" \
               "zmtest-pid$gone-$live-1" "zm-no-mark" "other-pid$gone-$gone-1" "other-run$gone-$gone-1" \
               "zmtest-run$going-$going-1"; do
    [ -e "$S_TMP/$entry" ] || fail "an entry that is not a gone test program's was removed: $entry"
  done
  for entry in "${live_folders[@]}" "$TMPDIR/zm-no-mark"; do
    [ -e "$entry" ] || fail "an entry that is not a gone run's was removed: $entry"
  done
}

"$1"
echo "passed"
