/*
 * Prepares one 16-byte window and shuffle per eight offsets, and provides the scalar gather.
 */
#include "imaging/kernels/ByteGather.h"

#include <algorithm>

void BuildByteGather(const intptr_t* off, int n, intptr_t rowBytes, ByteGather8* groups)
{
    for (int g = 0; g * 8 < n; ++g) {
        const intptr_t* o = off + 8 * g;
        const int count = std::min(8, n - 8 * g);
        const intptr_t lo = *std::min_element(o, o + count);
        const intptr_t hi = *std::max_element(o, o + count);
        // Offsets 10, 12, ..., 24 span 14 and fit if rowBytes is at least 26. A short last group
        // is marked -1 too.
        const bool fits = count == 8 && hi - lo < 16 && lo + 16 <= rowBytes;
        groups[g].base = fits ? lo : -1;
        for (int q = 0; q < 16; ++q)
            groups[g].shuffle[q] = fits && q < 8 ? uint8_t(o[q] - lo) : uint8_t(0x80);
    }
}

void GatherBytesPlain(const uint8_t* src, const intptr_t* off, int n, uint8_t* out)
{
    for (int k = 0; k < n; ++k)
        out[k] = src[off[k]];
}
