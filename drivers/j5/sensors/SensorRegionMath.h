#pragma once
// Window arithmetic of the sensor classes, in 64 bits so that no value near
// the integer limit wraps.
#include <cstdint>

// Up to a multiple of a power of two (towards plus infinity).
constexpr int64_t RoundUpTo(int64_t value, int64_t grain)
{
    return (value + grain - 1) & ~(grain - 1);
}

// Down to a multiple of a power of two (towards minus infinity).
constexpr int64_t RoundDownTo(int64_t value, int64_t grain)
{
    return value & ~(grain - 1);
}

constexpr bool IsMultipleOf(int64_t value, int64_t grain)
{
    return value % grain == 0;
}

// A window with its sides in 64 bits.
struct SENSORWINDOW {
    int64_t x, width, y, height;
};

// x and width up to multiples of 4, y up to 2, height up to `heightGrain`.
constexpr SENSORWINDOW RoundedWindow(int64_t x, int64_t width, int64_t y, int64_t height, int64_t heightGrain = 2)
{
    return {RoundUpTo(x, 4), RoundUpTo(width, 4), RoundUpTo(y, 2), RoundUpTo(height, heightGrain)};
}

static_assert(RoundDownTo(1001, 16) == 992 && RoundDownTo(-3, 4) == -4);
static_assert(RoundUpTo(5, 4) == 8 && RoundUpTo(-3, 2) == -2 && RoundUpTo(0x7FFFFFFF, 4) == 0x80000000ll);
