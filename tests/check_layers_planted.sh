#!/usr/bin/env bash
# The layer check itself: an upward include planted in a small tree fails
# it, the same tree without it passes.
set -euo pipefail
checker="$(cd "$(dirname "$0")" && pwd)/check_layers.sh"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/imaging" "$tree/view" "$tree/shell"
printf '#include "platform/Event.h"\n#include <vector>\n' >"$tree/imaging/Ok.cpp"
printf '#include "imaging/Ok.h"\n' >"$tree/view/Ok.cpp"
printf '#include "view/Ok.h"\n' >"$tree/shell/Ok.cpp"
"$checker" "$tree" >/dev/null || { echo "a clean tree was refused"; exit 1; }
printf '#include "view/ImageDlg.h"\n' >"$tree/imaging/Up.h"
if "$checker" "$tree" >/dev/null; then
  echo "an upward include passed"
  exit 1
fi
echo "the planted upward include was found"
