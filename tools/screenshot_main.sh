#!/usr/bin/env bash
# Screenshots of the main window in Japanese and in English, with one and with
# two cameras (side by side, and one above the other with the panel at the
# left and the strip at the top), each with a status-bar hint showing, of the
# status bar with the fastest rate and a hint too long for its pane, of the
# About box, and of full screen with the status bar slid in. Runs on a virtual X server (tools/screenshot.sh); no camera
# is needed.
#   tools/screenshot_main.sh [output folder]     (default: build/screenshots)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build/screenshots}")
mkdir -p "$out"
source "$root/tools/setup.sh"
zm_install_packages
zm_build_plain >/dev/null
preview=$root/build/tests/support/main_window_preview
unset QT_QPA_PLATFORM

shot() {
  local name=$1
  shift
  ZM_PROGRAM=$preview ZM_SHOT_DELAY=${ZM_SHOT_DELAY:-3} "$root/tools/screenshot.sh" "$out/$name.png" "$@"
}

for lang in ja en; do
  shot "main-$lang-one-camera" --lang "$lang" --cameras 1 --flg 1 --zoom 0 --hover 12
  shot "main-$lang-two-cameras" --lang "$lang" --cameras 2 --flg 1 --split 80 --active 1 --hover 2
  shot "main-$lang-two-cameras-stacked" --lang "$lang" --cameras 2 --flg 0 --split -60 --menulr --tntb --hover 13
  shot "about-$lang" --lang "$lang" --about
  # 1,200 pixels wide, the fastest rate in the rate panes and a control-panel
  # hint too long for pane 0: it ends in "…" and shows whole just above pane 0.
  shot "main-$lang-status-bar-rate-hint" --lang "$lang" --cameras 1 --size 1200 800 \
    --pane 7 "99999.9 fps" --pane 8 "3337.7 fps" --cursor 1100 300 --hint-id 3025
done
# Full screen with the cursor on the bottom edge: the status bar has slid in.
shot "main-ja-fullscreen-status-bar" --lang ja --cameras 2 --flg 1 --fullscreen --cursor 640 898 --hover 13
echo "screenshots in $out"
