#!/usr/bin/env bash
# The frame of a test run (tools/testrun.sh) itself.
#   check_test_run.sh leftovers   what a stage leaves in the temporary folders fails it, what
#                                 others make meanwhile does not: the run knows its entries
#                                 by its mark
#   check_test_run.sh defaults    unless told otherwise, the check looks at /tmp and /dev/shm
#   check_test_run.sh interrupt   an interrupted run ends every process it started and removes
#                                 the entries with its mark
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

# Stand-ins for /tmp and /dev/shm ($S_TMP, $S_SHM), so that what other
# programs of the machine make there while this check runs plays no part.
stand_in_folders() {
  export S_TMP=$work/tmp-shared S_SHM=$work/shm-shared
  mkdir -p "$S_TMP" "$S_SHM"
  export ZM_SHARED_TMP_FOLDERS="$S_TMP $S_SHM"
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
    find "$tmp" "$shm" -mindepth 1 -maxdepth 1 ! -name zm-made-before -exec rm -rf {} +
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
  for folder in /tmp /dev/shm; do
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

interrupt() {
  # A run whose processes keep going: one under timeout (a process group of
  # its own) and one that ignores the request to stop. Before they start,
  # the run makes entries with its mark and with another's.
  local runner rc=0 pid tenths pids=$work/pids entry
  stand_in_folders
  printf '%s\n' \
    'touch "$S_TMP/zm_test_${ZM_TEST_RUN}_Ab12cd" "$S_TMP/zm_test_run1_Ab12cd"' \
    'mkdir "$S_SHM/zmtest-fx3-$ZM_TEST_RUN-1-1" && touch "$S_SHM/zmtest-fx3-pid1-1-1.lock"' \
    "timeout 600 bash -c 'echo \$\$ >>\"$pids\"; exec sleep 600' &" \
    "bash -c 'trap \"\" TERM; echo \$\$ >>\"$pids\"; exec sleep 600' &" \
    "wait" >"$work/run"
  ZM_END_SECONDS=1 bash -c 'source "$1"; zm_run_in_session bash "$2"' _ "$ZM_TOOLS/testrun.sh" "$work/run" &
  runner=$!
  for ((tenths = 0; tenths < 600; tenths++)); do
    [ "$(cat "$pids" 2>/dev/null | wc -l)" -eq 2 ] && break
    sleep 0.1
  done
  [ "$(cat "$pids" 2>/dev/null | wc -l)" -eq 2 ] || fail "the run's processes never started"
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

"$1"
echo "passed"
