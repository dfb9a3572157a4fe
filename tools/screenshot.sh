#!/usr/bin/env bash
# Starts ZorMeasure on a virtual X server with a window manager, waits, and
# saves a screenshot of the whole screen.
#   tools/screenshot.sh <output.png> [program arguments...]
# ZM_SHOT_DELAY (seconds, default 3) and ZM_SHOT_SIZE (default 1280x900)
# adjust the wait and the screen.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "$1")
shift
program=${ZM_PROGRAM:-$root/build/ZorMeasure}
source "$root/tools/testrun.sh"
zm_tool_home screenshot
home=$zm_tool_home
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
ZM_SHOT_OUT="$out" xvfb-run -a -s "-screen 0 ${ZM_SHOT_SIZE:-1280x900}x24" bash -c '
  openbox >/dev/null 2>&1 &
  sleep 1
  "$0" "$@" >/dev/null 2>&1 &
  app=$!
  sleep "${ZM_SHOT_DELAY:-3}"
  /usr/bin/python3 -c "
import sys
from PIL import ImageGrab
ImageGrab.grab(xdisplay=None).save(sys.argv[1])
" "$ZM_SHOT_OUT" || import -window root "$ZM_SHOT_OUT"
  kill $app 2>/dev/null || true
' "$program" "$@"
echo "screenshot: $out"
