#!/usr/bin/env bash
# The local-name check itself: two files of one library that each keep a
# name of their own fail it (a function's overloads, a static function, a
# test folder's subfolders, a constant, a type, an alias, an enumerator, a
# macro); the same names in two libraries, in a class or a function, names a
# header declares, and files compiled on their own pass.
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
printf 'namespace {\nconstexpr int kA = 2;\nstruct Rig { int kA; };\n}\n' >"$tree/imaging/H.cpp"
printf 'namespace zm {\nvoid Section(int n) { constexpr int kWidth = 3; (void)(n + kWidth); }\n}\n' >"$tree/platform/I.cpp"
printf 'namespace zm {\nint Read(int n);\nextern const int kShared;\nint Read(int n) { return n; }\n}\n' >"$tree/platform/J.cpp"
printf 'namespace zm {\nconst char* Named(int n) { return n ? "" : nullptr; }\n}\n' >"$tree/platform/M.cpp"
printf 'namespace {\nINSTANTIATE_TEST_SUITE_P(Depths, Still,\n    ::testing::Values(CASE{24, 1}, CASE{8, 2}));\n}\n' >"$tree/tests/view/P.cpp"
printf 'namespace {\nINSTANTIATE_TEST_SUITE_P(Depths, Count, ::testing::Values(CASE{24, 1}));\n}\n' >"$tree/tests/view/Q.cpp"
printf 'namespace zm::rows {\nconst char* Named(int n);\nconst char* Named(int n) { return n ? "a" : ""; }\n}\n' >"$tree/platform/N.cpp"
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
printf 'namespace zm {\nnamespace {\n\nconstexpr int kA{7};\n\n}  // namespace\n}  // namespace zm\n' >"$tree/platform/K.cpp"
expect_refused "a constant in an anonymous namespace" "$tree/platform/K.cpp"
printf 'namespace zm {\nconst char kA[] = "a";\n}\n' >"$tree/platform/K.cpp"
expect_refused "a const array of a named namespace" "$tree/platform/K.cpp"
printf 'namespace {\n\nstruct Rig final : public Base\n{\n    int n = 0;\n};\n\n}  // namespace\n' >"$tree/imaging/L.cpp"
expect_refused "a type in an anonymous namespace" "$tree/imaging/L.cpp"
printf 'using Rig = int;\n' >"$tree/imaging/L.cpp"
expect_refused "an alias" "$tree/imaging/L.cpp"
printf 'namespace {\nenum Mode { kOff, kA };\n}\n' >"$tree/platform/K.cpp"
expect_refused "an enumerator" "$tree/platform/K.cpp"
printf 'namespace {\nconstexpr auto kA = std::to_array<STEP>({Step(1), Step(2)});\n}\n' >"$tree/platform/K.cpp"
expect_refused "a constant made by a call with a list" "$tree/platform/K.cpp"
printf 'namespace {\nconstexpr int kWidthOfK = 4, kA = 5;\n}\n' >"$tree/platform/K.cpp"
expect_refused "the second name of a declaration" "$tree/platform/K.cpp"
printf 'namespace {\nconst std::map<int, int> kTable = {{1, 2}, {3, 4}}, kA{};\n}\n' >"$tree/platform/K.cpp"
expect_refused "a later name after a list and template arguments" "$tree/platform/K.cpp"
printf '#define Section(n) (n)\n' >"$tree/platform/K.cpp"
expect_refused "a macro" "$tree/platform/K.cpp"
echo "the check refuses each planted clash"
