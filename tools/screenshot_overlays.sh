#!/usr/bin/env bash
# Pictures of the overlays as a saved image carries them (one object of
# every kind, grid, target and scale bar), in Japanese and in English, with
# the objects unselected and selected, and the objects alone at zoom 2 and
# 0.5; then what a stopped image window shows at 100 % and 200 %, with the
# reference cross and a profile line that saved images leave out.
# Rendered off-screen unless QT_QPA_PLATFORM says otherwise (xcb under
# Xvfb, say); no camera is needed.
#   tools/screenshot_overlays.sh [output folder]    (default: build/screenshots)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build/screenshots}")
mkdir -p "$out"
source "$root/tools/setup.sh"
zm_install_packages
zm_build_plain >/dev/null
source "$root/tools/testrun.sh"
zm_tool_home overlays
preview=$root/build/tests/support/overlay_preview
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
for lang in ja en; do
  "$preview" "$out/overlays-$lang.png" --lang "$lang"
  "$preview" "$out/overlays-$lang-selected.png" --lang "$lang" --selected
  "$preview" "$out/overlays-$lang-view.png" --lang "$lang" --view 100
done
"$preview" "$out/overlays-zoom2.png" --lang en --zoom 2
"$preview" "$out/overlays-zoom05.png" --lang ja --zoom 0.5 --selected
"$preview" "$out/overlays-view200.png" --lang en --view 200 --selected
