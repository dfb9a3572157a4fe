#pragma once
// Interleaving stores of the 256-bit kernels: three planes of blue, green and
// red values in pixel order become blue-green-red pixels. Include only from
// files compiled for AVX2; the functions have internal linkage so that no
// other file links to them.
#include <immintrin.h>

#include <cstdint>

namespace avx2 {

// 32 blue, 32 green and 32 red bytes into 32 pixels of three bytes.
static inline void StoreBgr8(uint8_t* out, __m256i b, __m256i g, __m256i r)
{
    // Within each 128-bit half, move every byte to its place in the 48 bytes
    // of its 16 pixels; the blends then pick each byte from its plane.
    const __m256i shB = _mm256_setr_epi8(0, 11, 6, 1, 12, 7, 2, 13, 8, 3, 14, 9, 4, 15, 10, 5, 0, 11, 6, 1, 12, 7, 2,
                                         13, 8, 3, 14, 9, 4, 15, 10, 5);
    const __m256i shG = _mm256_setr_epi8(5, 0, 11, 6, 1, 12, 7, 2, 13, 8, 3, 14, 9, 4, 15, 10, 5, 0, 11, 6, 1, 12, 7,
                                         2, 13, 8, 3, 14, 9, 4, 15, 10);
    const __m256i shR = _mm256_setr_epi8(10, 5, 0, 11, 6, 1, 12, 7, 2, 13, 8, 3, 14, 9, 4, 15, 10, 5, 0, 11, 6, 1, 12,
                                         7, 2, 13, 8, 3, 14, 9, 4, 15);
    const __m256i m1 = _mm256_setr_epi8(0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, 0, -1, 0, 0, -1, 0, 0, -1,
                                        0, 0, -1, 0, 0, -1, 0, 0);
    const __m256i m2 = _mm256_setr_epi8(0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, 0, -1, 0, 0, -1, 0, 0,
                                        -1, 0, 0, -1, 0, 0, -1, 0);
    const __m256i b0 = _mm256_shuffle_epi8(b, shB);
    const __m256i g0 = _mm256_shuffle_epi8(g, shG);
    const __m256i r0 = _mm256_shuffle_epi8(r, shR);
    const __m256i p0 = _mm256_blendv_epi8(_mm256_blendv_epi8(b0, g0, m1), r0, m2);
    const __m256i p1 = _mm256_blendv_epi8(_mm256_blendv_epi8(g0, r0, m1), b0, m2);
    const __m256i p2 = _mm256_blendv_epi8(_mm256_blendv_epi8(r0, b0, m1), g0, m2);
    __m256i* o = reinterpret_cast<__m256i*>(out);
    _mm256_storeu_si256(o, _mm256_permute2x128_si256(p0, p1, 0x20));
    _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(p2, p0, 0x30));
    _mm256_storeu_si256(o + 2, _mm256_permute2x128_si256(p1, p2, 0x31));
}

// 16 blue, 16 green and 16 red 16-bit samples into 16 pixels of three samples.
static inline void StoreBgr16(uint16_t* out, __m256i b, __m256i g, __m256i r)
{
    const __m256i shB = _mm256_setr_epi8(0, 1, 6, 7, 12, 13, 2, 3, 8, 9, 14, 15, 4, 5, 10, 11, 0, 1, 6, 7, 12, 13, 2,
                                         3, 8, 9, 14, 15, 4, 5, 10, 11);
    const __m256i shG = _mm256_setr_epi8(10, 11, 0, 1, 6, 7, 12, 13, 2, 3, 8, 9, 14, 15, 4, 5, 10, 11, 0, 1, 6, 7, 12,
                                         13, 2, 3, 8, 9, 14, 15, 4, 5);
    const __m256i shR = _mm256_setr_epi8(4, 5, 10, 11, 0, 1, 6, 7, 12, 13, 2, 3, 8, 9, 14, 15, 4, 5, 10, 11, 0, 1, 6,
                                         7, 12, 13, 2, 3, 8, 9, 14, 15);
    const __m256i b0 = _mm256_shuffle_epi8(b, shB);
    const __m256i g0 = _mm256_shuffle_epi8(g, shG);
    const __m256i r0 = _mm256_shuffle_epi8(r, shR);
    const __m256i p0 = _mm256_blend_epi16(_mm256_blend_epi16(b0, g0, 0x92), r0, 0x24);
    const __m256i p1 = _mm256_blend_epi16(_mm256_blend_epi16(r0, b0, 0x92), g0, 0x24);
    const __m256i p2 = _mm256_blend_epi16(_mm256_blend_epi16(g0, r0, 0x92), b0, 0x24);
    __m256i* o = reinterpret_cast<__m256i*>(out);
    _mm256_storeu_si256(o, _mm256_permute2x128_si256(p0, p1, 0x20));
    _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(p2, p0, 0x30));
    _mm256_storeu_si256(o + 2, _mm256_permute2x128_si256(p1, p2, 0x31));
}

}  // namespace avx2
