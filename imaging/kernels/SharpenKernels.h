#pragma once
// Row kernels of the sharpening of byte samples with a small box. The plain
// kernel is the reference; the vector kernel gives the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>

// Strength beyond which every non-zero difference already drives a byte
// sample to 0 or 255.
inline constexpr int32_t kByteStrengthLimit = 5120;

struct SHARPENBYTEROW {
    const uint32_t* columns;  // column sums of the box rows, interleaved like the samples
    size_t first;             // outputs first .. last - 1 (sample index x * channels + c)
    size_t last;
    int32_t channels;
    int32_t radius;
    uint32_t multiplier;  // box average = (sum * multiplier) >> shift, exact for every box sum
    int shift;
    int32_t strength;  // tenths, within +-kByteStrengthLimit
};

// One sample: pushed away from its box average by strength / 10 of the
// difference (truncated towards zero) and clamped to 0..255. The average
// never exceeds 255, also when a caller passes the destination as its own
// source and the column sums go wrong.
inline uint8_t SharpenByte(int32_t sample, uint32_t box, const SHARPENBYTEROW& r)
{
    const int32_t average = int32_t(std::min((box * r.multiplier) >> r.shift, 255u));
    const int32_t v = sample + r.strength * (sample - average) / 10;
    return uint8_t(std::clamp(v, 0, 255));
}

// Samples laid out as the columns (1 or 3 channels, no fourth byte).
using SharpenByteRowFn = void (*)(const uint8_t* src, uint8_t* dst, const SHARPENBYTEROW& r);
void SharpenByteRowPlain(const uint8_t* src, uint8_t* dst, const SHARPENBYTEROW& r);
void SharpenByteRowAvx2(const uint8_t* src, uint8_t* dst, const SHARPENBYTEROW& r);
