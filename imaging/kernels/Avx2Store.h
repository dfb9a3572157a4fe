#pragma once
// Interleaving stores of the 256-bit kernels: three planes of blue, green and
// red values in pixel order become blue-green-red pixels. Include only from
// files compiled for AVX2; the functions have internal linkage so that no
// other file links to them.
#include <immintrin.h>

#include <cstdint>

namespace avx2 {

// The order of the 16 pixels of each 128-bit half in a plane.
enum class PlaneOrder {
    Pixels,   // 0, 1, 2, ..., 15
    EvenOdd,  // 0, 2, ..., 14, then 1, 3, ..., 15 (_mm256_packus_epi16 of even and odd outputs)
};

constexpr int PlanePlace(PlaneOrder order, int pixel)
{
    return order == PlaneOrder::EvenOdd ? (pixel & 1) * 8 + pixel / 2 : pixel;
}

// Where the three planes' bytes go: within each 128-bit half, byte t of the
// shuffled plane c is the value of the pixel that needs colour c at byte t
// of one of the three 16-byte chunks of the half's 16 pixels (the chunk in
// which byte t holds colour c).
struct Bgr8Masks {
    int8_t plane[3][32];
};

constexpr Bgr8Masks MakeBgr8Masks(PlaneOrder order)
{
    Bgr8Masks m{};
    for (int c = 0; c < 3; ++c) {
        for (int t = 0; t < 16; ++t) {
            int pixel = 0;
            for (int chunk = 0; chunk < 3; ++chunk)
                if ((16 * chunk + t) % 3 == c)
                    pixel = (16 * chunk + t) / 3;
            m.plane[c][t] = int8_t(PlanePlace(order, pixel));
            m.plane[c][t + 16] = m.plane[c][t];
        }
    }
    return m;
}

// 32 blue, 32 green and 32 red bytes (16 pixels per 128-bit half, in the
// given order) into 32 pixels of three bytes.
template <PlaneOrder order = PlaneOrder::Pixels>
static inline void StoreBgr8(uint8_t* out, __m256i b, __m256i g, __m256i r)
{
    static constexpr Bgr8Masks kMasks = MakeBgr8Masks(order);
    auto mask = [](int c) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kMasks.plane[c])); };
    // Byte t of chunk k holds blue, green or red as (16 k + t) modulo 3.
    const __m256i m1 = _mm256_setr_epi8(0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, 0, -1, 0, 0, -1, 0, 0, -1,
                                        0, 0, -1, 0, 0, -1, 0, 0);
    const __m256i m2 = _mm256_setr_epi8(0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, 0, -1, 0, 0, -1, 0, 0,
                                        -1, 0, 0, -1, 0, 0, -1, 0);
    const __m256i b0 = _mm256_shuffle_epi8(b, mask(0));
    const __m256i g0 = _mm256_shuffle_epi8(g, mask(1));
    const __m256i r0 = _mm256_shuffle_epi8(r, mask(2));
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
