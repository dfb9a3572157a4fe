// AVX2 kernel of the byte rule of the hue, saturation and lightness mode:
// eight pixels at a time in 32-bit lanes, the same bytes as HslByteRowPlain.
#include <immintrin.h>

#include "imaging/kernels/HslKernels.h"

namespace {

// Gives the gather its int pointer. The table's entries must be 32 bits wide, because the index is
// scaled by 4.
const int* Table(const void* t) { return static_cast<const int*>(t); }

// Entry k (0 to 11) of a 12-entry table, from two registers of 8 entries.
__m256i Pick12(__m256i k, __m256i first8, __m256i last4)
{
    // The permute uses only the low three bits of k, so k = 9 picks entry 1 of both registers.
    // This mask then takes the one from last4, which is table entry 9.
    const __m256i high = _mm256_cmpgt_epi32(k, _mm256_set1_epi32(7));
    return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(first8, k), _mm256_permutevar8x32_epi32(last4, k), high);
}

// The sector tables and the two hue shifts in registers, loaded once per row call so that the
// pixel loops need not reload them.
struct Constants {
    __m256i maskFirst, maskLast, stepFirst, stepLast;
    __m256i sectorShift, fractionShift;
    Constants(const HSLBYTETABLES& t)
    {
        auto load8 = [](const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); };
        // Entries 8 to 11 are copied into an array of eight because a 256-bit load from entry 8
        // would run past the end of a 12-entry table. The other four lanes are zero and Pick12
        // does not reach them for k up to 11.
        const int32_t maskLast4[8] = {int32_t(kHslSectorMask[8]), int32_t(kHslSectorMask[9]),
                                      int32_t(kHslSectorMask[10]), int32_t(kHslSectorMask[11])};
        const int32_t stepLast4[8] = {kHslSectorStep[8], kHslSectorStep[9], kHslSectorStep[10], kHslSectorStep[11]};
        maskFirst = load8(kHslSectorMask);
        maskLast = load8(maskLast4);
        stepFirst = load8(kHslSectorStep);
        stepLast = load8(stepLast4);
        sectorShift = _mm256_set1_epi32(t.sectorShift);
        fractionShift = _mm256_set1_epi32(t.fractionShift);
    }
};

// Packed results (blue bits 0-7, green 8-15, red 16-23) of eight pixels.
__m256i Pixels8(__m256i B, __m256i G, __m256i R, const HSLBYTETABLES& t, const Constants& k)
{
    const __m256i one = _mm256_set1_epi32(1), grey = _mm256_set1_epi32(0x010101);
    // Largest channel, base sector and signed difference.
    const __m256i rLessG = _mm256_cmpgt_epi32(G, R);
    // The comparisons are strict, so on a tie red wins over green, and either wins over blue. Base
    // sectors are 1, 3 and 5 for red, green and blue, and delta is the difference of the other two
    // channels in hue order.
    __m256i max = _mm256_blendv_epi8(R, G, rLessG);
    const __m256i other = _mm256_blendv_epi8(G, R, rLessG);
    __m256i base = _mm256_blendv_epi8(one, _mm256_set1_epi32(3), rLessG);
    __m256i delta = _mm256_blendv_epi8(_mm256_sub_epi32(G, B), _mm256_sub_epi32(B, R), rLessG);
    const __m256i blueMax = _mm256_cmpgt_epi32(B, max);
    max = _mm256_blendv_epi8(max, B, blueMax);
    base = _mm256_blendv_epi8(base, _mm256_set1_epi32(5), blueMax);
    delta = _mm256_blendv_epi8(delta, _mm256_sub_epi32(R, G), blueMax);
    // If blue is the largest, other is already the smaller of red and green, so this minimum holds
    // in every case.
    const __m256i min = _mm256_min_epi32(B, other);
    const __m256i c = _mm256_sub_epi32(max, min);
    // Lightness and saturation.
    const __m256i light = _mm256_i32gather_epi32(t.lightPacked, _mm256_add_epi32(max, min), 4);
    // One gather on max + min (0 to 510) fetches two values: the new channel sum in the low half
    // and the largest chroma allowed for it in the high half.
    const __m256i sum = _mm256_and_si256(light, _mm256_set1_epi32(0xFFFF));
    const __m256i room = _mm256_srli_epi32(light, 16);
    const __m256i chroma = _mm256_min_epi32(room, _mm256_i32gather_epi32(t.saturation, c, 4));
    const __m256i low = _mm256_srai_epi32(_mm256_sub_epi32(sum, chroma), 1);
    // sum + chroma and sum - chroma have the same parity, so span equals chroma exactly despite
    // the two shifts. Sum 200 and chroma 51 give low 74, high 125 and span 51.
    const __m256i span = _mm256_sub_epi32(_mm256_srai_epi32(_mm256_add_epi32(sum, chroma), 1), low);
    // Position along the hue circle. Grey pixels have a span of 0, so the
    // ramp adds nothing to them.
    const __m256i negative = _mm256_cmpgt_epi32(_mm256_setzero_si256(), delta);
    // A comparison mask is -1, so adding negative steps back one sector, and adding c below makes
    // the distance count from that sector's start. Red 200, green 50, blue 100 give delta -50 and
    // c 150: base 1 becomes 0 and along becomes 100.
    __m256i row = _mm256_add_epi32(_mm256_add_epi32(k.sectorShift, base), negative);
    const __m256i along = _mm256_add_epi32(delta, _mm256_and_si256(c, negative));
    const __m256i recip = _mm256_i32gather_epi32(Table(kHslReciprocal.data()), c, 4);
    __m256i f = _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(along, recip), _mm256_set1_epi32(0x8000)), 16);
    f = _mm256_add_epi32(f, k.fractionShift);
    // A sector is 255 steps long. A fraction of 300 after the shift moves on one row and leaves
    // 45. Base plus negative is 0 to 5 and the wrap can add one, so sectorShift must be 0 to 5 for
    // row to stay within the 12 entries; no modulo is taken.
    const __m256i wrap = _mm256_cmpgt_epi32(f, _mm256_set1_epi32(254));
    row = _mm256_sub_epi32(row, wrap);
    f = _mm256_sub_epi32(f, _mm256_and_si256(wrap, _mm256_set1_epi32(255)));
    const __m256i mask = Pick12(row, k.maskFirst, k.maskLast);
    const __m256i step = Pick12(row, k.stepFirst, k.stepLast);
    const __m256i ramp =
        _mm256_srai_epi32(_mm256_add_epi32(_mm256_mullo_epi32(f, span), _mm256_set1_epi32(128)), 8);
    // The three channels are built together in one lane: low goes into each, span into those the
    // mask selects, and the ramp is added through the signed step.
    __m256i v = _mm256_mullo_epi32(low, grey);
    v = _mm256_add_epi32(v, _mm256_and_si256(_mm256_mullo_epi32(span, grey), mask));
    v = _mm256_add_epi32(v, _mm256_mullo_epi32(ramp, step));
    // The top byte must be clear, since Rows4 ORs the kept fourth byte into it.
    return _mm256_and_si256(v, _mm256_set1_epi32(0xFFFFFF));
}

