// AVX2 kernels of binarisation and grey conversion; the same bytes as the
// plain kernels in BinarizeKernels.cpp.
#include <immintrin.h>

#include "imaging/kernels/BinarizeKernels.h"

namespace {

// 16 brightness sums (30 R + 59 G + 11 B, at most 25500) as unsigned 16-bit
// values in pixel order, from 16 pixels of 3 or 4 bytes. A 3-byte row is read
// 4 bytes past the 16th pixel; callers keep 2 pixels of slack at the end.
template <int PixelBytes>
__m256i BrightnessSums16(const uint8_t* p)
{
    const __m256i weights = _mm256_set1_epi32(0x001E3B0B);  // bytes 11, 59, 30, 0
    __m256i a, b;
    if constexpr (PixelBytes == 3) {
        const __m256i spread = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1,  //
                                                0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
        // Pixels 0-3 | 8-11 and 4-7 | 12-15.
        a = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 24)), 1);
        b = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 36)), 1);
        a = _mm256_shuffle_epi8(a, spread);
        b = _mm256_shuffle_epi8(b, spread);
    } else {
        const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));       // pixels 0-7
        const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));  // pixels 8-15
        a = _mm256_permute2x128_si256(lo, hi, 0x20);  // 0-3 | 8-11
        b = _mm256_permute2x128_si256(lo, hi, 0x31);  // 4-7 | 12-15
    }
    // Per pixel two 16-bit parts (11 B + 59 G, 30 R), then their sums: in each
    // lane a's four pixels followed by b's four.
    a = _mm256_maddubs_epi16(a, weights);
    b = _mm256_maddubs_epi16(b, weights);
    return _mm256_hadd_epi16(a, b);
}

// 16 bytes from 16 words, in order.
void Store16Bytes(uint8_t* out, __m256i words)
{
    const __m256i packed = _mm256_packus_epi16(words, words);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08)));
}

// floor(x / 100) for x up to 25500: (x * 5243) >> 19.
__m256i DivideBy100(__m256i sums) { return _mm256_srli_epi16(_mm256_mulhi_epu16(sums, _mm256_set1_epi16(5243)), 3); }

template <int PixelBytes, class Finish>
size_t SumBlocks(const uint8_t* src, size_t n, uint8_t* out, Finish finish)
{
    const size_t slack = PixelBytes == 3 ? 2 : 0;
    size_t x = 0;
    for (; x + 16 + slack <= n; x += 16)
        Store16Bytes(out + x, finish(BrightnessSums16<PixelBytes>(src + x * PixelBytes)));
    return x;
}

template <class Finish>
size_t SumBlocks(const uint8_t* src, int32_t pixelBytes, size_t n, uint8_t* out, Finish finish)
{
    return pixelBytes == 3 ? SumBlocks<3>(src, n, out, finish) : SumBlocks<4>(src, n, out, finish);
}

}  // namespace

void GreyRowAvx2(const uint8_t* src, int32_t pixelBytes, size_t n, uint8_t* out)
{
    const size_t done = SumBlocks(src, pixelBytes, n, out, DivideBy100);
    GreyRowPlain(src + done * pixelBytes, pixelBytes, n - done, out + done);
}

void BrightnessThresholdRowAvx2(const uint8_t* src, int32_t pixelBytes, size_t n, int32_t limit, uint8_t* out)
{
    const __m256i bound = _mm256_set1_epi16(int16_t(limit));
    const size_t done =
        SumBlocks(src, pixelBytes, n, out, [&](__m256i sums) {
            return _mm256_srli_epi16(_mm256_cmpgt_epi16(sums, bound), 8);  // 255 or 0 per word
        });
    BrightnessThresholdRowPlain(src + done * pixelBytes, pixelBytes, n - done, limit, out + done);
}

void ByteThresholdRowAvx2(const uint8_t* src, size_t n, int32_t limit, uint8_t* out)
{
    size_t x = 0;
    if (limit >= 0 && limit < 255) {
        // byte > limit  <=>  max(byte, limit + 1) == byte
        const __m256i above = _mm256_set1_epi8(char(limit + 1));
        for (; x + 64 <= n; x += 64) {
            const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
            const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x + 32));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_cmpeq_epi8(_mm256_max_epu8(v0, above), v0));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x + 32),
                                _mm256_cmpeq_epi8(_mm256_max_epu8(v1, above), v1));
        }
        for (; x + 32 <= n; x += 32) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + x));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_cmpeq_epi8(_mm256_max_epu8(v, above), v));
        }
    }
    ByteThresholdRowPlain(src + x, 1, n - x, limit, out + x);
}
