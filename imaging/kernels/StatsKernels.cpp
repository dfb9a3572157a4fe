/*
 * Counts byte values over rows of samples and measures the 3 x 3 gradient along one row, in scalar
 * code. The two kernels share no state and add to totals passed in, so results build up over
 * successive calls and the caller sets the starting values.
 */
#include "imaging/kernels/StatsKernels.h"

#include <cmath>
#include <cstring>


void ByteHistogram(const uint8_t* first, ptrdiff_t rowStep, int32_t rows, size_t n, int32_t stride,
                   uint32_t counts[256])
{
    // Four tables in turn, so that runs of equal bytes do not wait on one
    // counter.
    uint32_t part[4][256] = {};
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* s = first + y * rowStep;
        size_t x = 0;
        if (stride == 1) {
            for (; x + 8 <= n; x += 8) {
                uint64_t v;
                std::memcpy(&v, s + x, 8);
                ++part[0][v & 0xFF];
                ++part[1][(v >> 8) & 0xFF];
                ++part[2][(v >> 16) & 0xFF];
                ++part[3][(v >> 24) & 0xFF];
                ++part[0][(v >> 32) & 0xFF];
                ++part[1][(v >> 40) & 0xFF];
                ++part[2][(v >> 48) & 0xFF];
                ++part[3][v >> 56];
            }
        }
        // Takes the up to seven bytes left by the eight-byte steps, or the whole row when the
        // stride is not 1.
        for (; x < n; ++x)
            ++part[x & 3][s[x * stride]];
    }
    for (int v = 0; v < 256; ++v)
        counts[v] += part[0][v] + part[1][v] + part[2][v] + part[3][v];
}

namespace {

// Exact |Gx|^2 + |Gy|^2 as single precision, for any weights.
float Magnitude(int64_t gx, int64_t gy)
{
    using Wide = unsigned __int128;
    // The squares can outgrow 64 bits: 32-bit weights allow sums near 4.9e12, whose square is
    // about 2.4e25.
    const Wide ax = Wide(gx < 0 ? -gx : gx), ay = Wide(gy < 0 ? -gy : gy);
    return std::sqrt(float(ax * ax + ay * ay));
}

}  // namespace

void EdgeRowPlain(const uint8_t* up, const uint8_t* mid, const uint8_t* down, int32_t width, const EDGEKERNEL& k,
                  uint8_t* out, EDGESUM& acc)
{
    const uint8_t* rows[3] = {up, mid, down};
    // The end positions lack a neighbour, so out[0] and out[width - 1] stay unwritten and a width
    // below 3 does nothing.
    for (int32_t x = 1; x + 1 < width; ++x) {
        int64_t gx = 0, gy = 0;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                const int64_t s = rows[r][x - 1 + c];
                gx += int64_t(k.kx[r * 3 + c]) * s;
                gy += int64_t(k.ky[r * 3 + c]) * s;
            }
        const float m = Magnitude(gx, gy);
        if (k.bandLow < m && m < k.bandHigh) {
            acc.sum += m;
            ++acc.count;
        }
        // Compared before the cast, as converting a float too large for a byte is undefined.
        if (out)
            out[x] = m > 255.0f ? 255 : uint8_t(m);
    }
}
