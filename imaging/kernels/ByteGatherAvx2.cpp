/*
 * Gathers eight bytes per shuffle where a group has a window, one by one otherwise; groups must
 * come from BuildByteGather with the same offsets and n.
 */
#include <immintrin.h>

#include "imaging/kernels/ByteGather.h"

void GatherBytesAvx2(const uint8_t* src, const ByteGather8* groups, const intptr_t* off, int n, uint8_t* out)
{
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        const ByteGather8& g = groups[k / 8];
        if (g.base < 0) {
            for (int q = k; q < k + 8; ++q)
                out[q] = src[off[q]];
            continue;
        }
        const __m128i window = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + g.base));
        const __m128i bytes = _mm_shuffle_epi8(window, _mm_loadu_si128(reinterpret_cast<const __m128i*>(g.shuffle)));
        // Stores the low eight bytes only, so nothing past out[k + 7] is touched.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k), bytes);
    }
    for (; k < n; ++k)
        out[k] = src[off[k]];
}
