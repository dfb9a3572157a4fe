/*
 * Mirrors an image line by line. ReverseAll walks the lines and calls a per-line routine through a
 * pointer, so the plain and SSE2 routines share the same stride handling. A sample size of 2
 * selects 16-bit words and any other value selects bytes.
 */
#include "drivers/kez/ReverseLines.h"

#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

template <class T>
void ReverseLinePlain(T* out, const T* in, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        out[width - 1 - i] = in[i];
}

template <class T>
void ReverseAll(void* destination, const void* source, size_t width, size_t lines, size_t sourceStride,
                void (*line)(T*, const T*, size_t))
{
    // The output advances in samples and the input in bytes: a 16-bit line of 2048 samples needs a
    // sourceStride of at least 4096.
    auto* out = static_cast<T*>(destination);
    const auto* in = static_cast<const uint8_t*>(source);
    for (size_t y = 0; y < lines; ++y, out += width, in += sourceStride)
        line(out, reinterpret_cast<const T*>(in), width);
}

#ifdef __SSE2__
__m128i ReverseWords(__m128i x)
{
    // Words 0 1 2 3 4 5 6 7 become 3 2 1 0 7 6 5 4 after the two half shuffles, and swapping the
    // halves gives 7 6 5 4 3 2 1 0.
    x = _mm_shufflelo_epi16(x, _MM_SHUFFLE(0, 1, 2, 3));
    x = _mm_shufflehi_epi16(x, _MM_SHUFFLE(0, 1, 2, 3));
    return _mm_shuffle_epi32(x, _MM_SHUFFLE(1, 0, 3, 2));
}

__m128i ReverseBytes(__m128i x)
{
    // Swapping the bytes inside each word first turns the word reversal into a full reversal of 16
    // bytes.
    return ReverseWords(_mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8)));
}

// Sixteen bytes at a time from the line's start to the out line's end,
// then the rest one by one.
template <class T, __m128i (*Reverse)(__m128i)>
void ReverseLineSse2(T* out, const T* in, size_t width)
{
    constexpr size_t kStep = 16 / sizeof(T);
    size_t i = 0;
    // With 20 byte samples, one step moves samples 0-15 to positions 4-19 and the tail loop puts
    // 16-19 at 3 down to 0. The bound also keeps the unsigned store offset from wrapping. Loads
    // and stores are unaligned because lines may start at any address.
    for (; i + kStep <= width; i += kStep) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + width - i - kStep), Reverse(x));
    }
    for (; i < width; ++i)
        out[width - 1 - i] = in[i];
}
#endif

}  // namespace

void ReverseLinesPlain(void* destination, const void* source, size_t width, size_t lines, size_t sourceStride,
                       size_t sampleBytes)
{
    if (sampleBytes == 2)
        ReverseAll<uint16_t>(destination, source, width, lines, sourceStride, &ReverseLinePlain<uint16_t>);
    else
        ReverseAll<uint8_t>(destination, source, width, lines, sourceStride, &ReverseLinePlain<uint8_t>);
}

void ReverseLines(void* destination, const void* source, size_t width, size_t lines, size_t sourceStride,
                  size_t sampleBytes)
{
#ifdef __SSE2__
    if (sampleBytes == 2)
        ReverseAll<uint16_t>(destination, source, width, lines, sourceStride,
                             &ReverseLineSse2<uint16_t, &ReverseWords>);
    else
        ReverseAll<uint8_t>(destination, source, width, lines, sourceStride,
                            &ReverseLineSse2<uint8_t, &ReverseBytes>);
#else
    ReverseLinesPlain(destination, source, width, lines, sourceStride, sampleBytes);
#endif
}
