// The AVX2 row kernel: 32 output bytes at a time from 64 raw bytes, stored
// past the caches at 32-byte boundaries. The left half (first bytes) and
// the right half (second bytes, reversed) each start at their own boundary,
// so a row at any address streams; the bytes before and after the
// boundaries go one at a time.
#include "drivers/direct/TwoOutputRowsKernels.h"

#ifdef __AVX2__
#include <immintrin.h>

#include <algorithm>
#include <cstddef>

namespace {

// Bytes from p up to the next 32-byte boundary.
int32_t ToBoundary(const uint8_t* p)
{
    return int32_t((32 - reinterpret_cast<uintptr_t>(p) % 32) % 32);
}

// The 64 raw bytes at in as two runs of 32: the even bytes (first output)
// and the odd bytes (second output), each in order.
void Split(const uint8_t* in, __m256i& even, __m256i& odd)
{
    const __m256i split = _mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15,  //
                                           0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    // Per 64-bit quarter: a = [even a0, odd a0, even a1, odd a1] -> [even a0, even a1, odd a0, odd a1].
    const __m256i a = _mm256_permute4x64_epi64(
        _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), split), _MM_SHUFFLE(3, 1, 2, 0));
    const __m256i b = _mm256_permute4x64_epi64(
        _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + 32)), split),
        _MM_SHUFFLE(3, 1, 2, 0));
    even = _mm256_permute2x128_si256(a, b, 0x20);
    odd = _mm256_permute2x128_si256(a, b, 0x31);
}

__m256i Reverse(__m256i x)
{
    const __m256i reverse = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,  //
                                             15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
    return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(x, reverse), _MM_SHUFFLE(1, 0, 3, 2));
}

// Pixels [0, to) of the left half: pixel j is raw byte 2j.
void LeftHalf(const uint8_t* in, uint8_t* row, int32_t to)
{
    int32_t j = 0;
    for (const int32_t head = std::min(to, ToBoundary(row)); j < head; ++j)
        row[j] = in[2 * j];
    __m256i even, odd;
    for (; j + 32 <= to; j += 32) {
        Split(in + 2 * j, even, odd);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(row + j), even);
    }
    for (; j < to; ++j)
        row[j] = in[2 * j];
}

// Pixels [from, width) of the right half: pixel q is raw byte
// 2 (width - 1 - q) + 1.
void RightHalf(const uint8_t* in, uint8_t* row, int32_t width, int32_t from)
{
    const auto pixel = [&](int32_t q) { row[q] = in[2 * (width - 1 - q) + 1]; };
    int32_t q = from;
    for (const int32_t head = std::min(width, from + ToBoundary(row + from)); q < head; ++q)
        pixel(q);
    __m256i even, odd;
    for (; q + 32 <= width; q += 32) {
        Split(in + 2 * (width - 32 - q), even, odd);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(row + q), Reverse(odd));
    }
    for (; q < width; ++q)
        pixel(q);
}

}  // namespace

void RebuildTwoOutputRowAvx2(const uint8_t* in, uint8_t* row, int32_t width)
{
    const int32_t half = width / 2;
    LeftHalf(in, row, half);
    RightHalf(in, row, width, width - half);
    if (width % 2)
        row[half] = in[width - 1];
}
#else
void RebuildTwoOutputRowAvx2(const uint8_t* in, uint8_t* row, int32_t width)
{
    RebuildTwoOutputRowPlain(in, row, width);
}
#endif
