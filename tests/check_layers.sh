#!/usr/bin/env bash
# Fails when a folder of the program includes a header of a folder above it.
# Folders depend downwards only, in this order (each may use any below it):
#   platform <- imaging <- media <- drivers/* <- camera <- measure <- app
#            <- view <- dialogs <- shell
# res/ holds data every folder may use; it uses only platform/.
#   tests/check_layers.sh [source root]
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}

level_of() {
  case $1 in
    platform|res) echo 0 ;;
    imaging) echo 1 ;;
    media) echo 2 ;;
    drivers) echo 3 ;;
    camera) echo 4 ;;
    measure) echo 5 ;;
    app) echo 6 ;;
    view) echo 7 ;;
    dialogs) echo 8 ;;
    shell) echo 9 ;;
    *) echo -1 ;;
  esac
}

failures=0
for folder in platform res imaging media drivers camera measure app view dialogs shell; do
  [ -d "$root/$folder" ] || continue
  own=$(level_of "$folder")
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    line=${rest%%:*}
    target=$(sed -E 's/.*#include "([a-z0-9_]+)\/.*/\1/' <<<"$rest")
    target_level=$(level_of "$target")
    [ "$target_level" -lt 0 ] && continue
    if [ "$target_level" -gt "$own" ] || { [ "$folder" = res ] && [ "$target" != res ] && [ "$target" != platform ]; }; then
      echo "${file#"$root"/}:$line: $folder/ includes $target/, which lies above it"
      failures=$((failures + 1))
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z0-9_]+/' "$root/$folder" \
             --include='*.h' --include='*.cpp' --include='*.inc' | sed -E 's/^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*/\1:\2:#include /')
done

if [ "$failures" -gt 0 ]; then
  echo "$failures upward include(s)"
  exit 1
fi
echo "every include points down the layer order"
