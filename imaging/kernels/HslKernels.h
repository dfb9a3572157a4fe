#pragma once
// Row kernels of the byte rule of the hue, saturation and lightness mode, and
// its constant tables. The plain kernel is the reference; the vector kernel
// gives the same bytes. Source and destination rows may be the same.
#include <array>
#include <cstddef>
#include <cstdint>

#include "imaging/HueSaturation.h"

// HslReciprocalTable: 0xFF0000 / n, entry 0 is 0.
inline constexpr std::array<uint32_t, 256> kHslReciprocal = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 1; n < 256; ++n)
        t[n] = 0xFF0000u / n;
    return t;
}();

// HslSectorTable: one sixth of the hue circle a row, starting between magenta
// and red; rows 6-11 repeat rows 0-5. The mask keeps the channels at the top
// of the span, the step moves the channel that ramps.
inline constexpr uint32_t kHslSectorMask[12] = {0xFF00FF, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF,
                                                0xFF00FF, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF};
inline constexpr int32_t kHslSectorStep[12] = {-1, 0x100, -0x10000, 1, -0x100, 0x10000,
                                               -1, 0x100, -0x10000, 1, -0x100, 0x10000};

// n pixels of 3 or 4 bytes; the fourth byte is left as the destination held it.
void HslByteRowPlain(const uint8_t* src, uint8_t* dst, size_t n, int32_t pixelBytes, const HSLBYTETABLES& t);
void HslByteRowAvx2(const uint8_t* src, uint8_t* dst, size_t n, int32_t pixelBytes, const HSLBYTETABLES& t);
