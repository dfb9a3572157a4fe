#!/usr/bin/env bash
# Walks the live-camera paths of the end-to-end tests (one simulated camera:
# open, adjust, zoom and scroll, interval saving, recording, stop and
# restart, unplug; two cameras with their links) on a virtual X server, in
# Japanese and in English, and saves a screenshot of the main window after
# every step as <folder>/<path>-<nn>-<step>-<ja|en>.png.
#   tools/tour_live.sh [folder]      (default: build/tour)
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
  "$0" --gtest_filter="LivePathE2e*:*/LivePathE2e.*:TwoCameraPathE2e*:*/TwoCameraPathE2e.*"
' "$tests"
echo "screenshots in $out"
