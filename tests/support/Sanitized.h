#pragma once
// Whether this test program runs under AddressSanitizer or ThreadSanitizer
// (and which), and how much longer waits take there: a sanitized program
// runs many times slower, more so on two busy cores, so deadlines meant for
// the plain build stretch by kSanitizerSlowdown.
#include <cstddef>
#include <span>

namespace zmtest {

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZM_TEST_THREAD_SANITIZED
#endif
#if __has_feature(address_sanitizer)
#define ZM_TEST_ADDRESS_SANITIZED
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define ZM_TEST_THREAD_SANITIZED
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZM_TEST_ADDRESS_SANITIZED
#endif
#if defined(ZM_TEST_ADDRESS_SANITIZED) || defined(ZM_TEST_THREAD_SANITIZED)
#define ZM_TEST_SANITIZED
#endif

#if defined(ZM_TEST_THREAD_SANITIZED)
inline constexpr bool kUnderThreadSanitizer = true;
#else
inline constexpr bool kUnderThreadSanitizer = false;
#endif

// A table of cases that differ only in what no thread sees (the language
// of the texts, the figures of a model that one code path handles for
// all), first case first: under ThreadSanitizer, which looks at how the
// threads meet, the first case stands for all.
template <typename CASES>
CASES FirstUnderThreadSanitizer(CASES cases)
{
    if (kUnderThreadSanitizer && cases.size() > 1)
        cases.resize(1);
    return cases;
}
template <typename CASE, std::size_t N>
std::span<const CASE> FirstUnderThreadSanitizer(const CASE (&cases)[N])
{
    return std::span<const CASE>(cases, kUnderThreadSanitizer ? 1 : N);
}

#if defined(ZM_TEST_SANITIZED)
inline constexpr bool kUnderSanitizer = true;
inline constexpr int kSanitizerSlowdown = 4;
#else
inline constexpr bool kUnderSanitizer = false;
inline constexpr int kSanitizerSlowdown = 1;
#endif

}  // namespace zmtest
