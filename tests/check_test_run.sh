#!/usr/bin/env bash
# The frame of a test run (tools/testrun.sh) itself.
#   check_test_run.sh leftovers   what a stage leaves in the temporary folders fails it, what
#                                 others make meanwhile does not
#   check_test_run.sh interrupt   an interrupted run ends every process it started
set -euo pipefail
ZM_TOOLS="$(cd "$(dirname "$0")/.." && pwd)/tools"
source "$ZM_TOOLS/testrun.sh"
work=$(mktemp -d)
others=()
# Whatever the check started ends with it, also when a case fails.
trap 'kill -KILL "${others[@]}" $(cat "$work/pids" "$work/stray" 2>/dev/null) 2>/dev/null || true; rm -rf "$work"' EXIT

fail() {
  echo "FAILED: $*"
  exit 1
}

# Waits up to 10 s for process $1 to end.
await_end() {
  local tenths
  for ((tenths = 0; tenths < 100; tenths++)); do
    zm_read_process "$1" && [ "$zm_state" != Z ] || return 0
    sleep 0.1
  done
  return 1
}

leftovers() {
  # Stand-ins for /tmp and /dev/shm, so that what other programs of the
  # machine make there while this check runs plays no part.
  local tmp=$work/tmp-shared shm=$work/shm-shared output
  mkdir -p "$tmp" "$shm"
  export ZM_SHARED_TMP_FOLDERS="$tmp $shm" ZM_TEST_HOME=$work/home
  mkdir -p "$ZM_TEST_HOME"
  : >"$tmp/zm-made-before"
  # A process of another session, such as a test of another run.
  setsid sleep 600 >/dev/null 2>&1 &
  others+=($!)
  disown
  export S_TMP=$tmp S_SHM=$shm OTHER=$!

  # Pairs: what the stage does, and the entry the check must name ("" when
  # the stage must pass).
  local cases=(
    'true' ''
    'touch "$TMPDIR/x"; rm "$TMPDIR/x"; touch "$S_TMP/zm-gone"; rm "$S_TMP/zm-gone"' ''
    'touch "$TMPDIR/kept"' "$work/home/tmp/kept"
    'mkdir "$TMPDIR/folder"' "$work/home/tmp/folder"
    'bash -c '\''touch "$S_TMP/ZM_LEFT_$$"'\''' "$tmp/ZM_LEFT_"
    'bash -c '\''touch "$S_SHM/zmtest-fx3-$$-1"'\''' "$shm/zmtest-fx3-"
    'mkdir "$S_TMP/Zm_Test_folder"' "$tmp/Zm_Test_folder"
    'touch "$S_TMP/other-program-file" "$S_SHM/sem.other"' ''
    'touch "$S_TMP/zm-made-before"' ''
    'touch "$S_TMP/zm-roic-$OTHER-1" "$S_SHM/zmtest-fx3-$OTHER-2"' ''
    'sleep 600 >/dev/null 2>&1 & echo $! >"$S_TMP/../stray"; touch "$S_TMP/zm-roic-$!-1"' "$tmp/zm-roic-"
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

interrupt() {
  # A run whose processes keep going: one under timeout (a process group of
  # its own) and one that ignores the request to stop.
  local runner rc=0 pid tenths pids=$work/pids
  printf '%s\n' \
    "timeout 600 bash -c 'echo \$\$ >>\"$pids\"; exec sleep 600' &" \
    "bash -c 'trap \"\" TERM; echo \$\$ >>\"$pids\"; exec sleep 600' &" \
    "wait" >"$work/run"
  ZM_END_SECONDS=1 bash -c 'source "$1"; zm_run_in_session bash "$2"' _ "$ZM_TOOLS/testrun.sh" "$work/run" &
  runner=$!
  for ((tenths = 0; tenths < 100; tenths++)); do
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
}

"$1"
echo "passed"
