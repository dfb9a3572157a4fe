// The AVX2 row kernel: 32 pixels of each half at a time from 64 raw bytes,
// stored past the caches at 32-byte boundaries. When the left half's
// boundaries and the right half's mirrored ones fall together (a row
// address and width that keep both halves 32-byte aligned, as the frames of
// the cameras' widths do) one pass over the raw bytes writes both halves.
// Otherwise the left half (first bytes) and the right half (second bytes,
// reversed) each start at their own boundary, so a row at any address
// streams; the bytes before and after the boundaries go one at a time.
#include "drivers/disk/TwoOutputRowsKernels.h"

#ifdef __AVX2__
#include <immintrin.h>

#include <algorithm>
#include <cstddef>

namespace {

constexpr int32_t kLanes = 32;

// Bytes from p up to the next 32-byte boundary.
int32_t ToBoundary(const uint8_t* p)
{
    return int32_t((kLanes - reinterpret_cast<uintptr_t>(p) % kLanes) % kLanes);
}

// The 64 raw bytes at in as two runs of 32: the even bytes (first output)
// in order, and the odd bytes (second output) reversed.
void Split(const uint8_t* in, __m256i& even, __m256i& oddReversed)
{
    // Per 16-byte lane: its 8 even bytes in order, then its 8 odd bytes reversed.
    const __m256i pick = _mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 15, 13, 11, 9, 7, 5, 3, 1,  //
                                          0, 2, 4, 6, 8, 10, 12, 14, 15, 13, 11, 9, 7, 5, 3, 1);
    const __m256i a = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in)), pick);
    const __m256i b = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + kLanes)), pick);
    // In 64-bit quarters a = [even a0, odd a0 | even a1, odd a1], b likewise:
    // even = [a0, a1, b0, b1], odd reversed = [b1, b0, a1, a0].
    even = _mm256_permute4x64_epi64(_mm256_unpacklo_epi64(a, b), _MM_SHUFFLE(3, 1, 2, 0));
    oddReversed = _mm256_permute4x64_epi64(_mm256_unpackhi_epi64(b, a), _MM_SHUFFLE(1, 3, 0, 2));
}

void Stream(uint8_t* p, __m256i x)
{
    _mm256_stream_si256(reinterpret_cast<__m256i*>(p), x);
}

// Pixel j of the left half and its mirror, width - 1 - j, of the right half.
void PairAt(const uint8_t* in, uint8_t* row, int32_t width, int32_t j)
{
    row[j] = in[2 * j];
    row[width - 1 - j] = in[2 * j + 1];
}

// Both halves in one pass; row + ToBoundary(row) and the right half's
// stores, width - 32 - j, are 32-byte aligned together.
void BothHalves(const uint8_t* in, uint8_t* row, int32_t width)
{
    const int32_t half = width / 2;
    int32_t j = 0;
    for (const int32_t head = std::min(half, ToBoundary(row)); j < head; ++j)
        PairAt(in, row, width, j);
    __m256i even, oddReversed;
    for (; j + kLanes <= half; j += kLanes) {
        Split(in + 2 * j, even, oddReversed);
        Stream(row + j, even);
        Stream(row + width - kLanes - j, oddReversed);
    }
    for (; j < half; ++j)
        PairAt(in, row, width, j);
}

// Pixels [0, to) of the left half: pixel j is raw byte 2j.
void LeftHalf(const uint8_t* in, uint8_t* row, int32_t to)
{
    int32_t j = 0;
    for (const int32_t head = std::min(to, ToBoundary(row)); j < head; ++j)
        row[j] = in[2 * j];
    __m256i even, oddReversed;
    for (; j + kLanes <= to; j += kLanes) {
        Split(in + 2 * j, even, oddReversed);
        Stream(row + j, even);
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
    __m256i even, oddReversed;
    for (; q + kLanes <= width; q += kLanes) {
        Split(in + 2 * (width - kLanes - q), even, oddReversed);
        Stream(row + q, oddReversed);
    }
    for (; q < width; ++q)
        pixel(q);
}

}  // namespace

void RebuildTwoOutputRowAvx2(const uint8_t* in, uint8_t* row, int32_t width)
{
    const int32_t half = width / 2;
    // Left stores at row + j with (row + j) aligned; right ones at
    // row + width - 32 - j, aligned exactly when 2 row + width is.
    if ((2 * reinterpret_cast<uintptr_t>(row) + uintptr_t(width)) % kLanes == 0) {
        BothHalves(in, row, width);
    } else {
        LeftHalf(in, row, half);
        RightHalf(in, row, width, width - half);
    }
    if (width % 2)
        row[half] = in[width - 1];
}
#else
void RebuildTwoOutputRowAvx2(const uint8_t* in, uint8_t* row, int32_t width)
{
    RebuildTwoOutputRowPlain(in, row, width);
}
#endif
