// ImgReduceTo8 and ImgMirror rows with AVX2: 32 samples per step for the
// reduction; for the mirror, blocks of 32 bytes (pixels of 1, 2, 4 or 8
// bytes) or 48 bytes (pixels of 3 or 6 bytes) reversed in registers.
#include <immintrin.h>

#include "imaging/kernels/Avx2Store.h"
#include "imaging/kernels/ReduceKernels.h"

namespace {

// ---- mirror blocks -----------------------------------------------------------

// 32 bytes of pixels of 1, 2, 4 or 8 bytes.
template <int size>
struct Block32 {
    // Pixels per block, by which MirrorBlocks advances.
    static constexpr int kPixels = 32 / size;
    __m256i v;

    static Block32 Load(const uint8_t* p) { return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))}; }
    void Store(uint8_t* p) const { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }
    // Reverses the order of the pixels while the bytes inside each pixel keep theirs.
    Block32 Reversed() const
    {
        // 0x1B selects quadwords 3, 2, 1, 0.
        if constexpr (size == 8)
            return {_mm256_permute4x64_epi64(v, 0x1B)};
        if constexpr (size == 4)
            return {_mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(7, 6, 5, 4, 3, 2, 1, 0))};
        if constexpr (size == 2) {
            // The byte shuffle cannot cross 128-bit halves, so it reverses the pixels within each
            // half and the permute with 0x4E then swaps the halves. The indexes go in pairs, 14
            // then 15, to keep each two-byte pixel intact.
            const __m256i order = _mm256_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1, 14, 15, 12,
                                                   13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
            return {_mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, order), 0x4E)};
        }
        const __m256i order = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12,
                                               11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
        return {_mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, order), 0x4E)};
    }
};

// For 48-byte blocks: which byte of which 16-byte input vector each output
// byte takes (-128: none of this vector).
template <int size>
struct Reverse48Masks {
    // Indexed by output vector, input vector and byte. The alignment is required by the aligned
    // load in Block48::Reversed.
    alignas(16) int8_t m[3][3][16];
    constexpr Reverse48Masks() : m{}
    {
        constexpr int pixels = 48 / size;
        for (int t = 0; t < 48; ++t) {
            // Source byte for output byte t: the mirrored pixel's start plus the offset within the
            // pixel. With size 3, t = 0 gives 3 * 15 + 0 = 45, which is byte 13 of input vector 2.
            const int from = size * (pixels - 1 - t / size) + t % size;
            // A mask byte with its top bit set makes the shuffle write zero. One input alone
            // supplies each output byte, so Reversed can merge the three shuffles with OR.
            for (int in = 0; in < 3; ++in)
                m[t / 16][in][t % 16] = int8_t(from / 16 == in ? from % 16 : -128);
        }
    }
};

// 48 bytes of pixels of 3 or 6 bytes.
template <int size>
struct Block48 {
    static constexpr int kPixels = 48 / size;
    static constexpr Reverse48Masks<size> kMasks{};
    __m128i v[3];

    static Block48 Load(const uint8_t* p)
    {
        const __m128i* q = reinterpret_cast<const __m128i*>(p);
        return {{_mm_loadu_si128(q), _mm_loadu_si128(q + 1), _mm_loadu_si128(q + 2)}};
    }
    void Store(uint8_t* p) const
    {
        __m128i* q = reinterpret_cast<__m128i*>(p);
        for (int k = 0; k < 3; ++k)
            _mm_storeu_si128(q + k, v[k]);
    }
    Block48 Reversed() const
    {
        Block48 r;
        // A 3-byte pixel can straddle two 16-byte vectors, so each output vector gathers its bytes
        // from all three inputs.
        for (int out = 0; out < 3; ++out) {
            __m128i x = _mm_setzero_si128();
            for (int in = 0; in < 3; ++in) {
                const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(kMasks.m[out][in]));
                x = _mm_or_si128(x, _mm_shuffle_epi8(v[in], mask));
            }
            r.v[out] = x;
        }
        return r;
    }
};

// Each of two blocks receives the other one reversed.
template <class Block>
void ExchangeReversed(uint8_t* left, uint8_t* right)
{
    // Both blocks are loaded before either store, as the first store overwrites the left one.
    const Block l = Block::Load(left);
    const Block r = Block::Load(right);
    r.Reversed().Store(left);
    l.Reversed().Store(right);
}

