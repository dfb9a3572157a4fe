#!/usr/bin/env bash
# Walks the user paths of the end-to-end tests on a virtual X server, in
# Japanese and in English, and saves a screenshot after every step as
# <folder>/<path>-<nn>-<step>-<ja|en>.png:
#  - the paths of "Using ZorMeasure" (still image and measuring, focus series,
#    counting, a live camera, two cameras), each run in both languages by
#    its own test table;
#  - the live paths of every camera family, run once in each language
#    (ZM_TOUR_LANGUAGE): the end-to-end cases whose names match FAMILIES
#    below. Name a new family case after its family (Usb2..., Kez...,
#    Converter..., ...Disk..., ...J5..., Roic...) and it joins the tour;
#    a case with Replug or Unplug in its name joins too.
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

PATHS='*StillPath*:*FocusPath*:*CountingPath*:Languages/LivePathE2e.*:*TwoCameraPathE2e*'
# USB2, KEZ board (CMOS, CCD, infrared), converter box, disk interface (every
# model, the two-disk one among them), USB3-J5, ROIC head; replugs.
FAMILIES='Usb2*E2e*:Kez*E2e*:Converter*E2e*:*Disk*E2e*:*J5*E2e*:Roic*E2e*:*Replug*:*Unplug*'

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb ZM_TOUR_SHOTS=$out

status=0
xvfb-run -a -s "-screen 0 ${ZM_SHOT_SIZE:-1400x1050}x24" bash -c '
  openbox >/dev/null 2>&1 &
  sleep 1
  status=0
  "$0" --gtest_filter="$1" || status=1
  for language in ja en; do
    ZM_TOUR_LANGUAGE=$language "$0" --gtest_filter="$2" || status=1
  done
  exit $status
' "$tests" "$PATHS" "$FAMILIES" || status=1

# Every family leaves a live picture in each language.
missing=0
for family in usb2 kez kezccd-rh24 kezq75 cnv720 bore720 disk disk-CRadUvaNH97USB3Sdk j5 roic; do
  for language in ja en; do
    if ! compgen -G "$out/$family-[0-9][0-9]-live-$language.png" >/dev/null; then
      echo "no live screenshot of $family in $language" >&2
      missing=1
    fi
  done
done
echo "screenshots in $out"
[ "$status" -eq 0 ] && [ "$missing" -eq 0 ]
