#include "imaging/Demosaic.h"

#include <algorithm>
#include <climits>

#include "imaging/CpuInfo.h"
#include "imaging/kernels/DemosaicKernels.h"

namespace {

// ---- gains -----------------------------------------------------------------

// The largest gain factor each computation holds: the vector methods
// multiply a sum of at most 255 in unsigned 16-bit lanes (factor 256, a gain
// of 200 %); the plain computation a sum of at most 16 M in signed 32-bit.
constexpr int32_t kMaxFactorVector = 256;
constexpr int32_t kMaxFactor8 = INT32_MAX / (16 * 255);
constexpr int32_t kMaxFactor16 = INT32_MAX / (16 * 65535);  // samples may exceed the data bits

// The factor of a gain in percent: gain * 1.28, truncated, which for gains
// up to 2000 equals gain * 128 / 100. Gains below 0 count as 0, and the
// factor is held to what the computation holds, so that no setting can
// overflow it.
int32_t GainFactor(int32_t gain, int32_t maxFactor)
{
    const int32_t bounded = std::clamp(gain, 0, 1000000);
    return std::min(int32_t(double(bounded) * 1.28), maxFactor);
}

// ---- passes ----------------------------------------------------------------

struct Setup {
    const IMGBAYERPARAM* block;
    int32_t factorB, factorR;
    int32_t maxValue;
    int32_t rowFrom, rowTo;  // the band of output rows a pass writes (of the ROI, clipped to 2 .. h - 3)
};

// The interior pass over the ROIs of dst and src: output rows 2 to h - 3 and
// columns from first to w - 3, within the setup's band.
void RunInterior(const IMGDESC& dst, const IMGDESC& src, const Setup& setup, BayerRowKernel kernel,
                 bool vectorStart)
{
    const int32_t w = std::min(ImgRoiWidth(dst), ImgRoiWidth(src));
    const int32_t h = std::min(ImgRoiHeight(dst), ImgRoiHeight(src));
    if (w < 5 || h < 5)
        return;
    const IMGBAYERPARAM& b = *setup.block;
    BayerPass pass{};
    pass.colBit0 = ((b.phase >> 1) ^ src.roi.left) & 1;
    pass.factorB = setup.factorB;
    pass.factorR = setup.factorR;
    pass.maxValue = setup.maxValue;
    pass.dstPixel = dst.bitCount / 8;
    const int32_t sample = src.bitCount / 8;
    // The vector methods start at the first column from 3 whose column bit
    // is 1; the band passes cover the columns before it.
    const int32_t first = vectorStart ? (pass.colBit0 == 0 ? 3 : 4) : 2;
    for (int32_t i = std::max(2, setup.rowFrom); i < std::min(h - 2, setup.rowTo); ++i) {
        const int32_t y = b.flipVertical ? src.roi.bottom - 1 - i : src.roi.top + i;
        BayerRow row{};
        for (int k = 0; k < 4; ++k)
            row.src[k] = ImgRow(src, y - 2 + k) + int64_t(src.roi.left) * sample;
        row.dst = ImgRow(dst, dst.roi.top + i) + int64_t(dst.roi.left) * pass.dstPixel;
        row.rowBit = (b.phase ^ src.roi.top ^ i) & 1;
        kernel(pass, row, first, w - 2);
    }
}

// A descriptor whose ROI is the 16 columns from left on, cut at the width.
IMGDESC Band(const IMGDESC& d, int32_t left)
{
    IMGDESC band = d;
    band.roi.left = left;
    band.roi.right = std::min(left + 16, d.width);
    return band;
}

// After a vector interior pass, the method-0 pass on a band at each side:
// the left band from the ROI's left edge, the right band from the multiple
// of 16 at or below right - 4 (it may reach past the ROI into the image).
// Each image places its bands by its own ROI.
void RunSideBands(const IMGDESC& dst, const IMGDESC& src, const Setup& setup)
{
    RunInterior(Band(dst, dst.roi.left), Band(src, src.roi.left), setup, DemosaicRow8Plain, false);
    auto rightBand = [](const IMGDESC& d) { return (d.roi.right - 4) / 16 * 16; };
    RunInterior(Band(dst, rightBand(dst)), Band(src, rightBand(src)), setup, DemosaicRow8Plain, false);
}

// ---- border completion -------------------------------------------------------

// The two-pixel frame of an area of output positions, with its reference
// pixels in the source and the part of the source it may read.
struct Frame {
    int32_t cols, rows;        // output positions
    int32_t srcX0, srcY0;      // reference pixel of position (0, 0)
    int32_t srcYStep;          // +1, or -1 when flipped
    int32_t dstX0, dstY0;      // destination pixel of position (0, 0)
    int32_t rowBit0, colBit0;  // bits of position (0, 0)
    int32_t areaLeft, areaRight, areaTop, areaBottom;  // readable source, half-open
};

// Whole image when upright: W x H from the image origin, bits from the
// absolute position. Flipped: the ROI, with the flipped interior's
// reference rows and bits, reading the source rows B - h to B - 1.
Frame BorderFrame(const IMGDESC& dst, const IMGDESC& src, const IMGBAYERPARAM& b)
{
    Frame f{};
    if (!b.flipVertical) {
        f.cols = std::min(dst.width, src.width);
        f.rows = std::min(dst.height, src.height);
        f.srcYStep = 1;
        f.rowBit0 = b.phase & 1;
        f.colBit0 = (b.phase >> 1) & 1;
        f.areaRight = f.cols;
        f.areaBottom = f.rows;
        return f;
    }
    f.cols = std::min(ImgRoiWidth(dst), ImgRoiWidth(src));
    f.rows = std::min(ImgRoiHeight(dst), ImgRoiHeight(src));
    f.srcX0 = src.roi.left;
    f.srcY0 = src.roi.bottom - 1;
    f.srcYStep = -1;
    f.dstX0 = dst.roi.left;
    f.dstY0 = dst.roi.top;
    f.rowBit0 = (b.phase ^ src.roi.top) & 1;
    f.colBit0 = ((b.phase >> 1) ^ src.roi.left) & 1;
    f.areaLeft = src.roi.left;
    f.areaRight = src.roi.left + f.cols;
    f.areaTop = src.roi.bottom - f.rows;
    f.areaBottom = src.roi.bottom;
    return f;
}

// A neighbour outside the readable area is taken four columns or rows
// further in, where the same colour lies.
int32_t ClampInside(int32_t v, int32_t low, int32_t high)
{
    if (v < low)
        return v + 4;
    if (v >= high)
        return v - 4;
    return v;
}

// Output positions [jFrom, jTo) of frame row i (at most kSpan of them),
// through the plain kernel on a copy of their 4-row window in which every
// sample outside the area is already replaced.
constexpr int32_t kSpan = 256;

void FillSpan(const IMGDESC& dst, const IMGDESC& src, const Frame& f, const BayerPass& pass, int32_t i,
              int32_t jFrom, int32_t jTo)
{
    uint8_t window[4][kSpan + 3];
    const int32_t n = jTo - jFrom;
    const int32_t y = f.srcY0 + f.srcYStep * i;
    const int32_t x0 = f.srcX0 + jFrom - 2;
    BayerRow row{};
    for (int k = 0; k < 4; ++k) {
        const uint8_t* line = ImgRow(src, ClampInside(y - 2 + k, f.areaTop, f.areaBottom));
        for (int32_t c = 0; c < n + 3; ++c)
            window[k][c] = line[ClampInside(x0 + c, f.areaLeft, f.areaRight)];
        row.src[k] = window[k] + 2;
    }
    row.dst = ImgRow(dst, f.dstY0 + i) + int64_t(f.dstX0 + jFrom) * pass.dstPixel;
    row.rowBit = (f.rowBit0 ^ i) & 1;
    BayerPass spanPass = pass;
    spanPass.colBit0 = (f.colBit0 ^ jFrom) & 1;
    DemosaicRow8Plain(spanPass, row, 0, n);
}

// Interpolates the frame the interior pass leaves: the two top rows, the two
// bottom rows, the two left and the two right columns, with method-0
// rounding. Areas smaller than 4 in either direction have no sample of the
// same colour four places further in and are left as they are.
void FillBorder(const IMGDESC& dst, const IMGDESC& src, const Setup& setup)
{
    const Frame f = BorderFrame(dst, src, *setup.block);
    if (f.cols < 4 || f.rows < 4)
        return;
    BayerPass pass{};
    pass.factorB = setup.factorB;
    pass.factorR = setup.factorR;
    pass.maxValue = 255;
    pass.dstPixel = dst.bitCount / 8;
    for (int32_t i : {0, 1, f.rows - 2, f.rows - 1})
        for (int32_t j = 0; j < f.cols; j += kSpan)
            FillSpan(dst, src, f, pass, i, j, std::min(j + kSpan, f.cols));
    for (int32_t j : {0, f.cols - 2})
        for (int32_t i = 0; i < f.rows; ++i)
            FillSpan(dst, src, f, pass, i, j, j + 2);
}

// ---- kernel choice -----------------------------------------------------------

// The interior passes of bands of output rows on pool: every output row
// reads only source rows and is written by one band.
constexpr int32_t kDemosaicMinBandRows = 32;

template <class Pass>
void InBands(const IMGDESC& dst, const IMGDESC& src, const Setup& setup, CBandPool* pool, const Pass& pass)
{
    const int32_t h = std::min(ImgRoiHeight(dst), ImgRoiHeight(src));
    RunBands(pool, h, kDemosaicMinBandRows, [&](int32_t from, int32_t to) {
        Setup band = setup;
        band.rowFrom = from;
        band.rowTo = to;
        pass(band);
    });
}

BayerRowKernel VectorKernel8(int32_t method, int32_t cpuFeatures)
{
    if (method == DEMOSAIC_VEC256 && (cpuFeatures & CPU_AVX2))
        return DemosaicRow8Avx2;
    if (cpuFeatures & (CPU_SSE2 | CPU_AVX2))
        return DemosaicRow8Sse2;
    return DemosaicRow8PlainVector;
}

void Demosaic8(const IMGDESC& dst, const IMGDESC& src, Setup& setup, int32_t cpuFeatures, CBandPool* pool)
{
    const IMGBAYERPARAM& b = *setup.block;
    const int32_t maxFactor = b.method == DEMOSAIC_PLAIN ? kMaxFactor8 : kMaxFactorVector;
    setup.factorB = GainFactor(b.gainB, maxFactor);
    setup.factorR = GainFactor(b.gainR, maxFactor);
    setup.maxValue = 255;
    InBands(dst, src, setup, pool, [&](const Setup& band) {
        if (b.method == DEMOSAIC_PLAIN) {
            // The same pixels with 32-bit vector lanes where the processor has
            // AVX2 (the live view uses method 0 with gains above 200).
            const bool vector = dst.bitCount == 24 && (cpuFeatures & CPU_AVX2);
            RunInterior(dst, src, band, vector ? DemosaicRow8Avx2Plain : DemosaicRow8Plain, false);
        } else {
            RunInterior(dst, src, band, VectorKernel8(b.method, cpuFeatures), true);
            RunSideBands(dst, src, band);
        }
    });
    if (b.fillBorder)
        FillBorder(dst, src, setup);
}

void Demosaic16(const IMGDESC& dst, const IMGDESC& src, Setup& setup, int32_t cpuFeatures, CBandPool* pool)
{
    const IMGBAYERPARAM& b = *setup.block;
    setup.factorB = GainFactor(b.gainB, kMaxFactor16);
    setup.factorR = GainFactor(b.gainR, kMaxFactor16);
    setup.maxValue = (1 << b.dataBits) - 1;
    const bool vector = dst.bitCount == 48 && (cpuFeatures & CPU_AVX2);
    InBands(dst, src, setup, pool, [&](const Setup& band) {
        RunInterior(dst, src, band, vector ? DemosaicRow16Avx2 : DemosaicRow16Plain, false);
    });
}

bool ValidDataBits(int32_t n)
{
    return n == 10 || n == 12 || n == 13 || n == 14 || n == 16;
}

// The checks of the source depth, the method and the data bits, then the
// destination depth.
IMGRESULT CheckDepths(const IMGDESC& dst, const IMGDESC& src, const IMGBAYERPARAM& b)
{
    if (src.bitCount != 8 && src.bitCount != 16)
        return IMG_ERR_FORMAT;
    if (src.bitCount == 8 && (b.method < DEMOSAIC_PLAIN || b.method > DEMOSAIC_VEC256))
        return IMG_ERR_MODE;
    if (src.bitCount == 16 && !ValidDataBits(b.dataBits))
        return IMG_ERR_MODE;
    // Destination depths outside the table would be written with the wrong
    // pixel size.
    if (src.bitCount == 8) {
        const bool ok = dst.bitCount == 24 || (dst.bitCount == 32 && b.method == DEMOSAIC_PLAIN);
        return ok ? IMG_OK : IMG_ERR_FORMAT;
    }
    return dst.bitCount == 48 || dst.bitCount == 64 ? IMG_OK : IMG_ERR_FORMAT;
}

}  // namespace

IMGRESULT ImgDemosaicFor(int32_t cpuFeatures, const IMGDESC* dst, const IMGDESC* src, const IMGPARAM* param,
                         CBandPool* pool)
{
    bool useDefaults = false;
    const IMGCALL call{dst, src, param, ImgSource::Required, IMGPARAM_BAYER, IMGPARAM_BAYER_SIZE};
    if (IMGRESULT r = ImgCheckCall(call, &useDefaults); r != IMG_OK)
        return r;
    IMGBAYERPARAM local;
    const IMGBAYERPARAM* block = ImgResolveBlock(param, useDefaults, local, [](IMGBAYERPARAM*) {});
    if (IMGRESULT r = CheckDepths(*dst, *src, *block); r != IMG_OK)
        return r;
    Setup setup{block, 0, 0, 0, 0, INT32_MAX};
    if (src->bitCount == 8)
        Demosaic8(*dst, *src, setup, cpuFeatures, pool);
    else
        Demosaic16(*dst, *src, setup, cpuFeatures, pool);
    return IMG_OK;
}

IMGRESULT ImgDemosaic(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void*, intptr_t)
{
    return ImgDemosaicFor(NativeCpuFeatures(), dst, src, param);
}
