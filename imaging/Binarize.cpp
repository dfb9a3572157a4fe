#include "imaging/Binarize.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "imaging/CpuInfo.h"
#include "imaging/RoiRows.h"
#include "imaging/kernels/BinarizeKernels.h"

namespace {

bool IsByteDestination(int32_t bitCount) { return bitCount == 8 || bitCount == 24 || bitCount == 32; }

int32_t ClampLimit(int64_t limit, int32_t top) { return int32_t(std::clamp<int64_t>(limit, -1, top)); }

// Runs `make(y, out)` for every row of the common region; `make` writes one
// byte per pixel into `out`, which is the destination row itself for an 8-bit
// destination and a row buffer expanded into blue, green and red otherwise.
template <class Make>
void ForEachOutputRow(const IMGDESC& dst, const IMGEXTENT& e, Make make)
{
    const int32_t pixelBytes = ImgBytesPerPixel(dst.bitCount);
    std::vector<uint8_t> buffer(pixelBytes == 1 ? 0 : size_t(e.width));
    for (int32_t y = 0; y < e.height; ++y) {
        uint8_t* d = ImgRoiRow(dst, y);
        if (pixelBytes == 1) {
            make(y, d);
        } else {
            make(y, buffer.data());
            ExpandGreyRow(buffer.data(), size_t(e.width), pixelBytes, d);
        }
    }
}

// Methods 0 to 3 and 16-bit sources: each pixel against the level alone.
void BinarizePointwise(const IMGDESC& dst, const IMGDESC& src, const IMGCONVPARAM& p, const BINARIZEROWS& rows)
{
    const IMGEXTENT e = ImgCommonExtent(dst, src);
    const size_t n = size_t(e.width);
    const int32_t pixelBytes = ImgBytesPerPixel(src.bitCount);
    ForEachOutputRow(dst, e, [&](int32_t y, uint8_t* out) {
        const uint8_t* s = ImgRoiRow(src, y);
        if (src.bitCount == 16)
            WordThresholdRow(reinterpret_cast<const uint16_t*>(s), n, ClampLimit(4 * int64_t(p.level), 0xFFFF), out);
        else if (src.bitCount == 8)
            rows.greyThreshold(s, n, ClampLimit(p.level, 255), out);
        else if (p.method == BIN_BRIGHTNESS)
            rows.brightness(s, pixelBytes, n, ClampLimit(100 * int64_t(p.level), 25500), out);
        else
            ByteThresholdRowPlain(s + p.method, pixelBytes, n, ClampLimit(p.level, 255), out);
    });
}

// Method 4: white unless the pixel is darker than the mean of its usable
// diagonal neighbours at distance b by more than the level. A neighbour at
// row offset -b is usable when i > b, at +b when i < H - b; likewise for the
// columns. A pixel without usable neighbours counts as no darker than its
// surroundings. A negative distance stands for the same four neighbours as
// its absolute value.
void BinarizeDifference(const IMGDESC& dst, const IMGDESC& src, const IMGCONVPARAM& p)
{
    const IMGEXTENT e = ImgCommonExtent(dst, src);
    const int64_t b = std::llabs(int64_t(p.distance));
    const int64_t H = e.height, W = e.width;
    const int32_t pixelBytes = ImgBytesPerPixel(src.bitCount);
    const bool grey = src.bitCount == 8;
    const int64_t limit = grey ? int64_t(p.level) : 100 * int64_t(p.level);
    auto value = [&](int64_t y, int64_t x) -> int64_t {
        const uint8_t* px = ImgRoiRow(src, int32_t(y)) + x * pixelBytes;
        return grey ? int64_t(*px) : int64_t(BrightnessSum(px));
    };
    ForEachOutputRow(dst, e, [&](int32_t y, uint8_t* out) {
        const bool up = y > b, down = y < H - b;
        for (int64_t x = 0; x < W; ++x) {
            const bool left = x > b, right = x < W - b;
            int64_t sum = 0;
            int32_t count = 0;
            auto take = [&](bool usable, int64_t ny, int64_t nx) {
                if (usable) {
                    sum += value(ny, nx);
                    ++count;
                }
            };
            take(up && left, y - b, x - b);
            take(up && right, y - b, x + b);
            take(down && left, y + b, x - b);
            take(down && right, y + b, x + b);
            const int64_t centre = value(y, x);
            const int64_t mean = count ? sum / count : centre;
            out[x] = mean - centre <= limit ? 255 : 0;
        }
    });
}

// The row kernels of a feature word.
const BINARIZEROWS& RowsFor(int32_t cpuFeatures)
{
    return (cpuFeatures & CPU_AVX2) ? kBinarizeRowsAvx2 : kBinarizeRowsPlain;
}

// Steps 1 to 5 of the checks shared by both operations.
IMGRESULT CheckConvCall(const IMGDESC* dst, const IMGDESC* src, const IMGPARAM* param, bool* useDefaults)
{
    return ImgCheckCall({dst, src, param, ImgSource::Required, IMGPARAM_CONVERT, IMGPARAM_CONVERT_SIZE},
                        useDefaults);
}

}  // namespace

