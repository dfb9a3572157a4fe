#!/usr/bin/env bash
# Installs what is missing, builds and starts ZorMeasure. Arguments go to the
# program ("/English" or "/Japanese").
set -euo pipefail
source "$(dirname "$0")/tools/setup.sh"
zm_install_packages
zm_build_plain
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting on a virtual X server (Xvfb)."
  exec xvfb-run -a "$ZM_ROOT/build/ZorMeasure" "$@"
fi
exec "$ZM_ROOT/build/ZorMeasure" "$@"
