/*
 * Flips a top-down picture into a bottom-up one row by row, using streaming writes that a single
 * fence completes at the end.
 */
#include "media/SampleCopy.h"

#include "imaging/StreamCopy.h"

#include <algorithm>

void CopySampleReversed(const uint8_t* sample, int64_t length, int32_t sampleStride, uint8_t* image,
                        int32_t imageStride, int32_t height)
{
    if (!sample || !image || length <= 0 || sampleStride <= 0 || imageStride <= 0 || height <= 0)
        return;
    const int64_t rowBytes = std::min(sampleStride, imageStride);
    for (int32_t row = 0; row < height; ++row) {
        const int64_t from = int64_t(row) * sampleStride;
        const int64_t to = int64_t(height - 1 - row) * imageStride;
        // With length 250 and both strides 100, row 2 gets 50 bytes and row 3 gets -50, which ends
        // the loop.
        const int64_t bytes = std::min(rowBytes, length - from);
        if (bytes <= 0)
            break;
        CopyRowStreaming(image + to, sample + from, size_t(bytes));
    }
    StreamCopyFence();  // the rows are visible before the caller publishes the frame
}
