// The row kernels of the USB2 frame path with 256-bit vectors: 32 pixels or
// 16 words a step, the rest by the plain kernels.
#include <immintrin.h>

#include "drivers/usb2/kernels/Usb2RowKernels.h"
#include "imaging/kernels/Avx2Store.h"

#include <cstring>

namespace {

__m256i Load(const void* p)
{
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

// The first bytes of 32 words, in order.
__m256i FirstBytes(const uint8_t* words)
{
    const __m256i low = _mm256_set1_epi16(0x00FF);
    const __m256i packed = _mm256_packus_epi16(_mm256_and_si256(Load(words), low),
                                               _mm256_and_si256(Load(words + 32), low));
    return _mm256_permute4x64_epi64(packed, 0xD8);
}

template <int rule>
__m256i Unpack(__m256i w)
{
    constexpr int shift = rule == 1 ? 2 : 4;
    const __m256i high = _mm256_slli_epi16(_mm256_and_si256(w, _mm256_set1_epi16(0x00FF)), shift);
    const __m256i low = _mm256_and_si256(_mm256_srli_epi16(w, 8), _mm256_set1_epi16(rule == 1 ? 0x3 : 0xF));
    return _mm256_or_si256(high, low);
}

template <int rule>
int64_t UnpackSteps(uint16_t* out, const uint16_t* in, int64_t count)
{
    int64_t i = 0;
    for (; i + 16 <= count; i += 16)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), Unpack<rule>(Load(in + i)));
    return i;
}

// floor(n / 1000) of eight integers below 2^24 in size: the single
// precision quotient is exact for a multiple of 1000 and otherwise lies too
// far from an integer for its rounding to cross one.
__m256i FloorThousandths(__m256i n)
{
    const __m256 quotient = _mm256_div_ps(_mm256_cvtepi32_ps(n), _mm256_set1_ps(1000.0f));
    return _mm256_cvttps_epi32(_mm256_floor_ps(quotient));
}

// A pair's offset in both 16-bit halves of its 32-bit lane.
__m256i ForBothPixels(__m256i offset)
{
    return _mm256_or_si256(_mm256_and_si256(offset, _mm256_set1_epi32(0xFFFF)), _mm256_slli_epi32(offset, 16));
}

struct YUVPLANES16 {
    __m256i b, g, r;
};

// Eight pairs (Cb | Y0 << 8 | Cr << 16 | Y1 << 24 in each lane) to 16 blue,
// green and red values, 16-bit, in pixel order.
YUVPLANES16 YuvPairs(__m256i pairs)
{
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i half = _mm256_set1_epi32(128);
    const __m256i cb = _mm256_sub_epi32(_mm256_and_si256(pairs, byte), half);
    const __m256i cr = _mm256_sub_epi32(_mm256_and_si256(_mm256_srli_epi32(pairs, 16), byte), half);
    const __m256i y = _mm256_srli_epi16(pairs, 8);
    const __m256i green = _mm256_sub_epi32(_mm256_mullo_epi32(cb, _mm256_set1_epi32(-395)),
                                           _mm256_mullo_epi32(cr, _mm256_set1_epi32(581)));
    return {_mm256_add_epi16(y, ForBothPixels(FloorThousandths(_mm256_mullo_epi32(cb, _mm256_set1_epi32(2032))))),
            _mm256_add_epi16(y, ForBothPixels(FloorThousandths(green))),
            _mm256_add_epi16(y, ForBothPixels(FloorThousandths(_mm256_mullo_epi32(cr, _mm256_set1_epi32(1140)))))};
}

// Two vectors of 16 signed values held to 0..255, 32 bytes in order.
__m256i HeldBytes(__m256i first, __m256i second)
{
    return _mm256_permute4x64_epi64(_mm256_packus_epi16(first, second), 0xD8);
}

// The matrix of a luma-chroma line in thousandths: luma scale and offset,
// red from V, green from U and V, blue from U.
struct LUMACHROMA {
    int32_t luma, lumaOffset, red, greenU, greenV, blue;
};
constexpr LUMACHROMA kFieldMatrix = {1000, 0, 1140, 395, 581, 2032};
constexpr LUMACHROMA kVideoRangeMatrix = {1164, 16, 1596, 391, 813, 2018};

// Two pixels' values in each 32-bit lane as two 16-bit halves, in order.
__m256i PixelPairs(__m256i first, __m256i second)
{
    return _mm256_or_si256(_mm256_and_si256(first, _mm256_set1_epi32(0xFFFF)), _mm256_slli_epi32(second, 16));
}

