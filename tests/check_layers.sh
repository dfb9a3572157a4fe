#!/usr/bin/env bash
# Fails when a folder of the program includes a header of a folder above it,
# or when its library links the library of a folder above it; and when a
# camera family's driver folder (drivers/<family>/, its tests in
# tests/drivers/<family>/) includes or links another family's, other than
# the ones it is built on (the KEZ models on the USB2 base, the USB3-J5
# camera on the ROIC link).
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

# One pass over every include of a folder's own headers: a process per line
# made this check take minutes.
LEVELS='platform=0 res=0 imaging=1 media=2 drivers=3 camera=4 measure=5 app=6 view=7 dialogs=8 shell=9'
failures=0
for folder in platform res imaging media drivers camera measure app view dialogs shell; do
  [ -d "$root/$folder" ] || continue
  upward=$({ grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[a-z0-9_]+/' "$root/$folder" \
               --include='*.h' --include='*.cpp' --include='*.inc' || true; } |
    awk -v folder="$folder" -v root="$root/" -v levels="$LEVELS" '
      BEGIN { n = split(levels, pairs, " "); for (i = 1; i <= n; i++) { split(pairs[i], kv, "="); level[kv[1]] = kv[2] } }
      {
        file = $0; sub(/:.*/, "", file)
        rest = substr($0, length(file) + 2)
        line = rest; sub(/:.*/, "", line)
        target = rest; sub(/^[^"]*"/, "", target); sub(/\/.*/, "", target)
        if (!(target in level)) next
        if (level[target] > level[folder] || (folder == "res" && target != "res" && target != "platform")) {
          if (index(file, root) == 1) file = substr(file, length(root) + 1)
          print file ":" line ": " folder "/ includes " target "/, which lies above it"
        }
      }')
  if [ -n "$upward" ]; then
    echo "$upward"
    failures=$((failures + $(wc -l <<<"$upward")))
  fi
done

# The folder a library target of the program belongs to (a driver family's
# library zm_<family> is that of drivers/<family>/); empty for any other
# target (Qt, packages, programs).
folder_of_target() {
  case $1 in
    zm_platform|zm_res|zm_imaging|zm_media|zm_camera|zm_measure|zm_app|zm_view|zm_dialogs|zm_shell) echo "${1#zm_}" ;;
    zm_*) if [ -d "$root/drivers/${1#zm_}" ]; then echo drivers; else echo ""; fi ;;
    *) echo "" ;;
  esac
}

# The targets each call of a folder's CMakeLists.txt links: what follows DEPS
# in zm_add_library, what follows the target in target_link_libraries.
linked_targets() {
  tr '\n' ' ' <"$1" | grep -oE '(zm_add_library|target_link_libraries)[[:space:]]*\([^)]*\)' |
    sed -E 's/^zm_add_library[[:space:]]*\([^)]*DEPS([^)]*)\)$/\1/; t; s/^zm_add_library.*$//; s/^target_link_libraries[[:space:]]*\([[:space:]]*[^[:space:])]+([^)]*)\)$/\1/' |
    grep -oE '\bzm_[a-z0-9_]+' || true
}

for folder in platform res imaging media drivers camera measure app view dialogs shell; do
  own=$(level_of "$folder")
  while IFS= read -r lists; do
    while IFS= read -r target; do
      [ -n "$target" ] || continue
      linked=$(folder_of_target "$target")
      [ -n "$linked" ] || continue
      linked_level=$(level_of "$linked")
      if [ "$linked_level" -gt "$own" ] || { [ "$folder" = res ] && [ "$linked" != res ] && [ "$linked" != platform ]; }; then
        echo "${lists#"$root"/}: $folder/ links $target ($linked/), which lies above it"
        failures=$((failures + 1))
      fi
    done < <(linked_targets "$lists")
  done < <(find "$root/$folder" -name CMakeLists.txt 2>/dev/null)
done

# Driver families side by side: the code of drivers/<family>/ and its tests
# in tests/drivers/<family>/ include, and its library links, no other
# family's folder but those it is built on.
DRIVER_BASES='kez:usb2 j5:roic'
bases_of() {
  local pair
  for pair in $DRIVER_BASES; do
    if [ "${pair%%:*}" = "$1" ]; then echo "${pair#*:}"; fi
  done
}
include_pattern='^([^:]+):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"(tests/)?drivers/([a-z0-9_]+)/'
for dir in "$root"/drivers/*/; do
  [ -d "$dir" ] || continue
  family=$(basename "$dir")
  allowed=" $family $(bases_of "$family") "
  for where in "$root/drivers/$family" "$root/tests/drivers/$family"; do
    [ -d "$where" ] || continue
    while IFS= read -r hit; do
      [[ $hit =~ $include_pattern ]] || continue
      other=${BASH_REMATCH[4]}
      if [[ $allowed != *" $other "* ]]; then
        echo "${BASH_REMATCH[1]#"$root"/}:${BASH_REMATCH[2]}: drivers/$family/ includes drivers/$other/, another camera family"
        failures=$((failures + 1))
      fi
    done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"(tests/)?drivers/' "$where" \
               --include='*.h' --include='*.cpp' --include='*.c' --include='*.inc' || true)
  done
  [ -f "$dir/CMakeLists.txt" ] || continue
  while IFS= read -r target; do
    other=${target#zm_}
    if [ -d "$root/drivers/$other" ] && [[ $allowed != *" $other "* ]]; then
      echo "drivers/$family/CMakeLists.txt: zm_$family links $target, another camera family's library"
      failures=$((failures + 1))
    fi
  done < <(linked_targets "$dir/CMakeLists.txt")
done

if [ "$failures" -gt 0 ]; then
  echo "$failures upward include(s) or link(s), or include(s) or link(s) across driver families"
  exit 1
fi
echo "every include and every link points down the layer order, and no driver family reaches another"
