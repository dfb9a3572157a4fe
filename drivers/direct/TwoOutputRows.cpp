/*
 * Rebuilds image rows from raw rows in which the bytes of two outputs alternate. The first byte of
 * each pair fills the row from the left, the second from the right edge inwards. RebuildPairs does
 * blocks of sixteen pairs where SSE2 exists, and the plain loop goes on from the pair index it
 * returns.
 */
#include "drivers/direct/TwoOutputRows.h"

#include <cstddef>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

#ifdef __SSE2__
// The 16 bytes in reverse order.
__m128i Reverse(__m128i x)
{
    // Swaps the bytes within each word, then the words within each half, then the halves.
    x = _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
    x = _mm_shufflelo_epi16(x, _MM_SHUFFLE(0, 1, 2, 3));
    x = _mm_shufflehi_epi16(x, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm_shuffle_epi32(x, _MM_SHUFFLE(1, 0, 3, 2));
}

// Sixteen pairs at a time: the first bytes to the left from j, the second
// ones reversed to the right from width - 1 - j; the pairs it did.
int32_t RebuildPairs(const uint8_t* in, uint8_t* row, int32_t width, int32_t half)
{
    const __m128i low = _mm_set1_epi16(0x00FF);
    int32_t j = 0;
    for (; j + 16 <= half; j += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * j));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * j + 16));
        // Mask and shift leave values up to 255, so the saturating pack changes none.
        const __m128i first = _mm_packus_epi16(_mm_and_si128(a, low), _mm_and_si128(b, low));
        const __m128i second = _mm_packus_epi16(_mm_srli_epi16(a, 8), _mm_srli_epi16(b, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + j), first);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + width - j - 16), Reverse(second));
    }
    return j;
}
#else
int32_t RebuildPairs(const uint8_t*, uint8_t*, int32_t, int32_t)
{
    return 0;
}
#endif

}  // namespace

void RebuildTwoOutputRows(const uint8_t* raw, uint8_t* frame, int32_t width, int32_t height)
{
    const int32_t half = width / 2;
    for (int32_t r = 0; r < height; ++r) {
        const uint8_t* in = raw + size_t(r) * size_t(width);
        uint8_t* row = frame + size_t(r) * size_t(width);
        // With width 6, raw a b c d e f becomes a c e f d b. The buffers must not overlap, since
        // the right end is written before the raw bytes there are read.
        for (int32_t j = RebuildPairs(in, row, width, half); j < half; ++j) {
            row[j] = in[2 * j];
            row[width - 1 - j] = in[2 * j + 1];
        }
        if (width % 2)
            row[half] = in[width - 1];
    }
}