// Eight pairs (Y0 | V << 8 | Y1 << 16 | U << 24 in each lane) to 16 blue,
// green and red values, 16-bit, in pixel order. Two fields take luma as it
// comes, so a pair's colour terms are whole offsets shared by its pixels.
template <bool fields>
YUVPLANES16 LumaChromaPairs(__m256i pairs)
{
    const LUMACHROMA& m = fields ? kFieldMatrix : kVideoRangeMatrix;
    const __m256i byte = _mm256_set1_epi32(0xFF);
    const __m256i half = _mm256_set1_epi32(128);
    auto times = [](__m256i x, int32_t k) { return _mm256_mullo_epi32(x, _mm256_set1_epi32(k)); };
    const __m256i v = _mm256_sub_epi32(_mm256_and_si256(_mm256_srli_epi32(pairs, 8), byte), half);
    const __m256i u = _mm256_sub_epi32(_mm256_srli_epi32(pairs, 24), half);
    const __m256i red = times(v, m.red);
    const __m256i green = _mm256_add_epi32(times(u, -m.greenU), times(v, -m.greenV));
    const __m256i blue = times(u, m.blue);
    if constexpr (fields) {
        const __m256i y = _mm256_and_si256(pairs, _mm256_set1_epi16(0x00FF));
        auto plane = [&](__m256i term) { return _mm256_add_epi16(y, ForBothPixels(FloorThousandths(term))); };
        return {plane(blue), plane(green), plane(red)};
    } else {
        auto luma = [&](__m256i y) { return times(_mm256_sub_epi32(y, _mm256_set1_epi32(m.lumaOffset)), m.luma); };
        const __m256i y0 = luma(_mm256_and_si256(pairs, byte));
        const __m256i y1 = luma(_mm256_and_si256(_mm256_srli_epi32(pairs, 16), byte));
        auto plane = [&](__m256i term) {
            return PixelPairs(FloorThousandths(_mm256_add_epi32(y0, term)),
                              FloorThousandths(_mm256_add_epi32(y1, term)));
        };
        return {plane(blue), plane(green), plane(red)};
    }
}

template <bool fields>
int64_t LumaChromaSteps(uint8_t* out, const uint8_t* words, int64_t width)
{
    int64_t x = 0;
    for (; x + 32 <= width; x += 32) {
        const YUVPLANES16 first = LumaChromaPairs<fields>(Load(words + 2 * x));
        const YUVPLANES16 second = LumaChromaPairs<fields>(Load(words + 2 * x + 32));
        avx2::StoreBgr8(out + 3 * x, HeldBytes(first.b, second.b), HeldBytes(first.g, second.g),
                        HeldBytes(first.r, second.r));
    }
    return x;
}

}  // namespace

void Usb2GreyRowAvx2(uint8_t* out, const uint8_t* in, int64_t count, int32_t step)
{
    int64_t x = 0;
    for (; x + 32 <= count; x += 32) {
        const __m256i v = step == 2 ? FirstBytes(in + 2 * x) : Load(in + x);
        avx2::StoreBgr8(out + 3 * x, v, v, v);
    }
    Usb2GreyRowPlain(out + 3 * x, in + x * step, count - x, step);
}

void Usb2UnpackRowAvx2(uint16_t* out, const uint16_t* in, int64_t count, int32_t rule)
{
    const int64_t done = rule == 1 ? UnpackSteps<1>(out, in, count) : rule == 2 ? UnpackSteps<2>(out, in, count) : 0;
    Usb2UnpackRowPlain(out + done, in + done, count - done, rule);
}

void Usb2LumaChromaRowAvx2(uint8_t* out, const uint8_t* words, int64_t width, bool fields)
{
    const int64_t x = fields ? LumaChromaSteps<true>(out, words, width) : LumaChromaSteps<false>(out, words, width);
    Usb2LumaChromaRowPlain(out + 3 * x, words + 2 * x, width - x, fields);
}

void Usb2UnfoldRowAvx2(uint8_t* row, uint8_t* scratch, int64_t width, bool mirror)
{
    // Within each 16-byte lane: the 8 bytes that go forward, then the other
    // 8 in reverse. A qword permute (0, 2, 3, 1) then gives 16 forward bytes
    // and the 16 backward bytes of the step reversed as a whole.
    const __m256i split =
        mirror ? _mm256_setr_epi8(1, 3, 5, 7, 9, 11, 13, 15, 14, 12, 10, 8, 6, 4, 2, 0, 1, 3, 5, 7, 9, 11, 13, 15, 14,
                                  12, 10, 8, 6, 4, 2, 0)
               : _mm256_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 15, 13, 11, 9, 7, 5, 3, 1, 0, 2, 4, 6, 8, 10, 12, 14, 15,
                                  13, 11, 9, 7, 5, 3, 1);
    auto halves = [&](const uint8_t* bytes) {
        return _mm256_permute4x64_epi64(_mm256_shuffle_epi8(Load(bytes), split), 0x78);
    };
    const int64_t pairs = width / 2;
    int64_t k = 0;
    for (; k + 32 <= pairs; k += 32) {
        const __m256i a = halves(row + 2 * k);
        const __m256i b = halves(row + 2 * k + 32);
        // Bytes k to k + 31 are read by now (k + 31 < 2k + 64).
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + k), _mm256_permute2x128_si256(a, b, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(scratch + width - k - 32), _mm256_permute2x128_si256(a, b, 0x13));
    }
    Usb2UnfoldRowPlain(row, scratch, width, mirror, k);
}

void Usb2YuvRowAvx2(uint8_t* out, const uint8_t* pairs, int64_t width)
{
    int64_t x = 0;
    for (; x + 32 <= width; x += 32) {
        const YUVPLANES16 first = YuvPairs(Load(pairs + 2 * x));
        const YUVPLANES16 second = YuvPairs(Load(pairs + 2 * x + 32));
        avx2::StoreBgr8(out + 3 * x, HeldBytes(first.b, second.b), HeldBytes(first.g, second.g),
                        HeldBytes(first.r, second.r));
    }
    Usb2YuvRowPlain(out + 3 * x, pairs + 2 * x, width - x);
}
