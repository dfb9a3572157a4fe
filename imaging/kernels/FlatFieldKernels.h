#pragma once
// The flat field of a span of a 16-bit row: for each pixel p with dark d and
// bright b (all three shifted right by shift), range = b - d; the pixel is
// kept when range is 0, else it becomes
//   uint16(trunc(clamp(double(p - d) * scale / double(range), 0, scale - 1)) << shift),
// the multiply and the divide each rounded in double precision. The
// references are read from dark[i * step], bright[i * step], step 1 or -1.
#include <cstdint>

// The plain kernel: every pixel of the span.
void FlatFieldSpan16Plain(uint16_t* pixels, const uint16_t* dark, const uint16_t* bright, int32_t count,
                          int32_t step, int32_t shift, double scale);
// Eight pixels at a time; returns the pixels done (count rounded down to a
// multiple of eight), the rest is left to the plain kernel. Scales other
// than 2^1 .. 2^16 are all left to it.
int32_t FlatFieldSpan16Avx2(uint16_t* pixels, const uint16_t* dark, const uint16_t* bright, int32_t count,
                            int32_t step, int32_t shift, double scale);
// The span with the best kernel of the features.
void FlatFieldSpan16For(int32_t cpuFeatures, uint16_t* pixels, const uint16_t* dark, const uint16_t* bright,
                        int32_t count, int32_t step, int32_t shift, double scale);
