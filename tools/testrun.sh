# The frame of a test run, sourced by test.sh: the run's processes in a
# session of their own that an interrupt ends whole, and the check that the
# tests of a stage left nothing behind in the temporary folders. Needs no
# privileges: it works the same for root and every user.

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
# session and answers its exit status. Every process it starts stays in that
# session, also those that take a process group of their own (timeout does),
# so an interrupt (Ctrl-C, SIGTERM or SIGHUP of this shell) ends them all and
# then this shell, with 130. The command has no controlling terminal:
# whatever must ask the user (sudo) runs before.
zm_run_in_session() {
  local leader rc
  # A background job of a script is never a process group leader, so setsid
  # makes the job itself the leader: its process id is the session's.
  setsid "$@" &
  leader=$!
  # shellcheck disable=SC2064
  trap "trap - INT TERM HUP; echo 'Interrupted: ending the tests.' >&2; zm_end_session $leader; exit 130" INT TERM HUP
  while :; do
    rc=0
    wait "$leader" || rc=$?
    [ -e "/proc/$leader" ] || break  # wait was cut short by a signal otherwise
  done
  trap - INT TERM HUP
  return $rc
}

# Whether entry $1 carries the id of a running process of another session in
# its name (as zm-roic-<pid>-<n> or ZM_TEST_NO_RUNTIME_<pid>.lock do): the
# entry of a test of another run, still at work. Tests of this run have ended
# when the check looks, so an entry of theirs never counts as another's.
zm_kept_by_another_run() {
  local name=${1##*/} own
  [[ $name =~ [-_]([0-9]+)([-_.]|$) ]] || return 1
  local pid=${BASH_REMATCH[1]}
  zm_read_process $$ && own=$zm_session
  zm_read_process "$pid" && [ "$zm_session" != "$own" ]
}

# The shared folders the tests may write to besides their own.
zm_shared_folders() {
  local folder
  for folder in ${ZM_SHARED_TMP_FOLDERS:-/tmp /dev/shm}; do
    [ -d "$folder" ] && echo "$folder"
  done
  return 0
}

# The entries of the shared folders that the tests name (beginning with "zm",
# in any case), owned by this user and made or changed since stamp file $1
# was last written.
zm_test_entries() {
  local stamp=$1 folder
  while IFS= read -r folder; do
    find "$folder" -mindepth 1 -maxdepth 1 -iname 'zm*' -user "$(id -u)" -cnewer "$stamp" -print 2>/dev/null || true
  done < <(zm_shared_folders)
}

# zm_leaving_nothing <command...>: runs the command (a test stage) with the
# tests' temporary folder ($TMPDIR) a fresh one in $ZM_TEST_HOME, then fails
# when the tests left anything in it, or made anything in /tmp or /dev/shm
# that is still there. In the shared folders only the entries the tests name
# are looked at, those of this user that are new since the stage began and
# that no running process of another session names as its own: what other
# processes of the machine make meanwhile does not count.
zm_leaving_nothing() {
  local rc=0 stamp before left entry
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
    zm_kept_by_another_run "$entry" && continue
    left+=${left:+$'\n'}$entry
  done < <(zm_test_entries "$stamp")
  if [ -n "$left" ]; then
    echo "FAILED: the tests left these in the temporary folders:"
    echo "$left"
    rc=1
  fi
  rm -rf "$TMPDIR" "$stamp"
  unset TMPDIR
  return $rc
}
