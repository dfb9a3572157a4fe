#!/usr/bin/env bash
# Walks the user paths of the end-to-end tests (still image and measuring,
# focus series, counting, a live camera, two cameras) on a virtual X server,
# in Japanese and in English, and saves a screenshot after every step as
# <folder>/<path>-<nn>-<step>-<ja|en>.png.
#   tools/tour.sh [folder]      (default: build/tour)
# ZM_SHOT_SIZE (default 1400x1050) sets the virtual screen.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build/tour}")
mkdir -p "$out"
source "$root/tools/setup.sh"
zm_install_packages
zm_build_plain >/dev/null
tests=$root/build/tests/tests_e2e

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb ZM_TOUR_SHOTS=$out

# Each test of the table runs one language; both run here.
xvfb-run -a -s "-screen 0 ${ZM_SHOT_SIZE:-1400x1050}x24" bash -c '
  openbox >/dev/null 2>&1 &
  sleep 1
  "$0" --gtest_filter="*StillPath*:*FocusPath*:*CountingPath*:*LivePathE2e*:*TwoCameraPathE2e*"
' "$tests"
echo "screenshots in $out"
