#!/usr/bin/env bash
# The ROIC library exports exactly the eight ROIC_* functions and its C++
# Roic* helpers; the program takes none of the platform code from it (each
# platform name the program needs is its own), and it finds the library
# beside itself, also when the build is copied elsewhere.
#   check_roic_exports.sh <libzmroic.so> <ZorMeasure> <libzm_platform.a>
set -euo pipefail
library=$1 program=$2 platform=$3
status=0
fail() { echo "FAILED: $*" >&2; status=1; }

plain="ROIC_ConnectDevice ROIC_CreateController ROIC_DestroyController ROIC_DisconnectDevice ROIC_GetLastDebugMessage ROIC_ReadFrame64x64 ROIC_WriteData ROIC_WriteRegData"
functions=$(nm -D --defined-only "$library" | awk '$2 == "T" && $3 ~ /^ROIC_/ {print $3}' | sort | paste -sd' ')
[ "$functions" = "$plain" ] || fail "the plain functions are [$functions]"
others=$(nm -D --defined-only "$library" | awk '$3 !~ /^ROIC_/ {print $3}')
for name in $others; do
  demangled=$(echo "$name" | c++filt)
  [[ "$demangled" =~ ^Roic[A-Za-z]*\( ]] || fail "also exported: $demangled"
done

# Names the platform library defines that the program leaves undefined.
platform_names=$(nm -g --defined-only "$platform" 2>/dev/null | awk 'NF == 3 && $2 ~ /^[TDBR]$/ {print $3}' | sort -u)
undefined=$(nm -D --undefined-only "$program" | awk '{print $NF}' | sed 's/@.*//' | sort -u)
shared=$(comm -12 <(echo "$platform_names") <(echo "$undefined"))
[ -z "$shared" ] || fail "the program takes platform code from elsewhere: $(echo "$shared" | c++filt | paste -sd' ')"

# A copy of the program and the library in another folder finds its own library.
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT
cp "$program" "$library" "$copy/"
found=$(ldd "$copy/$(basename "$program")" | awk -v lib="$(basename "$library")" '$1 == lib {print $3}')
[ "$found" = "$copy/$(basename "$library")" ] || fail "the copied program loads [$found]"
exit $status
