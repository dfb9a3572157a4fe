#pragma once
// Lookup tables of the tone-mapping modes of ImgApplyLut: gamma, contrast and
// brightness. Each table has one entry per sample value of the range M (256
// for bytes, 2^N for N-bit samples, 0x10000 for full-range 16-bit samples).
#include <cstdint>
#include <memory>
#include <vector>

using ToneTable = std::vector<uint16_t>;

// The gamma table for gamma g (hundredths) over the range M. Ranges up to
// 8192 follow the logarithmic search curve (top value T = M - 1 maps to T - 1);
// the 0x10000 range follows the power curve of full-range samples.
ToneTable BuildGammaTable(int32_t gamma, uint32_t range);

// The same table, kept in a small process-wide cache keyed by gamma and range,
// so that a live stream with a fixed setting builds it once. The table is
// shared read-only; the cache is safe to use from several threads. The
// contrast and brightness tables below have caches of the same kind.
std::shared_ptr<const ToneTable> CachedGammaTable(int32_t gamma, uint32_t range);

// The contrast table for step c: [d, M-1-d] is stretched onto the range,
// d = c * k with k 1, 4, 16, 16 or 256 for the ranges 256 to 0x10000.
ToneTable BuildContrastTable(int32_t contrast, uint32_t range);
std::shared_ptr<const ToneTable> CachedContrastTable(int32_t contrast, uint32_t range);

// Brightness: every sample multiplied by the factor of step g in single
// precision, truncated and clamped to the range.
float BrightnessFactor(int32_t brightness);
ToneTable BuildBrightnessTable(int32_t brightness, uint32_t range);
std::shared_ptr<const ToneTable> CachedBrightnessTable(int32_t brightness, uint32_t range);
