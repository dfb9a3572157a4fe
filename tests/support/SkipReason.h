#pragma once
// The only reasons a test may skip itself for, each a kind of its own: what
// the machine or the build cannot give it, or a run it does not make here.
// A test never skips for what another test did; a skip for any other reason
// fails the test (CSkipCheck). A test skips through ZM_SKIP:
//     ZM_SKIP(MachineLacks) << "AVX2";
// which GoogleTest shows as "the machine lacks: AVX2".
#include <gtest/gtest.h>
#include <string>
#include <string_view>

namespace zmtest {

enum class ESkipReason {
    MachineLacks,     // a CPU feature, a locale, a capability of the platform
    SanitizerBuild,   // a case that holds only with, or only without, a sanitizer
    OtherProcessHalf, // the half of a test that another process of that test runs
    OnRequest,        // a tool that runs only when asked (it writes pictures, say)
};

// The words a skip's message begins with, followed by ": " and its details.
std::string_view SkipReasonWords(ESkipReason reason);

// Whether a skip's message begins with the words of a declared reason.
bool IsDeclaredSkip(std::string_view message);

// The declared reasons' words, one a line, for a failure to list them.
std::string DeclaredSkipReasons();

}  // namespace zmtest

#define ZM_SKIP(reason) \
    GTEST_SKIP() << ::zmtest::SkipReasonWords(::zmtest::ESkipReason::reason) << ": "