size_t Rows3(const uint8_t* src, uint8_t* dst, size_t n, const HSLBYTETABLES& t, const Constants& k)
{
    const __m256i takeB = _mm256_setr_epi8(0, -1, -1, -1, 3, -1, -1, -1, 6, -1, -1, -1, 9, -1, -1, -1,  //
                                           0, -1, -1, -1, 3, -1, -1, -1, 6, -1, -1, -1, 9, -1, -1, -1);
    const __m256i oneByte = _mm256_set1_epi32(1);
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1,  //
                                          0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    size_t x = 0;
    // The second half is read from byte 12 to 27 of the 24 bytes: 2 pixels of slack.
    for (; x + 10 <= n; x += 8) {
        const uint8_t* p = src + 3 * x;
        // Byte shuffles do not cross 128-bit halves, so pixels 4 to 7 are loaded from byte 12 into
        // the upper half, where the same offsets 0, 3, 6 and 9 apply.
        const __m256i v = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12)), 1);
        // Only the lowest byte of each lane goes up by one; the -1 bytes stay and still produce
        // zeros.
        const __m256i takeG = _mm256_add_epi8(takeB, oneByte);
        const __m256i takeR = _mm256_add_epi8(takeG, oneByte);
        const __m256i out = Pixels8(_mm256_shuffle_epi8(v, takeB), _mm256_shuffle_epi8(v, takeG),
                                    _mm256_shuffle_epi8(v, takeR), t, k);
        // pack leaves 12 bytes in each half, and join closes the gap between them. The two stores
        // below write 16 + 8 bytes, exactly eight pixels.
        const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(out, pack), join);
        uint8_t* d = dst + 3 * x;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(bytes));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(d + 16), _mm256_extracti128_si256(bytes, 1));
    }
    return x;
}

size_t Rows4(const uint8_t* src, uint8_t* dst, size_t n, const HSLBYTETABLES& t, const Constants& k)
{
    const __m256i byteMask = _mm256_set1_epi32(0xFF), fourth = _mm256_set1_epi32(int32_t(0xFF000000u));
    size_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 4 * x));
        const __m256i out = Pixels8(_mm256_and_si256(v, byteMask), _mm256_and_si256(_mm256_srli_epi32(v, 8), byteMask),
                                    _mm256_and_si256(_mm256_srli_epi32(v, 16), byteMask), t, k);
        __m256i* d = reinterpret_cast<__m256i*>(dst + 4 * x);
        // The fourth byte kept is the destination's own, not the source's.
        const __m256i kept = _mm256_and_si256(_mm256_loadu_si256(d), fourth);
        _mm256_storeu_si256(d, _mm256_or_si256(kept, out));
    }
    return x;
}

}  // namespace

// pixelBytes must be 3 or 4, as any other value takes the four-byte path. The plain kernel
// finishes the row: of 17 three-byte pixels, 8 are done here and 9 there.
void HslByteRowAvx2(const uint8_t* src, uint8_t* dst, size_t n, int32_t pixelBytes, const HSLBYTETABLES& t)
{
    const Constants k(t);
    const size_t done = pixelBytes == 3 ? Rows3(src, dst, n, t, k) : Rows4(src, dst, n, t, k);
    HslByteRowPlain(src + done * pixelBytes, dst + done * pixelBytes, n - done, pixelBytes, t);
}
