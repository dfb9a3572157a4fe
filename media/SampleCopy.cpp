#include "media/SampleCopy.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Copies one row with stores that bypass the cache: a video frame of
// megabytes would not stay there for the processing that reads it next, and
// ordinary stores first read every line they write.
void CopyRow(uint8_t* to, const uint8_t* from, size_t bytes)
{
    size_t done = 0;
#if defined(__SSE2__)
    const size_t lead = (16 - (reinterpret_cast<uintptr_t>(to) & 15)) & 15;
    if (bytes >= 64 + lead) {
        std::memcpy(to, from, lead);
        done = lead;
        for (; done + 64 <= bytes; done += 64) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done + 16));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done + 32));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done + 48));
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + done), a);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + done + 16), b);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + done + 32), c);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + done + 48), d);
        }
    }
#endif
    std::memcpy(to + done, from + done, bytes - done);
}

}  // namespace

void CopySampleReversed(const uint8_t* sample, int64_t length, int32_t sampleStride, uint8_t* image,
                        int32_t imageStride, int32_t height)
{
    if (!sample || !image || length <= 0 || sampleStride <= 0 || imageStride <= 0 || height <= 0)
        return;
    const int64_t rowBytes = std::min(sampleStride, imageStride);
    for (int32_t row = 0; row < height; ++row) {
        const int64_t from = int64_t(row) * sampleStride;
        const int64_t to = int64_t(height - 1 - row) * imageStride;
        const int64_t bytes = std::min(rowBytes, length - from);
        if (bytes <= 0)
            break;
        CopyRow(image + to, sample + from, size_t(bytes));
    }
#if defined(__SSE2__)
    _mm_sfence();  // the rows are visible before the caller publishes the frame
#endif
}