// Blocks from both ends; what is left between them goes to the plain kernel.
template <class Block, int size>
void MirrorBlocks(uint8_t* a, uint8_t* b, int32_t n)
{
    constexpr int32_t k = Block::kPixels;
    auto pixel = [](uint8_t* span, int32_t i) { return span + int64_t(i) * size; };
    int32_t i = 0;
    if (a == b) {
        // The condition keeps the two blocks from overlapping. With n = 100 and k = 32, pixels
        // 0-31 trade with 68-99; a second step would need 128 pixels, so the middle 36 go to the
        // plain kernel.
        for (; 2 * (i + k) <= n; i += k)
            ExchangeReversed<Block>(pixel(a, i), pixel(a, n - i - k));
        MirrorSpansPlain(pixel(a, i), pixel(a, i), n - 2 * i, size);
        return;
    }
    // Two separate spans are walked over their full length. With n = 70 and k = 32, a's 0-31 trade
    // with b's 38-69 and a's 32-63 with b's 6-37, leaving a's 64-69 for b's 0-5.
    for (; i + k <= n; i += k)
        ExchangeReversed<Block>(pixel(a, i), pixel(b, n - i - k));
    // a's pixels from i on pair with b's first n - i pixels.
    MirrorSpansPlain(pixel(a, i), b, n - i, size);
}

}  // namespace

void ReduceRowAvx2(const uint16_t* src, uint8_t* dst, int32_t n, int32_t shift, int32_t pixelBytes)
{
    // The shift is known only at run time, so its count is passed in a vector register.
    const __m128i count = _mm_cvtsi32_si128(shift);
    // Clearing the high byte before the pack matches the plain kernel's truncation; without it
    // 0x123 would saturate to 0xFF instead of giving 0x23.
    const __m256i low = _mm256_set1_epi16(0x00FF);
    auto reduce = [&](const uint16_t* p) {
        return _mm256_and_si256(_mm256_srl_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)), count),
                                low);
    };
    int32_t j = 0;
    for (; j + 32 <= n; j += 32) {
        // The pack works per 128-bit half, and 0xD8 puts its quadwords back in sample order.
        const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(reduce(src + j), reduce(src + j + 16)), 0xD8);
        // For three-byte pixels the same 32 grey bytes serve as blue, green and red, and the
        // destination advances 96 bytes a step.
        if (pixelBytes == 1)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + j), bytes);
        else
            avx2::StoreBgr8(dst + 3 * int64_t(j), bytes, bytes, bytes);
    }
    ReduceRowPlain(src + j, dst + int64_t(j) * pixelBytes, n - j, shift, pixelBytes);
}

void MirrorSpansAvx2(uint8_t* a, uint8_t* b, int32_t n, int32_t pixelBytes)
{
    switch (pixelBytes) {
    case 1: MirrorBlocks<Block32<1>, 1>(a, b, n); break;
    case 2: MirrorBlocks<Block32<2>, 2>(a, b, n); break;
    case 3: MirrorBlocks<Block48<3>, 3>(a, b, n); break;
    case 4: MirrorBlocks<Block32<4>, 4>(a, b, n); break;
    case 6: MirrorBlocks<Block48<6>, 6>(a, b, n); break;
    case 8: MirrorBlocks<Block32<8>, 8>(a, b, n); break;
    // Sizes without a block type, such as 5, are mirrored by the plain kernel alone.
    default: MirrorSpansPlain(a, b, n, pixelBytes); break;
    }
}

void SwapSpansAvx2(uint8_t* a, uint8_t* b, int64_t bytes)
{
    int64_t i = 0;
    for (; i + 64 <= bytes; i += 64) {
        __m256i* pa = reinterpret_cast<__m256i*>(a + i);
        __m256i* pb = reinterpret_cast<__m256i*>(b + i);
        // All 128 bytes are in registers before the first store, so this loop needs no buffer in
        // memory.
        const __m256i x0 = _mm256_loadu_si256(pa);
        const __m256i x1 = _mm256_loadu_si256(pa + 1);
        const __m256i y0 = _mm256_loadu_si256(pb);
        const __m256i y1 = _mm256_loadu_si256(pb + 1);
        _mm256_storeu_si256(pa, y0);
        _mm256_storeu_si256(pa + 1, y1);
        _mm256_storeu_si256(pb, x0);
        _mm256_storeu_si256(pb + 1, x1);
    }
    // The plain kernel swaps the last 0 to 63 bytes.
    SwapSpansPlain(a + i, b + i, bytes - i);
}
