/*
 * Copies a frame row by row while optionally reversing the row order and mirroring each row.
 * J5SourceRow alone decides which input row feeds an output row, and both kernels reach it through
 * ForEachRow, so they cannot differ in row order. CopyJ5Rows enters the vector kernel, which
 * handles mirrored frames on processors with AVX2 and passes everything else to the plain one.
 * Rows are packed without padding on both sides, and the two buffers must not overlap.
 */
#include "drivers/j5/J5RowCopy.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

template <typename T>
void MirrorRowPlain(T* out, const T* in, int32_t width)
{
    for (int32_t x = 0; x < width; ++x)
        out[x] = in[width - 1 - x];
}

template <typename RowCopy>
void ForEachRow(uint8_t* destination, const uint8_t* source, const J5ROWCOPY& copy, RowCopy&& row)
{
    // Widening to size_t before multiplying keeps the row offsets of large frames from overflowing
    // 32 bits.
    const size_t rowBytes = size_t(copy.width) * size_t(copy.bytesPerPixel);
    for (int32_t y = 0; y < copy.height; ++y)
        row(destination + size_t(y) * rowBytes, source + size_t(J5SourceRow(copy, y)) * rowBytes);
}

#if defined(__x86_64__)
// 32 pixels of one byte per step from the row's end, reversed with a byte
// shuffle and a lane swap.
__attribute__((target("avx2"))) void MirrorRow8Avx2(uint8_t* out, const uint8_t* in, int32_t width)
{
    // The byte shuffle works inside each 128-bit half, so the descending pattern appears twice.
    // The permute with 0x4E then swaps the halves by taking quadwords 2, 3, 0, 1, which completes
    // the reversal of 32 bytes.
    const __m256i reverse = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12,
                                             11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    int32_t x = 0;
    // For a width of 70 the blocks are read at input offsets 38 and 6, and the loop below handles
    // the last 6 pixels. The bound keeps each load and store within the row.
    for (; x + 32 <= width; x += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + width - x - 32));
        const __m256i r = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, reverse), 0x4E);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), r);
    }
    for (; x < width; ++x)
        out[x] = in[width - 1 - x];
}

__attribute__((target("avx2"))) void MirrorRow16Avx2(uint16_t* out, const uint16_t* in, int32_t width)
{
    // The indices run down in pairs, 14, 15, then 12, 13, so the pixels change places while the
    // two bytes of each pixel keep their order.
    const __m256i reverse = _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1, 14, 15, 12, 13,
                                             10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
    int32_t x = 0;
    for (; x + 16 <= width; x += 16) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + width - x - 16));
        const __m256i r = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, reverse), 0x4E);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), r);
    }
    for (; x < width; ++x)
        out[x] = in[width - 1 - x];
}

bool HasAvx2()
{
    // Asked once and kept. The answer must be checked before an AVX2 kernel is called, because a
    // processor without these instructions would fault on them.
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

}  // namespace

int32_t J5SourceRow(const J5ROWCOPY& copy, int32_t row)
{
    switch (copy.order) {
    case J5_ROWS_REVERSED:
        return copy.height - 1 - row;
    case J5_ROWS_REVERSED_SHIFTED:
        // With a height of 4 the output rows 0 to 3 read input rows 2, 2, 1, 0: row 2 appears
        // twice and the last input row is not used.
        return row == 0 ? copy.height - 2 : copy.height - 1 - row;
    default:
        return row;
    }
}

void CopyJ5RowsPlain(uint8_t* destination, const uint8_t* source, const J5ROWCOPY& copy)
{
    // A negative size converted to size_t would become a huge byte count, so it has to be stopped
    // before the copy.
    if (copy.width <= 0 || copy.height <= 0)
        return;
    // Nothing is rearranged in this case, so the whole frame goes in one block.
    if (copy.order == J5_ROWS_AS_READ && !copy.mirror) {
        std::memcpy(destination, source, size_t(copy.width) * size_t(copy.height) * size_t(copy.bytesPerPixel));
        return;
    }
    const size_t rowBytes = size_t(copy.width) * size_t(copy.bytesPerPixel);
    ForEachRow(destination, source, copy, [&](uint8_t* out, const uint8_t* in) {
        if (!copy.mirror)
            std::memcpy(out, in, rowBytes);
        else if (copy.bytesPerPixel == 2)
            MirrorRowPlain(reinterpret_cast<uint16_t*>(out), reinterpret_cast<const uint16_t*>(in), copy.width);
        else
            MirrorRowPlain(out, in, copy.width);
    });
}

void CopyJ5RowsVector(uint8_t* destination, const uint8_t* source, const J5ROWCOPY& copy)
{
#if defined(__x86_64__)
    // Rows that are not mirrored gain nothing here, as the plain kernel copies them with memcpy.
    // The size tests are repeated because this path does not pass through the checks of the plain
    // kernel.
    if (copy.mirror && HasAvx2() && copy.width > 0 && copy.height > 0) {
        ForEachRow(destination, source, copy, [&](uint8_t* out, const uint8_t* in) {
            if (copy.bytesPerPixel == 2)
                MirrorRow16Avx2(reinterpret_cast<uint16_t*>(out), reinterpret_cast<const uint16_t*>(in), copy.width);
            else
                MirrorRow8Avx2(out, in, copy.width);
        });
        return;
    }
#endif
    CopyJ5RowsPlain(destination, source, copy);
}

void CopyJ5Rows(uint8_t* destination, const uint8_t* source, const J5ROWCOPY& copy)
{
    CopyJ5RowsVector(destination, source, copy);
}
