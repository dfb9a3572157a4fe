#!/usr/bin/env bash
# The shared set-up (tools/setup.sh) itself.
#   check_setup.sh packages         what the set-up does and says when packages are missing:
#                                   with stand-ins for apt-get, apt-cache, dpkg-query, id and
#                                   sudo on a PATH of the check's own, as root and as a user,
#                                   whoever runs the check
#   check_setup.sh compiler-cache   a file compiled through the builds' compiler launcher is
#                                   found in the cache again from another checkout's folder
#                                   and under another locale
#   check_setup.sh compiler-cache-users
#                                   a cache folder set up for a group as the README says keeps
#                                   what every build makes in it the group's and writable by
#                                   it; run as root, a second user of the group (an account-less
#                                   uid and gid) finds root's compile there and stores its own,
#                                   and takes root's moc output from the moc cache beside it
#   check_setup.sh compiler-cache-users-private
#                                   the same from a copy of the checkout in a folder of mode
#                                   0700, which the second user cannot reach
#   check_setup.sh build-homes      a build configured again under another home and cache
#                                   home, nothing else changed, does nothing
set -euo pipefail
source "$(dirname "$0")/../tools/setup.sh"
work=$(mktemp -d)
# A folder of the check's own in /tmp, where another user reaches it.
scratch=
trap 'rm -rf "$work" ${scratch:+"$scratch"}' EXIT

fail() {
  echo "FAILED: $*"
  exit 1
}

# Writes stand-in program $1 into folder $2 (a bash script of builtins
# only, with the body $3), which logs its call to $ZM_STAND_LOG.
stand_in() {
  printf '#!%s\necho "%s $*" >>"$ZM_STAND_LOG"\n%s\n' "$BASH" "$1" "$3" >"$2/$1"
  chmod +x "$2/$1"
}

packages() {
  local bin=$work/bin sudo_bin=$work/sudo-bin
  mkdir -p "$bin" "$sudo_bin"
  ln -s "$(command -v grep)" "$bin/grep"
  # The pause between two tries is logged and takes no time: the wait is
  # told by its tries, whatever the clock does meanwhile.
  stand_in sleep "$bin" ''
  # The machine's packages: installed unless named in $ZM_STAND_MISSING.
  stand_in dpkg-query "$bin" 'case " $ZM_STAND_MISSING " in *" ${*: -1} "*) exit 1 ;; esac
printf "install ok installed"'
  stand_in id "$bin" 'echo "$ZM_STAND_UID"'
  # update: "fails" ends with an error; "offline" reaches no source or not
  # every one, and warns only, as apt-get does; "locked" finds the lists
  # locked by another apt-get the first time, "locked-for-good" every time.
  stand_in apt-get "$bin" 'case "$*" in
  *update*)
    case $ZM_STAND_UPDATE in
      fails) echo "E: The repository is not signed." >&2; exit 100 ;;
      locked|locked-for-good)
        if [ $ZM_STAND_UPDATE = locked-for-good ] || [ ! -e "$ZM_STAND_LOG.held" ]; then
          : >"$ZM_STAND_LOG.held"
          echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
          echo "E: Unable to lock directory /var/lib/apt/lists/" >&2
          exit 100
        fi ;;
      offline) echo "W: Failed to fetch http://deb.debian.org/debian/dists/bookworm/InRelease  Temporary failure resolving" >&2
               echo "W: Some index files failed to download. They have been ignored, or old ones used instead." >&2 ;;
    esac ;;
esac
exit 0'
  # The package lists name a version of the packages in $ZM_STAND_KNOWN.
  stand_in apt-cache "$bin" 'case " $ZM_STAND_KNOWN " in
  *" $2 "*) printf "%s:\n  Installed: (none)\n  Candidate: 1.0-1\n  Version table:\n     1.0-1 500\n" "$2" ;;
