#!/usr/bin/env bash
# Pictures of the settings dialogs and popups in Japanese and English, made
# offscreen by the dialog tests (each dialog on simulated cameras where it
# needs one), for looking at their layouts.
#   tools/screenshot_dialogs.sh <output folder> [test filter]
# The filter defaults to every DialogScreensTest case.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:?usage: $0 <output folder> [test filter]}")
filter=${2:-'Languages/DialogScreensTest.*'}
program=${ZM_TESTS_DIALOGS:-$root/build/tests/tests_dialogs}
source "$root/tools/testrun.sh"
zm_tool_home dialogs
home=$zm_tool_home
mkdir -p "$out" "$home/run" && chmod 700 "$home/run"
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=offscreen \
  ZM_DIALOG_SHOTS="$out" "$program" --gtest_filter="$filter"
ls "$out"