IMGCONVPARAM* InitImgConvParam(IMGCONVPARAM* block)
{
    *block = {IMGPARAM_CONVERT_SIZE, IMGPARAM_CONVERT, 0, 128, BIN_BRIGHTNESS, 2};
    return block;
}

IMGRESULT ImgBinarize(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void*, intptr_t)
{
    return ImgBinarizeFor(NativeCpuFeatures(), dst, src, param);
}

IMGRESULT ImgBinarizeFor(int32_t cpuFeatures, const IMGDESC* dst, const IMGDESC* src, const IMGPARAM* param)
{
    bool useDefaults = false;
    if (IMGRESULT r = CheckConvCall(dst, src, param, &useDefaults); r != IMG_OK)
        return r;
    IMGCONVPARAM local;
    const IMGCONVPARAM& p = *ImgResolveBlock(param, useDefaults, local, InitImgConvParam);
    if (!IsByteDestination(dst->bitCount))
        return IMG_ERR_FORMAT;
    switch (src->bitCount) {
    case 8:
        if (p.method != BIN_BRIGHTNESS && p.method != BIN_DIFFERENCE)
            return IMG_ERR_MODE;
        break;
    case 16:
        break;
    case 24:
    case 32:
        if (p.method < BIN_BLUE || p.method > BIN_DIFFERENCE)
            return IMG_ERR_MODE;
        break;
    default:
        return IMG_ERR_FORMAT;
    }
    if (src->bitCount != 16 && p.method == BIN_DIFFERENCE)
        BinarizeDifference(*dst, *src, p);
    else
        BinarizePointwise(*dst, *src, p, RowsFor(cpuFeatures));
    return IMG_OK;
}

IMGRESULT ImgConvertFromRgb(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void*, intptr_t)
{
    return ImgConvertFromRgbFor(NativeCpuFeatures(), dst, src, param);
}

IMGRESULT ImgConvertFromRgbFor(int32_t cpuFeatures, const IMGDESC* dst, const IMGDESC* src, const IMGPARAM* param)
{
    bool useDefaults = false;
    if (IMGRESULT r = CheckConvCall(dst, src, param, &useDefaults); r != IMG_OK)
        return r;
    if (src->bitCount != 24 && src->bitCount != 32)
        return IMG_ERR_FORMAT;
    if (!IsByteDestination(dst->bitCount))
        return IMG_ERR_FORMAT;
    const IMGEXTENT e = ImgCommonExtent(*dst, *src);
    const int32_t pixelBytes = ImgBytesPerPixel(src->bitCount);
    const BINARIZEROWS& rows = RowsFor(cpuFeatures);
    ForEachOutputRow(*dst, e,
                     [&](int32_t y, uint8_t* out) { rows.grey(ImgRoiRow(*src, y), pixelBytes, size_t(e.width), out); });
    return IMG_OK;
}