esac'
  stand_in sudo "$sudo_bin" '"$@"'
  # A short list: the set-up asks about each package.
  ZM_PACKAGES=(cmake ninja-build ccache locales)

  # Cases: uid, whether sudo is there, the update, the packages the lists
  # name, the exit status (0 or failed), the lines that must be said (each
  # whole, ~ between them), and the calls the stand-ins log, in order (;
  # between them).
  local cases=(
    '0|no|fails|cmake ccache|failed|The package lists could not be updated (apt-get update failed, see above): nothing was installed. Missing: cmake ccache|apt-get update -qq'
    '0|no|offline||failed|The package lists name no version of cmake ccache: apt-get update reached no package source (see its warnings above). Nothing was installed. Missing: cmake ccache|apt-get update -qq'
    '0|no|offline|ccache|failed|The package lists name no version of cmake: apt-get update reached no package source (see its warnings above). Nothing was installed. Missing: cmake ccache|apt-get update -qq'
    '0|no|offline|cmake ccache|0||apt-get update -qq;apt-get install -y -qq --no-install-recommends cmake ccache'
    '0|no|locked|cmake ccache|0|Another package manager is at work: waiting for it to end (apt-get update).|apt-get update -qq;sleep 2;apt-get update -qq;apt-get install -y -qq --no-install-recommends cmake ccache'
    '0|no|locked-for-good|cmake ccache|failed|Another package manager is at work: waiting for it to end (apt-get update).~E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)~The package lists could not be updated (apt-get update failed, see above): nothing was installed. Missing: cmake ccache|apt-get update -qq;sleep 2;apt-get update -qq'
    '1000|no|fine|cmake ccache|failed|sudo is missing, and installing packages needs root: nothing was installed. As root, run:~  apt-get update && apt-get install --no-install-recommends cmake ccache|'
    '1000|yes|fine|cmake ccache|0||sudo apt-get update -qq;apt-get update -qq;sudo apt-get install -y -qq --no-install-recommends cmake ccache;apt-get install -y -qq --no-install-recommends cmake ccache'
    '1000|yes|fails|cmake ccache|failed|The package lists could not be updated (apt-get update failed, see above): nothing was installed. Missing: cmake ccache|sudo apt-get update -qq;apt-get update -qq'
  )
  local entry uid sudo update known status said calls output rc path line
  # A lock held for good is waited for one pause of 2 seconds (two tries).
  local wait=2
  for entry in "${cases[@]}"; do
    IFS='|' read -r uid sudo update known status said calls <<<"$entry"
    path=$bin
    [ "$sudo" = yes ] && path+=:$sudo_bin
    : >"$work/log"
    rm -f "$work/log.held"
    rc=0
    output=$(PATH=$path ZM_APT_WAIT_SECONDS=$wait ZM_STAND_LOG=$work/log ZM_STAND_UID=$uid ZM_STAND_UPDATE=$update ZM_STAND_KNOWN=$known \
      ZM_STAND_MISSING="cmake ccache" zm_install_packages 2>&1) || rc=$?
    local label="uid $uid, sudo $sudo, update $update, lists naming '$known'"
    if [ "$status" = 0 ]; then
      [ "$rc" -eq 0 ] || fail "$label: failed ($rc): $output"
    else
      [ "$rc" -ne 0 ] || fail "$label: passed: $output"
    fi
    while IFS= read -r -d '~' line; do
      grep -qxF -- "$line" <<<"$output" || fail "$label: did not say '$line' but: $output"
    done <<<"${said:+$said~}"
    [ "$(grep -v '^dpkg-query \|^apt-cache \|^id ' "$work/log" | paste -sd';')" = "$calls" ] ||
      fail "$label: called '$(paste -sd';' "$work/log")', not '$calls'"
  done
  # By default a lock held for good is waited for ten minutes: 300 pauses of
  # 2 seconds, the message said once. (apt-get and the pause stand in as
  # functions here, which cost no process each of the 601 calls.)
  : >"$work/log"
  output=$(
    apt-get() {
      echo "apt-get $*" >>"$work/log"
      echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
      return 100
    }
    sleep() { echo "sleep $*" >>"$work/log"; }
    PATH=$bin ZM_STAND_LOG=$work/log ZM_STAND_UID=0 ZM_STAND_MISSING="cmake ccache" zm_install_packages 2>&1
  ) && fail "a lock held for good: passed: $output"
  local pauses tries
  pauses=$(grep -cx 'sleep 2' "$work/log")
  tries=$(grep -cx 'apt-get update -qq' "$work/log")
  [ "$pauses" -eq 300 ] && [ "$tries" -eq 301 ] ||
    fail "a lock held for good by default: $tries tries and $pauses pauses of 2 seconds, not 301 and 300"
  [ "$(grep -c 'Another package manager is at work' <<<"$output")" -eq 1 ] ||
    fail "a lock held for good by default: did not say once that it waits: $output"
  # Nothing missing: nothing is called.
  : >"$work/log"
  (PATH=$bin ZM_STAND_LOG=$work/log ZM_STAND_UID=0 ZM_STAND_MISSING= zm_install_packages >/dev/null) ||
    fail "with every package there the set-up failed"
  ! grep -q '^apt-get\|^sudo' "$work/log" || fail "with every package there it called: $(cat "$work/log")"
}

