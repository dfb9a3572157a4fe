#!/usr/bin/env bash
# Shared set-up of run.sh, test.sh and bench.sh: installs the Debian packages
# that are missing (nothing is fetched when all are there) and builds.
set -euo pipefail

ZM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

ZM_PACKAGES=(
  cmake ninja-build g++ clang lld pkg-config python3 ccache
  qt6-base-dev qt6-translations-l10n
  libturbojpeg0-dev libjpeg62-turbo-dev libpng-dev libtiff-dev zlib1g-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly gstreamer1.0-libav
  libusb-1.0-0-dev libudev-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-noto-cjk
  libopencv-dev python3-pil python3-opencv
  xvfb xauth openbox libclang-rt-14-dev
  locales
)

# Whether the package lists name a version of package $1 to install.
zm_package_known() {
  local policy
  policy=$(LC_ALL=C apt-cache policy "$1" 2>/dev/null) || return 1
  [[ $policy == *"Candidate: "[!\(]* ]]
}

# Runs apt-get with the arguments, through the caller's $sudo when it names
# sudo, its output left out and its messages shown. While another package
# manager holds apt's or dpkg's locks (two set-ups at once on a new machine)
# apt-get stops at once, having done nothing: it is tried again after a
# pause of 2 seconds, as many times as such pauses fill $ZM_APT_WAIT_SECONDS
# (600). The wait is counted in tries, not read off the clock, so a slow
# apt-get never shortens it.
zm_apt_get() {
  local err rc waited=no pauses=$((${ZM_APT_WAIT_SECONDS:-600} / 2))
  while :; do
    rc=0
    err=$(DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "$@" 2>&1 >/dev/null) || rc=$?
    if [ $rc -ne 0 ] && [[ $err == *"Could not get lock"* ]] && [ $pauses -gt 0 ]; then
      [ $waited = yes ] || echo "Another package manager is at work: waiting for it to end (apt-get $1)." >&2
      waited=yes
      pauses=$((pauses - 1))
      sleep 2
      continue
    fi
    [ -z "$err" ] || printf '%s\n' "$err" >&2
    return $rc
  done
}

# Installs the packages of ZM_PACKAGES that are missing, as root or through
# sudo. Without either it names the command to run as root, and installs
# nothing. An update of the package lists that fails, or that leaves a
# missing package unknown (it reached no package source: apt-get then only
# warns), stops it before installing anything. A source that cannot be
# reached beside others that give every package only warns.
zm_install_packages() {
  local missing=() unknown=() sudo=() p
  for p in "${ZM_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "sudo is missing, and installing packages needs root: nothing was installed. As root, run:" >&2
      echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
      return 1
    fi
    sudo=(sudo)
  fi
  if ! zm_apt_get update -qq; then
    echo "The package lists could not be updated (apt-get update failed, see above):" \
      "nothing was installed. Missing: ${missing[*]}" >&2
    return 1
  fi
  for p in "${missing[@]}"; do
    zm_package_known "$p" || unknown+=("$p")
  done
  if [ ${#unknown[@]} -gt 0 ]; then
    echo "The package lists name no version of ${unknown[*]}: apt-get update reached no package" \
      "source (see its warnings above). Nothing was installed. Missing: ${missing[*]}" >&2
    return 1
  fi
  zm_apt_get install -y -qq --no-install-recommends "${missing[@]}"
}

# zm_stage <name> <command...>: runs the command and prints its wall time on
# one line, so that a slow stage of a run shows.
zm_stage() {
  local name=$1
  shift
  local start=$SECONDS rc=0
  "$@" || rc=$?
  echo "STAGE $name $((SECONDS - start)) s"
  return $rc
}

# The compiler cache, when ccache is there: the checkout's root is its base
# folder, the working folder stays out of the hash and the compiler runs in
# the C.UTF-8 locale, so a clone in another folder, built by a user of
# another locale, reuses what this one compiled. Prints the CMake options that use it.
# Precompiled headers only without the cache: a precompiled header weighs 60
# to 220 MB, and the cache would store each one and hash it again for every
# file that reads it, which costs more than it saves.
zm_compiler_cache() {
  if ! command -v ccache >/dev/null; then
    echo "-UCMAKE_C_COMPILER_LAUNCHER"
    echo "-UCMAKE_CXX_COMPILER_LAUNCHER"
    echo "-DCMAKE_DISABLE_PRECOMPILE_HEADERS=OFF"
    echo "-DZM_MOC_CACHE="
    echo "-DZM_MOC_UMASK="
    return 0
  fi
  ccache --max-size "${ZM_CCACHE_SIZE:-5G}" >/dev/null
  # A miss takes its include list from the compiler's dependency file instead
  # of running the preprocessor once more.
  ccache --set-config depend_mode=true
  # In that mode ccache makes its temporary folder before it applies its
  # umask setting: made here with it, the folder of a cache that the users of
  # a group share (see the README) stays writable by all of them.
  local umask_setting
  umask_setting=$(ccache --get-config umask)
  if [ -n "$umask_setting" ]; then
    (umask "$umask_setting" && mkdir -p "$(ccache --get-config temporary_dir)")
  fi
  echo "-DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON"
  # A header changed while a file that reads it compiles (a checkout or a
  # merge during a build) must not be stored as if the object came from the
  # new text: ccache's own check of the headers' times stays on.
  # The cache keys on the locale (the compiler's messages follow it): every
  # compile runs in one, whoever starts the build and whatever their shell
  # sets.
  local launcher="env;LANG=C.UTF-8;LC_ALL=C.UTF-8;LC_CTYPE=C.UTF-8;LC_MESSAGES=C.UTF-8"
  launcher+=";CCACHE_BASEDIR=$ZM_ROOT;CCACHE_NOHASHDIR=true"
  launcher+=";CCACHE_SLOPPINESS=time_macros;ccache"
  echo "-DCMAKE_C_COMPILER_LAUNCHER=$launcher"
  echo "-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher"
  # Qt's moc outputs are kept beside the compiled objects, made with the
  # cache's umask so that the users who share it share them too.
  echo "-DZM_MOC_CACHE=${CCACHE_DIR:-$(ccache --get-config cache_dir)}/moc"
  echo "-DZM_MOC_UMASK=$umask_setting"
}

# zm_test_home <folder>: gives the tests run from this shell a home and XDG
# folders (config, data, runtime) of their own under <folder>, so that they
# never read or change the user's settings, camera data, runtime files or
# instance guard. A compiler cache found through HOME is pinned first.
zm_test_home() {
  local root=$1
  if command -v ccache >/dev/null; then
    export CCACHE_DIR=${CCACHE_DIR:-$(ccache --get-config cache_dir)}
  fi
  mkdir -p "$root/home" "$root/config" "$root/data" "$root/run"
  chmod 700 "$root/run"
  export HOME=$root/home XDG_CONFIG_HOME=$root/config XDG_DATA_HOME=$root/data XDG_RUNTIME_DIR=$root/run
}

# zm_build <build folder> [cmake options...]
# ZM_JOBS sets how many compilers run at once (default: every core);
# ZM_BUILD_TARGET, the one target to build (default: all).
zm_build() {
  local dir=$1
  shift
  local cache=()
  mapfile -t cache < <(zm_compiler_cache)
  cmake -S "$ZM_ROOT" -B "$dir" -G Ninja "${cache[@]}" "$@" >/dev/null
  cmake --build "$dir" --parallel "${ZM_JOBS:-$(nproc)}" ${ZM_BUILD_TARGET:+--target "$ZM_BUILD_TARGET"}
}

# The everyday build in build/, shared by run.sh and test.sh: optimised,
# without debug information.
zm_build_plain() {
  zm_build "$ZM_ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g0 -DNDEBUG"
}
