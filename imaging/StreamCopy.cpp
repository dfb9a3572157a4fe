/*
 * Copies a row in 64-byte blocks of non-temporal stores where SSE2 is available, with memcpy
 * covering the rest; one fence can follow many rows.
 */
#include "imaging/StreamCopy.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void CopyRowStreaming(uint8_t* to, const uint8_t* from, size_t bytes)
{
    size_t done = 0;
#if defined(__SSE2__)
    // Streaming stores fault unless 16-byte aligned: an address ending in 5 gives a lead of 11, an
    // aligned one 0.
    const size_t lead = (16 - (reinterpret_cast<uintptr_t>(to) & 15)) & 15;
    if (bytes >= 64 + lead) {
        std::memcpy(to, from, lead);
        done = lead;
        for (; done + 64 <= bytes; done += 64) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done + 16));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done + 32));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done + 48));
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + done), a);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + done + 16), b);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + done + 32), c);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + done + 48), d);
        }
    }
#endif
    // The last 0 to 63 bytes, or the whole row when no block was streamed.
    std::memcpy(to + done, from + done, bytes - done);
}

void StreamCopyFence()
{
#if defined(__SSE2__)
    // Streaming stores are weakly ordered, so a later flag could otherwise be seen before the
    // pixels.
    _mm_sfence();
#endif
}