# The compiler launcher of the builds, as zm_compiler_cache gives it to
# CMake for checkout $1, one word a line.
launcher_of() {
  ZM_ROOT=$1 zm_compiler_cache | sed -n 's/^-DCMAKE_CXX_COMPILER_LAUNCHER=//p' | tr ';' '\n'
}

# Compiles checkout $1's file src/$2.cpp as a build there does, through its
# launcher; further arguments go before the launcher (env's settings).
compile_in() {
  local root=$1 name=$2 launcher
  shift 2
  mapfile -t launcher < <(launcher_of "$root")
  [ ${#launcher[@]} -gt 0 ] || fail "the set-up gave no compiler launcher"
  (cd "$root/build" && env "$@" "${launcher[@]}" c++ -O2 -I"$root/src" -MD -MT "$name.o" -MF "$name.o.d" \
    -o "$name.o" -c "$root/src/$name.cpp")
}

# Makes a checkout in folder $1 whose src/ holds tiny.cpp and the further
# files named (each defining a function of its own).
make_checkout() {
  local root=$1 name
  shift
  mkdir -p "$root/src" "$root/build"
  printf '#pragma once\ninline int Twice(int n) { return 2 * n; }\n' >"$root/src/tiny.h"
  printf '#include "tiny.h"\nint Four() { return Twice(2); }\n' >"$root/src/tiny.cpp"
  for name in "$@"; do
    printf '#include "tiny.h"\nint %s() { return Twice(3); }\n' "$name" >"$root/src/$name.cpp"
  done
}

# The cache's hits and misses since its counts were last zeroed, as
# "<hits> <misses>".
cache_counts() {
  ccache --print-stats | awk -F'\t' '
    $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hits += $2 }
    $1 == "cache_miss" { misses += $2 }
    END { print hits + 0, misses + 0 }'
}

# A cache of the check's own in folder $1, no setting of the caller's.
own_cache() {
  while read -r name; do unset "$name"; done < <(compgen -e | grep '^CCACHE_' || true)
  export CCACHE_DIR=$1
}

compiler_cache() {
  command -v ccache >/dev/null || fail "ccache is missing (the set-up installs it)"
  local root hits misses
  own_cache "$work/ccache"
  # Two checkouts in different folders.
  for root in "$work/first" "$work/second/checkout"; do
    make_checkout "$root"
  done
  # The first user's shell in Japanese, the second one's with no locale.
  compile_in "$work/first" tiny LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8 LC_CTYPE=ja_JP.UTF-8 LC_MESSAGES=ja_JP.UTF-8 \
    LANGUAGE=ja || fail "the first compile failed"
  ccache --zero-stats >/dev/null
  compile_in "$work/second/checkout" tiny -u LANG -u LC_ALL -u LC_CTYPE -u LC_MESSAGES -u LANGUAGE ||
    fail "the second compile failed"
  read -r hits misses < <(cache_counts)
  [ "$hits" -eq 1 ] && [ "$misses" -eq 0 ] ||
    fail "the second checkout's compile under another locale was not found in the cache: $hits hits, $misses misses"
}

# An id from $1 up that names no account and no group of this machine.
free_id() {
  local id
  for ((id = $1; id < 64000; id++)); do
    getent passwd "$id" >/dev/null || getent group "$id" >/dev/null || { echo "$id"; return 0; }
  done
  fail "no free id for the second user"
}

# The cache folder $1 shared by the users of group $2, as the README sets it
# up: the group's, writable by it, with the setgid bit (what is made in it
# takes the group), and ccache's umask 002 in its ccache.conf (what ccache
# makes there stays writable by the group).
share_cache() {
  install -d -g "$2" -m 2775 "$1"
  printf 'umask = 002\n' >"$1/ccache.conf"
}

# Runs moc's stand-in $1 (which logs each run to $1.log) through the moc
# cache in folder $2 for checkout $3's header src/widget.h, as a build
# configured with the cache's umask $4 does, with the cache's tool of
# folder $5.
moc_through_cache() {
  local moc=$1 cache=$2 root=$3 mask=$4 tools=$5
  printf 'cache %s/moc\numask %s\n' "$cache" "$mask" >"$root/moc_cache.conf"
  ZM_MOC_SETTINGS=$root/moc_cache.conf ZM_ROOT=$root /usr/bin/python3 "$tools/moc_cache.py" "$moc" \
    --output-dep-file -o "$root/build/moc_widget.cpp" "$root/src/widget.h"
}

# The moc cache beside the shared compiler cache $1: root's moc run in
# checkout $2 is stored; the second user $4 (of group $5), in checkout $3,
# takes it from there instead of running moc, and stores what it makes.
moc_cache_users() {
  local cache=$1 first=$2 second=$3 user=$4 group=$5 moc mask root runs tools=$scratch/tools
  mask=$(CCACHE_DIR=$cache ccache --get-config umask)
  moc=$scratch/moc
  # The checkout may lie where the second user cannot reach (in root's home,
  # in a folder of mode 0700): that user runs the cache's tool from the
  # check's own folder.
  install -d -m 755 "$tools"
  install -m 644 "$ZM_ROOT/tools/moc_cache.py" "$tools/"
  # Called "--output-dep-file -o <output> <header>", as the cache calls it.
  cat >"$moc" <<EOT
#!$BASH
echo "\$*" >>"\$0.log"
printf '// moc of %s\\n' "\$4" >"\$3"
printf '%s: %s\\n' "\$3" "\$4" >"\$3.d"
EOT
  chmod 755 "$moc"
  : >"$moc.log"
  chmod 666 "$moc.log"
  for root in "$first" ${user:+"$second"}; do
    printf 'class Widget { Q_OBJECT };\n' >"$root/src/widget.h"
  done
  moc_through_cache "$moc" "$cache" "$first" "$mask" "$tools" || fail "root's moc through the cache failed"
  [ -n "$user" ] || return 0
  chown "$user:$user" "$second/src/widget.h"
  export -f moc_through_cache
  setpriv --reuid="$user" --regid="$user" --groups="$group" \
    "$BASH" -c 'moc_through_cache "$@"' _ "$moc" "$cache" "$second" "$mask" "$tools" ||
    fail "the second user's moc through the shared cache failed"
  runs=$(wc -l <"$moc.log")
  [ "$runs" -eq 1 ] || fail "moc ran $runs times for one header in two checkouts: the second user did not find root's output"
  [ "$(cat "$second/build/moc_widget.cpp")" = "// moc of $second/src/widget.h" ] ||
    fail "the second user's moc output from the cache is not its own header's: $(cat "$second/build/moc_widget.cpp")"
}

compiler_cache_users() {
  command -v ccache >/dev/null || fail "ccache is missing (the set-up installs it)"
  local group cache first second mark user unwritable hits misses
  group=$(id -g)
  # As root, the second user is a uid of no account; its group, the one
  # both users belong to, a gid of no group. Their folders are in /tmp, which
  # every user reaches, named with the run's mark.
  mark=${ZM_TEST_RUN:-pid$$}
  [[ $mark =~ ^(run|pid)[0-9]+$ ]] || mark=pid$$
  scratch=$(mktemp -d "/tmp/zm-cache-users-$mark-XXXXXX")
  chmod 755 "$scratch"
  if [ "$(id -u)" -eq 0 ]; then
    user=$(free_id 54321)
    group=$(free_id $((user + 1)))
  fi
  cache=$scratch/cache first=$scratch/first second=$scratch/second
  share_cache "$cache" "$group"
  own_cache "$cache"
  # Users without a runtime folder (root in CI): ccache's temporary folder
  # is the cache's own.
  unset XDG_RUNTIME_DIR
  make_checkout "$first" Own
  compile_in "$first" tiny || fail "the first user's compile failed"
  if [ -n "${user:-}" ]; then
    # The second user: its own checkout and temporary folder, the group
    # among its groups.
    make_checkout "$second" Own
    mkdir "$second/tmp"
    chown -R "$user:$user" "$second"
    ccache --zero-stats >/dev/null
    export -f compile_in launcher_of zm_compiler_cache fail
    for name in tiny Own; do
      setpriv --reuid="$user" --regid="$user" --groups="$group" env TMPDIR="$second/tmp" \
        "$BASH" -c 'compile_in "$@"' _ "$second" "$name" ||
        fail "the second user's compile of $name.cpp in the shared cache failed"
    done
    read -r hits misses < <(cache_counts)
    [ "$hits" -eq 1 ] && [ "$misses" -eq 1 ] ||
      fail "the second user found root's compile and stored its own $hits and $misses times, not once each"
  else
    compile_in "$first" Own || fail "the user's second compile failed"
  fi
  moc_cache_users "$cache" "$first" "$second" "${user:-}" "$group"
  unwritable=$(find "$cache" -mindepth 1 \( ! -group "$group" -o ! -perm -g+w -o -type d ! -perm -g+s \) -printf '%M %g %p\n')
  [ -z "$unwritable" ] || fail "the cache holds what the group cannot write to: $unwritable"
}

# The check of the shared cache, from a copy of this checkout's set-up in a
# folder only its owner reaches (as a clone in root's home or in a folder
# of mktemp -d is): the second user gets all it needs elsewhere.
compiler_cache_users_private() {
  local clone=$work/private/checkout output
  install -d -m 700 "$work/private"
  mkdir "$clone"
  tar -C "$ZM_ROOT" -cf - tools tests/check_setup.sh | tar -C "$clone" -xf -
  output=$(cd "$clone" && "$BASH" tests/check_setup.sh compiler-cache-users 2>&1) ||
    fail "the check of the shared cache failed in a folder of mode 0700: $output"
}

# A project of one Qt class in folder $1, its moc run through the moc cache
# as the program's build runs it.
make_qt_checkout() {
  local root=$1
  mkdir -p "$root/tools" "$root/cmake"
  cp "$ZM_ROOT/tools/moc_cache.py" "$root/tools/"
  cp "$ZM_ROOT/cmake/ZmMocCache.cmake" "$root/cmake/"
  printf '#pragma once\n#include <QObject>\nclass Widget : public QObject {\n    Q_OBJECT\n};\n' >"$root/widget.h"
  printf '#include "widget.h"\n' >"$root/widget.cpp"
  cat >"$root/CMakeLists.txt" <<'EOT'
cmake_minimum_required(VERSION 3.25)
project(tiny CXX)
find_package(Qt6 REQUIRED COMPONENTS Core)
include(cmake/ZmMocCache.cmake)
add_library(tiny STATIC widget.h widget.cpp)
set_target_properties(tiny PROPERTIES AUTOMOC ON)
target_link_libraries(tiny Qt6::Core)
zm_use_moc_cache()
EOT
}

# Built once under one home, then configured and built again under another
# home and cache home (so another default compiler cache), nothing changed.
build_homes() {
  command -v ccache >/dev/null || fail "ccache is missing (the set-up installs it)"
  local root=$work/tiny out
  make_qt_checkout "$root"
  while read -r name; do unset "$name"; done < <(compgen -e | grep '^CCACHE_' || true)
  unset XDG_CACHE_HOME
  mkdir -p "$work/home1" "$work/home2" "$work/cache2"
  out=$(export HOME=$work/home1 ZM_ROOT=$root && zm_build "$root/build" 2>&1) || fail "the first build failed: $out"
  [ -n "$(find "$work/home1/.cache/ccache/moc" -name '*.json' 2>/dev/null)" ] ||
    fail "the first build kept no moc output in the cache of its home"
  out=$(export HOME=$work/home2 XDG_CACHE_HOME=$work/cache2 ZM_ROOT=$root && zm_build "$root/build" 2>&1) ||
    fail "the second build failed: $out"
  grep -q 'no work to do' <<<"$out" || fail "the build configured again under another home did work: $out"
}

case $1 in
  packages) packages ;;
  compiler-cache) compiler_cache ;;
  compiler-cache-users) compiler_cache_users ;;
  compiler-cache-users-private) compiler_cache_users_private ;;
  build-homes) build_homes ;;
  *) fail "unknown check $1" ;;
esac
echo "passed"
