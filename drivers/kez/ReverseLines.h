#pragma once
// Lines reversed left to right: each of `lines` lines of `width` samples
// (1 or 2 bytes) read at sourceStride bytes apart and written packed, sample
// width - 1 - i of the line out taking sample i of the line in. Source and
// destination do not overlap.
#include <cstddef>

void ReverseLines(void* destination, const void* source, size_t width, size_t lines, size_t sourceStride,
                  size_t sampleBytes);
// The plain loop every faster path must equal.
void ReverseLinesPlain(void* destination, const void* source, size_t width, size_t lines, size_t sourceStride,
                       size_t sampleBytes);
