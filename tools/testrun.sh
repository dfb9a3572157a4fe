# The frame of a test run, sourced by test.sh: the run's processes in a
# session of their own that an interrupt ends whole, and the check that the
# tests of a stage left nothing behind in the temporary folders; and the
# folder of a tool that runs test programs outside a test run. Needs no
# privileges: it works the same for root and every user.
#
# Each run has a mark, ZM_TEST_RUN: "run" and the process id of the shell
# that runs it. The tests, test tools and fuzz targets put it into the name
# of every entry they make in /tmp and /dev/shm, as a word of its own
# (between '-', '_' or '.', or at an end); a test program that no run
# started puts "pid" and its own process id there instead
# (tests/support/TestRunMark.h). So a run knows its own entries by the mark
# alone, whatever other numbers their names hold.

# This file, for the guard of a run (zm_run_in_session) to source.
zm_testrun_file=$(realpath "${BASH_SOURCE[0]}")

# Reads process $1's state and session into zm_state and zm_session
# (without a subshell: it runs for every process of the machine); fails
# when there is no such process.
zm_read_process() {
  local line
  local -a fields
  read -r line 2>/dev/null <"/proc/$1/stat" || return 1
  # The command name (field 2) may hold spaces and parentheses: the fields
  # after its closing parenthesis are state, parent, group, session.
  # shellcheck disable=SC2206
  fields=(${line##*) })
  zm_state=${fields[0]} zm_session=${fields[3]}
}

# The processes of session $1 that have not ended (zombies left out).
zm_session_members() {
  local sid=$1 file pid
  for file in /proc/[0-9]*/stat; do
    pid=${file#/proc/}
    pid=${pid%/stat}
    zm_read_process "$pid" && [ "$zm_session" = "$sid" ] && [ "$zm_state" != Z ] && echo "$pid"
  done
  return 0
}

# Ends every process of session $1: asks them to stop, then, for those still
# running after $ZM_END_SECONDS (5) seconds, kills them.
zm_end_session() {
  local sid=$1 members tenths
  members=$(zm_session_members "$sid")
  [ -n "$members" ] || return 0
  # shellcheck disable=SC2086
  kill -TERM $members 2>/dev/null || true
  for ((tenths = 0; tenths < ${ZM_END_SECONDS:-5} * 10; tenths++)); do
    members=$(zm_session_members "$sid")
    [ -n "$members" ] || return 0
    sleep 0.1
  done
  # shellcheck disable=SC2086
  kill -KILL $members 2>/dev/null || true
}

# zm_run_in_session <command...>: runs the command as the leader of a new
# session, a test run of its own marked run<this shell's process id>
# (exported as ZM_TEST_RUN), and answers its exit status. Every process it
# starts stays in that session, also those that take a process group of
# their own (timeout does), so an interrupt (Ctrl-C, SIGTERM or SIGHUP of
# this shell) ends them all, removes the entries with the run's mark from
# the shared folders, and then ends this shell, with 130. The command has
# no controlling terminal: whatever must ask the user (sudo) runs before.
# This shell ended by a signal it cannot answer (SIGKILL), the run's guard
# (zm_guard_run) does the same, and removes the folders named in the array
# zm_run_folders (the run's home), which this shell's own exit removes
# otherwise.
zm_run_in_session() {
  local leader rc guard
  export ZM_TEST_RUN=run$BASHPID
  # The guard reads a pipe whose writing end only this shell holds (and the
  # run's leader, until it has told its session): the end of the input is
  # the end of this shell, however it came. It runs in a
  # session of its own, so that what ends this shell's process group or
  # session does not end it too.
  exec {guard}> >(exec setsid "$BASH" -c 'source "$1"; shift; zm_guard_run "$@"' _ \
    "$zm_testrun_file" "$ZM_TEST_RUN" ${zm_run_folders[@]+"${zm_run_folders[@]}"} >/dev/null 2>&1)
  # A background job of a script is never a process group leader, so setsid
  # makes the job itself the leader: its process id is the session's. The
  # leader tells the guard its session before it becomes the command: a
  # SIGKILL of this shell at any moment finds the guard knowing every
  # process of the run that runs.
  setsid "$BASH" -c 'source "$1"; zm_guard=$2; shift 2; zm_tell_guard "$zm_guard" "session $$"
                     exec "$@" {zm_guard}>&-' _ "$zm_testrun_file" "$guard" "$@" &
  leader=$!
  # shellcheck disable=SC2064
  trap "trap - INT TERM HUP; echo 'Interrupted: ending the tests.' >&2; zm_end_session $leader
        zm_remove_run_entries $ZM_TEST_RUN; zm_tell_guard $guard ended; exit 130" INT TERM HUP
  while :; do
    rc=0
    wait "$leader" || rc=$?
    [ -e "/proc/$leader" ] || break  # wait was cut short by a signal otherwise
  done
  trap - INT TERM HUP
  zm_tell_guard "$guard" ended
  exec {guard}>&-
  return $rc
}

# zm_tell_guard <descriptor> <line>: writes the line to the guard; a guard
# that is gone (ended by someone) changes nothing of the run.
zm_tell_guard() {
  (trap '' PIPE; echo "$2" >&"$1") 2>/dev/null || true
}

# zm_guard_run <mark> [folder...]: the guard of a run (zm_run_in_session),
# reading what the run tells it: "session <id>" (from the session's leader,
# before the run's command starts), then "ended" (from the run's shell) once
# the run has ended and its shell has done what its end asks. When its input
# ends without "ended" (the shell was killed), it ends every process of the
# run's session and removes the folders and the entries with the mark.
zm_guard_run() {
  local mark=$1 line session="" ended=no
  shift
  while IFS= read -r line; do
    case $line in
      "session "*) session=${line#session } ;;
      ended) ended=yes ;;
    esac
  done
  [ $ended = no ] || return 0
  [ -z "$session" ] || zm_end_session "$session"
  rm -rf -- "$@"
  zm_remove_run_entries "$mark"
}

# zm_run_folder <name> <id>: makes a folder of the run marked run<id> in
# the temporary folder, zm-<name>-run<id>-<id>-0-XXXXXX, and prints its
# path. Its name reads as an entry made by process <id> of that run, so the
# next run takes it for one to remove (zm_stale_entry) once that process is
# gone.
zm_run_folder() {
  mktemp -d --tmpdir "zm-$1-run$2-$2-0-XXXXXX"
}

# Whether the name of entry $1 carries the mark $2 (run<digits> or
# pid<digits>; any such mark when $2 is left out).
zm_carries_mark() {
  local name="-${1##*/}-" mark=${2:-(run|pid)[0-9]+}
  [[ $name =~ [-_.]$mark[-_.] ]]
}

# Whether entry $1 counts as one of the run marked $2: it carries that mark,
# or none at all. An entry with another mark belongs to another run or to a
# test program started by hand.
zm_entry_of_run() {
  zm_carries_mark "$1" "$2" || ! zm_carries_mark "$1"
}

# The test programs of build folder $1 (its tests/tests_<name>, executable),
# each followed by a NUL, by name. A name with a dot is none: the linker's
# half-written output (tests_e2e.tmp1a2b3c) that an interrupted link leaves.
zm_test_programs() {
  find "$1/tests" -maxdepth 1 -type f -name 'tests_*' ! -name '*.*' -perm -u+x -print0 2>/dev/null | sort -z
}

# The shared folders the tests, benchmarks and tools may write to besides
# their own: /tmp, /var/tmp (files that must lie on disk) and /dev/shm.
zm_shared_folders() {
  local folder
  for folder in ${ZM_SHARED_TMP_FOLDERS:-/tmp /var/tmp /dev/shm}; do
    [ -d "$folder" ] && echo "$folder"
  done
  return 0
}

# The entries of the shared folders that the tests name (beginning with "zm",
# in any case) and that are owned by this user; further arguments go to
# find (e.g. -cnewer <stamp file>).
zm_test_entries() {
  local folder
  while IFS= read -r folder; do
    find "$folder" -mindepth 1 -maxdepth 1 -iname 'zm*' -user "$(id -u)" "$@" -print 2>/dev/null || true
  done < <(zm_shared_folders)
}

# Removes this user's entries with the mark $1 from the shared folders (an
# entry without a mark is left: it cannot be told from another's). Without a
# mark of one run or process, run<digits> or pid<digits>, it removes nothing:
# every other run's entries would match.
zm_remove_run_entries() {
  local entry
  if ! [[ ${1:-} =~ ^(run|pid)[0-9]+$ ]]; then
    echo "Not removing the test entries of '${1:-}': no run's mark." >&2
    return 1
  fi
  while IFS= read -r entry; do
    [ -n "$entry" ] && zm_carries_mark "$entry" "$1" && rm -rf -- "$entry"
  done < <(zm_test_entries)
  return 0
}

# The marks (run<R>) of the runs that have a process now: those named by
# ZM_TEST_RUN in the environment a process started with. A run whose shell
# was killed may go on (its guard killed too): its processes keep the mark.
zm_running_marks() {
  grep -ahozE '^ZM_TEST_RUN=run[0-9]+$' /proc/[0-9]*/environ 2>/dev/null | tr '\0' '\n' | sed 's/^ZM_TEST_RUN=//' | sort -u
  return 0
}

# Whether entry $1 is one whose maker is gone for good: marked pid<N> by a
# test program started by hand (its own id N follows) whose process N is
# gone, or marked run<R> by a program of a run, followed by that program's
# id P, where neither the run's process R nor P is there, nor any process
# of the run R (a run ended by SIGKILL as a whole; the marks of the runs
# that have a process, zm_running_marks, one a line, in $2). While a process
# of such an id or of such a run runs, the entry stays.
zm_stale_entry() {
  local name="-${1##*/}-"
  if [[ $name =~ [-_.]pid([0-9]+)-([0-9]+)-[0-9]+[-_.] ]]; then
    [ "${BASH_REMATCH[1]}" = "${BASH_REMATCH[2]}" ] && ! [ -e "/proc/${BASH_REMATCH[1]}" ]
    return
  fi
  [[ $name =~ [-_.]run([0-9]+)-([0-9]+)-[0-9]+[-_.] ]] && ! [ -e "/proc/${BASH_REMATCH[1]}" ] &&
    ! [ -e "/proc/${BASH_REMATCH[2]}" ] && [[ $'\n'$2$'\n' != *$'\n'run${BASH_REMATCH[1]}$'\n'* ]]
}

# Removes this user's entries that test programs, runs and tools left when
# they could not remove them themselves (ended by SIGKILL, say; see
# zm_stale_entry): in the shared folders, and in $TMPDIR, where the runs'
# homes and the tools' folders are made, when it is another folder.
zm_remove_stale_entries() {
  local entry running
  running=$(zm_running_marks)
  while IFS= read -r entry; do
    zm_stale_entry "$entry" "$running" && rm -rf -- "$entry"
  done < <(zm_test_entries; zm_user_tmpdir_entries)
  return 0
}

# The entries of $TMPDIR that the tests name and that are this user's, when
# $TMPDIR is a folder of its own (not one of the shared folders).
zm_user_tmpdir_entries() {
  local folder real
  [ -n "${TMPDIR:-}" ] && [ -d "$TMPDIR" ] || return 0
  real=$(realpath "$TMPDIR")
  while IFS= read -r folder; do
    [ "$(realpath "$folder")" != "$real" ] || return 0
  done < <(zm_shared_folders)
  find "$real" -mindepth 1 -maxdepth 1 -iname 'zm*' -user "$(id -u)" -print 2>/dev/null || true
}

# zm_leaving_nothing <command...>: runs the command (a test stage) with the
# tests' temporary folder ($TMPDIR) a fresh one in $ZM_TEST_HOME, then fails
# when the tests left anything in it, or made anything in /tmp or /dev/shm
# that is still there. In the shared folders only the entries the tests name
# are looked at, those of this user that are new since the stage began and
# carry the run's mark or none: what other processes of the machine, other
# test runs and test programs started by hand make meanwhile does not
# count. Outside a run (no ZM_TEST_RUN) the stage is a run of its own.
zm_leaving_nothing() {
  local rc=0 stamp before left entry
  [[ ${ZM_TEST_RUN:-} =~ ^run[0-9]+$ ]] || export ZM_TEST_RUN=run$BASHPID
  export TMPDIR=$ZM_TEST_HOME/tmp
  mkdir -p "$TMPDIR"
  # The clock of a file's times steps by a few milliseconds: the stamp is
  # dated a second back so that nothing made as the stage begins is missed.
  stamp=$ZM_TEST_HOME/stage-start
  touch -d '-1 second' "$stamp"
  before=$(zm_shared_folders | xargs -r -I{} find {} -mindepth 1 -maxdepth 1 -print 2>/dev/null | sort || true)
  "$@" || rc=1
  left=$(find "$TMPDIR" -mindepth 1 -maxdepth 1)
  while IFS= read -r entry; do
    [ -n "$entry" ] || continue
    grep -qxF -- "$entry" <<<"$before" && continue
    zm_entry_of_run "$entry" "$ZM_TEST_RUN" || continue
    left+=${left:+$'\n'}$entry
  done < <(zm_test_entries -cnewer "$stamp")
  if [ -n "$left" ]; then
    echo "FAILED: the tests left these in the temporary folders:"
    echo "$left"
    rc=1
  fi
  rm -rf "$TMPDIR" "$stamp"
  unset TMPDIR
  return $rc
}

# zm_tool_home <name>: makes a tool that runs test programs, benchmarks or
# the program outside a test run (the tour, the screenshot tools, the
# benchmarks, loaded runs) a run of its own: a mark (ZM_TEST_RUN, its own
# also when the tool runs within another run) and a folder, $zm_tool_home
# (zm-<name>-<mark>-… in the temporary folder, zm_run_folder), whose tmp/ is its
# programs' temporary folder ($TMPDIR). zm_tool_end, which it makes the
# tool's exit run (an exit trap of the tool's own must call it instead),
# removes the folder and every entry with the mark in /tmp, /var/tmp and
# /dev/shm, so that the tool leaves nothing, and nothing of another run.
zm_tool_home() {
  export ZM_TEST_RUN=run$BASHPID
  zm_tool_home=$(zm_run_folder "$1" "${ZM_TEST_RUN#run}")
  mkdir "$zm_tool_home/tmp"
  export TMPDIR=$zm_tool_home/tmp
  trap zm_tool_end EXIT
}

zm_tool_end() {
  rm -rf "$zm_tool_home"
  zm_remove_run_entries "$ZM_TEST_RUN"
}
