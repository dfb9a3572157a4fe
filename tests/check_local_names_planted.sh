#!/usr/bin/env bash
# The local-name check itself: two files of one library that each keep a
# function of the same name fail it (overloads, a static function, or
# functions of a test folder's subfolders); the same names in two libraries,
# in a class, or in files compiled on their own pass.
set -euo pipefail
checker="$(cd "$(dirname "$0")" && pwd)/check_local_names.py"
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/platform" "$tree/imaging/kernels" "$tree/tests/view/sub"
printf 'namespace {\nint Section(int n) { return n + 1; }\n}  // namespace\n' >"$tree/platform/A.cpp"
printf 'namespace {\nconstexpr int kA = 1;\n}\nstruct S { int Section(long) const; };\n' >"$tree/platform/B.cpp"
printf 'namespace {\nint Section(const char* name, long n) { return int(n); }\n}\n' >"$tree/imaging/C.cpp"
printf 'static int Blend(int a) { return a; }\n' >"$tree/imaging/kernels/BlendAvx2.cpp"
printf 'static int Blend(int a) { return a; }\n' >"$tree/imaging/D.cpp"
"$checker" "$tree" >/dev/null || { echo "a clean tree was refused"; "$checker" "$tree"; exit 1; }

expect_refused() {
  if "$checker" "$tree" >/dev/null; then
    echo "$1 passed"
    exit 1
  fi
  rm "$2"
}
printf 'namespace {\n\nlong Section(long n)\n{\n    return n;\n}\n\n}  // namespace\n' >"$tree/platform/E.cpp"
expect_refused "an overload in an anonymous namespace" "$tree/platform/E.cpp"
printf 'static bool Blend(double a) { return a > 0; }\n' >"$tree/imaging/kernels/BlendPlain.cpp"
expect_refused "a static function one folder down" "$tree/imaging/kernels/BlendPlain.cpp"
printf 'namespace {\nvoid Fill() {}\n}\n' >"$tree/tests/view/F.cpp"
printf 'namespace zmtest {\nnamespace {\nvoid Fill(int) {}\n}\n}\n' >"$tree/tests/view/sub/G.cpp"
expect_refused "a test helper in a subfolder" "$tree/tests/view/sub/G.cpp"
mkdir -p "$tree/drivers/usb2" "$tree/drivers/kez"
printf 'namespace {\nint Settle(int ms) { return ms; }\n}\n' >"$tree/drivers/usb2/H.cpp"
printf 'namespace {\nint Settle(int ms) { return ms; }\n}\n' >"$tree/drivers/kez/I.cpp"
"$checker" "$tree" >/dev/null || { echo "one name in two driver libraries was refused"; "$checker" "$tree"; exit 1; }
printf 'static int Settle(long ms) { return int(ms); }\n' >"$tree/drivers/kez/J.cpp"
expect_refused "a clash within a driver library" "$tree/drivers/kez/J.cpp"
echo "the check refuses each planted clash"
