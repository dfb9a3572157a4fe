// Plain kernels of ImgReduceTo8 and ImgMirror.
#include <algorithm>
#include <cstring>

#include "imaging/kernels/ReduceKernels.h"

namespace {

// The pixel size is a template argument so that the inner loop has a constant count.
template <int pixelBytes>
void Reduce(const uint16_t* src, uint8_t* dst, int32_t n, int32_t shift)
{
    for (int32_t j = 0; j < n; ++j) {
        // The cast drops the bits above the low eight instead of clamping: 0x1234 with shift 4
        // gives 0x123 and stores 0x23.
        const uint8_t b = uint8_t(src[j] >> shift);
        for (int c = 0; c < pixelBytes; ++c)
            dst[int64_t(j) * pixelBytes + c] = b;
    }
}

// Pixels of a size known at compile time (0: any other size, byte by byte).
template <int fixedSize>
void SwapPixels(uint8_t* p, uint8_t* q, int32_t size)
{
    // A constant size lets memcpy become plain loads and stores; size is used only in the other
    // branch.
    if constexpr (fixedSize > 0) {
        uint8_t t[fixedSize];
        std::memcpy(t, p, fixedSize);
        std::memcpy(p, q, fixedSize);
        std::memcpy(q, t, fixedSize);
    } else {
        for (int32_t c = 0; c < size; ++c) {
            const uint8_t t = p[c];
            p[c] = q[c];
            q[c] = t;
        }
    }
}

// Swaps whole pixels, so the bytes within a pixel keep their order. With a fixedSize of 0 the
// caller must pass size, since the default would be 0.
template <int fixedSize>
void MirrorRun(uint8_t* a, uint8_t* b, int32_t n, int32_t size = fixedSize)
{
    // In place the walk stops at the middle: with n = 5 it swaps 0 with 4 and 1 with 3, and 2
    // stays. Going through all n would swap each pair twice and restore the original.
    if (a == b) {
        for (int32_t i = 0, k = n - 1; i < k; ++i, --k)
            SwapPixels<fixedSize>(a + int64_t(i) * size, a + int64_t(k) * size, size);
        return;
    }
    for (int32_t i = 0; i < n; ++i)
        SwapPixels<fixedSize>(a + int64_t(i) * size, b + int64_t(n - 1 - i) * size, size);
}

}  // namespace

void ReduceRowPlain(const uint16_t* src, uint8_t* dst, int32_t n, int32_t shift, int32_t pixelBytes)
{
    // A pixelBytes other than 1 is written as 3 bytes per pixel.
    if (pixelBytes == 1)
        Reduce<1>(src, dst, n, shift);
    else
        Reduce<3>(src, dst, n, shift);
}

void MirrorSpansPlain(uint8_t* a, uint8_t* b, int32_t n, int32_t pixelBytes)
{
    switch (pixelBytes) {
    case 1: MirrorRun<1>(a, b, n); break;
    case 2: MirrorRun<2>(a, b, n); break;
    case 3: MirrorRun<3>(a, b, n); break;
    case 4: MirrorRun<4>(a, b, n); break;
    case 6: MirrorRun<6>(a, b, n); break;
    case 8: MirrorRun<8>(a, b, n); break;
    default: MirrorRun<0>(a, b, n, pixelBytes); break;
    }
}

// Through a small buffer on the stack, so that the upside-down mirror needs
// no memory that could fail to come.
void SwapSpansPlain(uint8_t* a, uint8_t* b, int64_t bytes)
{
    uint8_t chunk[1024];
    for (int64_t done = 0; done < bytes; done += int64_t(sizeof chunk)) {
        // The last chunk is shorter when bytes is not a multiple of 1024.
        const size_t n = size_t(std::min<int64_t>(int64_t(sizeof chunk), bytes - done));
        std::memcpy(chunk, a + done, n);
        std::memcpy(a + done, b + done, n);
        std::memcpy(b + done, chunk, n);
    }
}
