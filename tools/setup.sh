#!/usr/bin/env bash
# Shared set-up of run.sh, test.sh and bench.sh: installs the Debian packages
# that are missing (nothing is fetched when all are there) and builds.
set -euo pipefail

ZM_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

ZM_PACKAGES=(
  cmake ninja-build g++ clang pkg-config python3
  qt6-base-dev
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

zm_install_packages() {
  local missing=()
  local p
  for p in "${ZM_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# zm_build <build folder> [cmake options...]
zm_build() {
  local dir=$1
  shift
  cmake -S "$ZM_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" --parallel "$(nproc)"
}

# The everyday build in build/, shared by run.sh and test.sh: optimised,
# without debug information.
zm_build_plain() {
  zm_build "$ZM_ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g0 -DNDEBUG"
}
