#pragma once
// Window arithmetic of the sensor classes, in 64 bits so that no value near
// the integer limit wraps.
#include <cstdint>

// Up to a multiple of a power of two (towards plus infinity).
constexpr int64_t RoundUpTo(int64_t value, int64_t grain)
{
    return (value + grain - 1) & ~(grain - 1);
}

constexpr bool IsMultipleOf(int64_t value, int64_t grain)
{
    return value % grain == 0;
}

static_assert(RoundUpTo(5, 4) == 8 && RoundUpTo(-3, 2) == -2 && RoundUpTo(0x7FFFFFFF, 4) == 0x80000000ll);
