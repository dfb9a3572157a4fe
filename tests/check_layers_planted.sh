#!/usr/bin/env bash
# The layer check itself: an upward include or an upward link planted in a
# small tree fails it, the same tree without them passes.
set -euo pipefail
checker="$(cd "$(dirname "$0")" && pwd)/check_layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/imaging" "$tree/media" "$tree/drivers/j5" "$tree/view" "$tree/shell"
printf '#include "platform/Event.h"\n#include <vector>\n' >"$tree/imaging/Ok.cpp"
printf '#include "imaging/Ok.h"\n' >"$tree/view/Ok.cpp"
printf '#include "view/Ok.h"\n' >"$tree/shell/Ok.cpp"
printf 'zm_add_library(zm_imaging DEPS zm_platform zm_res Qt6::Gui)\n' >"$tree/imaging/CMakeLists.txt"
printf 'zm_add_library(zm_media DEPS zm_platform zm_imaging PkgConfig::GST)\n' >"$tree/media/CMakeLists.txt"
printf 'zm_add_library(zm_j5 DEPS zm_media zm_roic)\n' >"$tree/drivers/j5/CMakeLists.txt"
printf 'zm_add_library(zm_shell DEPS zm_dialogs)\nadd_executable(ZorMeasure main.cpp)\ntarget_link_libraries(ZorMeasure PRIVATE zm_shell)\n' \
  >"$tree/shell/CMakeLists.txt"
"$checker" "$tree" >/dev/null || { echo "a clean tree was refused"; exit 1; }

expect_refused() {
  if "$checker" "$tree" >/dev/null; then
    echo "$1 passed"
    exit 1
  fi
}
printf '#include "view/ImageDlg.h"\n' >"$tree/imaging/Up.h"
expect_refused "an upward include"
rm "$tree/imaging/Up.h"

# A library that links one above it, through its DEPS or a link call of its
# own (also one written over several lines).
cp "$tree/media/CMakeLists.txt" "$tree/media.keep"
printf 'zm_add_library(zm_media DEPS zm_platform zm_dialogs PkgConfig::GST)\n' >"$tree/media/CMakeLists.txt"
expect_refused "an upward link in DEPS"
printf 'zm_add_library(zm_media DEPS zm_platform)\ntarget_link_libraries(zm_media\n  PUBLIC\n  zm_camera)\n' \
  >"$tree/media/CMakeLists.txt"
expect_refused "an upward link call"
cp "$tree/media.keep" "$tree/media/CMakeLists.txt"
printf 'zm_add_library(zm_j5 DEPS zm_media zm_camera)\n' >"$tree/drivers/j5/CMakeLists.txt"
expect_refused "an upward link of a driver"
cp "$tree/media.keep" "$tree/media/CMakeLists.txt"
printf 'zm_add_library(zm_j5 DEPS zm_media zm_roic)\n' >"$tree/drivers/j5/CMakeLists.txt"

# Driver families: the KEZ models may use the USB2 base, no family another.
mkdir -p "$tree/drivers/usb2" "$tree/drivers/kez" "$tree/drivers/disk" "$tree/tests/drivers/kez" "$tree/tests/drivers/disk"
printf '#include "drivers/usb2/Base.h"\n#include "media/Video.h"\n' >"$tree/drivers/kez/Model.cpp"
printf '#include "drivers/kez/Model.h"\n#include "tests/drivers/usb2/Rig.h"\n' >"$tree/tests/drivers/kez/ModelTest.cpp"
printf 'zm_add_library(zm_usb2 DEPS zm_media)\n' >"$tree/drivers/usb2/CMakeLists.txt"
printf 'zm_add_library(zm_kez DEPS zm_usb2)\n' >"$tree/drivers/kez/CMakeLists.txt"
printf 'zm_add_library(zm_disk DEPS zm_media)\n' >"$tree/drivers/disk/CMakeLists.txt"
"$checker" "$tree" >/dev/null || { echo "the KEZ models on the USB2 base were refused"; "$checker" "$tree"; exit 1; }
for planted in "drivers/usb2/Base.cpp:drivers/kez/Model.h" "drivers/disk/Stream.cpp:drivers/usb2/Base.h" \
               "tests/drivers/disk/StreamTest.cpp:tests/drivers/kez/Rig.h"; do
  printf '#include "%s"\n' "${planted#*:}" >"$tree/${planted%%:*}"
  expect_refused "an include across driver families (${planted/:/ -> })"
  rm "$tree/${planted%%:*}"
done
printf 'zm_add_library(zm_disk DEPS zm_media zm_usb2)\n' >"$tree/drivers/disk/CMakeLists.txt"
expect_refused "a link across driver families"
echo "the planted upward include and links, and those across driver families, were found"
