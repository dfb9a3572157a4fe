#!/usr/bin/env bash
# The test main's own checks, on the planted tests of program $1
# (tests/support/planted): a test that skips for what another test did fails
# its program, named; one that skips for a declared reason passes and is
# listed with its reason; a test stuck on a modal dialog or in a wait outside
# any event loop ends its program within its time limit, named with what it
# waits for.
set -euo pipefail
program=$1

fail() {
  echo "FAILED: $*"
  exit 1
}

# Runs the planted tests matching filter $1 with further settings for env
# after it; the output in $output, the exit status in $rc, the seconds in
# $took. A run that outlasts two minutes is ended, and fails the check.
run_planted() {
  local filter=$1 start=$SECONDS
  shift
  rc=0
  output=$(env "$@" timeout 120 "$program" --gtest_filter="$filter" 2>&1) || rc=$?
  took=$((SECONDS - start))
  [ "$rc" -ne 124 ] || fail "$filter still ran after two minutes: $output"
}

# Fails unless the output of the last run holds the line $2, whole ($1 names
# the case).
said() {
  grep -qxF -- "$2" <<<"$output" || fail "$1: did not say '$2' but: $output"
}

run_planted 'Planted.StartsTheFramework:Planted.SkipsOnceAnotherTestStartedTheFramework'
[ "$rc" -ne 0 ] || fail "a skip for another test's doing passed: $output"
grep -qF 'Planted.SkipsOnceAnotherTestStartedTheFramework skipped itself for a reason of no declared kind ("the framework has started already")' \
  <<<"$output" || fail "a skip for another test's doing failed without naming the test and its reason: $output"

run_planted 'Planted.SkipsForADeclaredReason:Planted.SkipsOnceAnotherTestStartedTheFramework'
[ "$rc" -eq 0 ] || fail "a skip for a declared reason failed: $output"
said "a skip for a declared reason" "Skipped: Planted.SkipsForADeclaredReason: the machine lacks: a planted feature"
[ "$(grep -c '^Skipped: ' <<<"$output")" -eq 1 ] || fail "a test that ran was listed as skipped: $output"

# Each stuck test: what it waits for, as the program names it.
for entry in 'WaitsOnAModalDialog|it waits on the modal window(s) QMessageBox "Planted format" saying "Which format?"' \
             'WaitsOutsideAnEventLoop|its main thread answers no events: it waits outside any event loop'; do
  test=Planted.${entry%%|*}
  run_planted "$test" ZM_TEST_TIME_LIMIT=5
  [ "$rc" -ne 0 ] || fail "$test passed: $output"
  said "$test" "$test has run for 5 s without ending: stopped by the test time limit"
  said "$test" "$test: ${entry#*|}"
  echo "$test failed in $took s"
done
echo "passed"
