#pragma once
// The rows of a sensor read through two outputs at once: the camera sends
// each row as the outputs' pixels interleaved byte by byte, the first
// output from the left edge, the second from the right edge inwards.
#include <cstdint>

// Rebuilds height rows of width pixels from raw into frame (both width x
// height bytes, not overlapping): the pair j of a row gives pixel j and
// pixel width - 1 - j; an odd row's last raw byte is its middle pixel.
// Takes the fastest kernel this processor runs.
void RebuildTwoOutputRows(const uint8_t* raw, uint8_t* frame, int32_t width, int32_t height);
// The same with the kernel for the given CPU_* features (CPU_AVX2, CPU_SSE2,
// or 0 for the plain one); every kernel writes the same bytes.
void RebuildTwoOutputRowsFor(int32_t cpuFeatures, const uint8_t* raw, uint8_t* frame, int32_t width, int32_t height);
