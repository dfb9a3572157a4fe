#!/usr/bin/env bash
# Walks the user paths of the end-to-end tests on a virtual X server, in
# Japanese and in English, and saves a screenshot after every step as
# <folder>/<path>-<nn>-<step>-<ja|en>.png:
#  - the paths of "Using ZorMeasure" (still image and measuring, focus series,
#    counting, a live camera, two cameras, Qt's own dialogs, the overlay
#    dialogs drawn at once, a still scrolled, full screen and the smallest
#    window, pictures that cannot be opened, among them pictures cut short),
#    each run in both languages by its own test table (the still path once
#    for each picture depth: 24, 8 and 16 bits);
#  - the live paths of every camera family, run once in each language
#    (ZM_TOUR_LANGUAGE): the end-to-end cases whose names match FAMILIES
#    below. Name a new family case after its family (Usb2..., Kez...,
#    Converter..., ...Disk..., ...J5..., Roic...) and it joins the tour;
#    a case with Replug or Unplug in its name joins too.
# A screenshot name given twice in one run, or one holding a space, fails the
# case that asks for it; a missing shot of a case the table at the end names
# fails the tour (a new live case adds its line there).
#   tools/tour.sh [folder]      (default: build/tour)
# ZM_SHOT_SIZE (default 1400x1050) sets the virtual screen; QT_SCALE_FACTOR
# shows a high-density screen (2 with ZM_SHOT_SIZE 3840x2160, say).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build/tour}")
mkdir -p "$out"
# The shots of an earlier tour go, so that the check below sees this one's.
rm -f "$out"/*-[0-9][0-9]-*-ja.png "$out"/*-[0-9][0-9]-*-en.png
source "$root/tools/setup.sh"
source "$root/tools/testrun.sh"
zm_install_packages
zm_build_plain >/dev/null
tests=$root/build/tests/tests_e2e

PATHS='*StillPath*:*FocusPath*:*CountingPath*:Languages/LivePathE2e.*:*TwoCameraPathE2e*:*QtDialogsPath*:*OverlayRedrawPath*:*ScrollPath*:*DamagedPicturePath*'
# USB2, KEZ board (CMOS, CCD, infrared), converter box, disk interface (every
# model, the two-disk one among them), USB3-J5, ROIC head; replugs; 16-bit stills.
FAMILIES='Usb2*E2e*:Kez*E2e*:Converter*E2e*:*Disk*E2e*:*J5*E2e*:Roic*E2e*:*Replug*:*Unplug*:*SixteenBitStill*'
# A last picture that follows the view, in every state without new frames.
FAMILIES+=':*ShownPictureE2e*'

# A home and a temporary folder of the tour's own, which go with what the
# tests left in /tmp and /dev/shm when it ends.
zm_tool_home tour
home=$zm_tool_home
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

# A hint too long for pane 0 at the window's first-start size: the pointer
# rests on the full-screen pane for 4 s, the whole hint shows above pane 0.
# Then the distance tool's rubber band runs to the bottom left of a zoomed
# picture without the strip: the whole hint keeps off the pointer, the band
# and its label, and the scroll bar.
for language in ja en; do
  ZM_PROGRAM=$root/build/tests/support/main_window_preview ZM_SHOT_DELAY=5 "$root/tools/screenshot.sh" \
    "$out/cuthint-01-rest-$language.png" --lang "$language" --point-pane 13 >/dev/null || status=1
  ZM_PROGRAM=$root/build/tests/support/main_window_preview ZM_SHOT_DELAY=5 "$root/tools/screenshot.sh" \
    "$out/cuthint-02-band-$language.png" --lang "$language" --hide-thumbnail --zoom 200 --still 2048 1536 \
    --measure 420 380 150 715 >/dev/null || status=1
done

# Every live case of the tour, and the user paths below, leave their pictures
# in each language: a path and the steps it must have shown (a replug case:
# before, during and after).
missing=0
while read -r path steps; do
  for step in $steps; do
    for language in ja en; do
      if ! compgen -G "$out/$path-[0-9][0-9]-$step-$language.png" >/dev/null; then
        echo "no $step screenshot of $path in $language" >&2
        missing=1
      fi
    done
  done
done <<'SHOTS'
usb2 live unplugged
usb2rp35 live
usb2pk65 live
usb2qh32 colour mirrored
usb2qh32grey grey16
still16-Qh32 still16
still16-Imx174 still16
kez live
kez83 live
kezccd-rh24 live
kezccd-rh47 live
kezq75 live
cnv720 live
cnv768 live
bore720 live
cnvdialog dialog
qtdialogs savedialog messagebox fontchooser fontescaped fontmoved fontentered
overlays circles
disk live unplugged
disk-CRadUvaNH97USB3Sdk live
disk-replug-one live unplugged replugged
disk-replug-two live unplugged replugged
j5 live unplugged replugged
j5cooled cooled
j5line live
j5pattern live
j5window window
j5sixteen sixteen
j5replug-live live unplugged replugged
j5replug-trigger live unplugged replugged
j5waiting waiting zoomed scrolled triggered measured
shown-j5-trigger-waiting state zoomed scrolled measured
shown-j5-stopped-sending state zoomed scrolled measured
shown-j5-stopped state zoomed scrolled measured
shown-j5-unplugged state zoomed scrolled measured
shown-usb2-stopped state zoomed scrolled measured
shown-usb2-unplugged state zoomed scrolled measured
shown-disk-unplugged state zoomed scrolled measured
roic live unplugged
roic-replug unplugged replugged
replug_plain live unplugged replugged
replug_kez live unplugged replugged
replug_box live unplugged replugged
cuthint rest band
still24 listtip reopened
still8 start reopened
still16 start reopened
deep strip burn-options burnt
twocamstart started
damaged good told told-cut stays
focus askwrap
SHOTS
echo "screenshots in $out"
[ "$status" -eq 0 ] && [ "$missing" -eq 0 ]
