#pragma once
// Kernels of the statistics operations. The plain kernels are the reference;
// the vector ones give the same counts, bytes and sums.
#include <cstddef>
#include <cstdint>

// Counts the bytes of `rows` rows of n bytes at `stride`-byte steps within a
// row (1: grey, 3: one channel of 24-bit pixels) into counts[256].
void ByteHistogram(const uint8_t* first, ptrdiff_t rowStep, int32_t rows, size_t n, int32_t stride,
                   uint32_t counts[256]);

// The 3 x 3 gradient of ImgEdgeStrength.
struct EDGEKERNEL {
    int32_t kx[9];
    int32_t ky[9];
    float bandLow;
    float bandHigh;
    bool small;  // every |G| fits 16 bits: the 16-bit vector kernel may run
};

struct EDGESUM {
    float sum;  // single-precision sum, added in scan order
    int32_t count;
};

// Interior positions 1..width-2 of one row whose neighbours are the rows
// `up` and `down`: each magnitude inside the band is added to acc; with
// `out`, out[x] receives 255 above 255, else the truncated magnitude.
using EdgeRowFn = void (*)(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int32_t width,
                          const EDGEKERNEL& k, uint8_t* out, EDGESUM& acc);
void EdgeRowPlain(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int32_t width, const EDGEKERNEL& k,
                  uint8_t* out, EDGESUM& acc);
// Needs k.small.
void EdgeRowAvx2(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int32_t width, const EDGEKERNEL& k,
                 uint8_t* out, EDGESUM& acc);
