/*
 * Applies one picture adjustment per call to the common area of two images. The call is checked
 * first, then bit count, alignment, data bits and mode are reduced to a layout that steers
 * everything after it. Hue-saturation and sharpening go to their own row code; the remaining modes
 * all become lookup tables, so one mapping loop serves them, split into row bands when a pool is
 * given.
 */
#include "imaging/ApplyLut.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "imaging/CpuInfo.h"
#include "imaging/HueSaturation.h"
#include "imaging/RoiRows.h"
#include "imaging/Sharpen.h"
#include "imaging/ToneTables.h"
#include "imaging/kernels/HslKernels.h"
#include "imaging/kernels/LutKernels.h"

namespace {

// Relies on modes 2 to 6 being contiguous in LUTMODE. Mode 0, which InitImgLutParam leaves in the
// block, is refused.
bool ModeIn(int32_t mode, bool withHsl)
{
    return (mode >= LUT_GAMMA && mode <= LUT_BRIGHTNESS) || (withHsl && mode == LUT_HSL);
}

// The layout is stored even when the mode is refused, so callers must go by the result.
IMGRESULT Accept(const LUTLAYOUT& chosen, bool withHsl, int32_t mode, LUTLAYOUT* layout)
{
    *layout = chosen;
    return ModeIn(mode, withHsl) ? IMG_OK : IMG_ERR_MODE;
}

// The tables of one call for the point-wise modes: one byte table per
// channel (blue, green, red) or one word table for every channel.
struct PointTables {
    const uint8_t* bytes[3] = {};
    const uint16_t* words = nullptr;
    uint32_t wordEntries = 0;
    // Holds a reference to the cached table so that words stays valid until the call ends.
    std::shared_ptr<const ToneTable> cached;
    uint8_t narrowed[256] = {};
};

void UseToneTable(PointTables& t, const ToneTable& table, const LUTLAYOUT& layout)
{
    if (layout.sampleBytes == 1) {
        for (int32_t i = 0; i < 256; ++i)
            t.narrowed[i] = uint8_t(table[i]);
        // One table for all three channels; the equal pointers are what ApplyPointTables later
        // recognises as sameBytes.
        t.bytes[0] = t.bytes[1] = t.bytes[2] = t.narrowed;
    } else {
        t.words = table.data();
        t.wordEntries = layout.range;
    }
}

// Fills the tables of the mode; IMG_ERR_NULL when a caller's table is missing.
IMGRESULT PreparePointTables(const IMGLUTPARAM& p, const LUTLAYOUT& layout, PointTables& t)
{
    switch (p.mode) {
    case LUT_GAMMA:
        t.cached = CachedGammaTable(p.gamma, layout.range);
        UseToneTable(t, *t.cached, layout);
        return IMG_OK;
    case LUT_CONTRAST:
        t.cached = CachedContrastTable(p.contrast, layout.range);
        UseToneTable(t, *t.cached, layout);
        return IMG_OK;
    case LUT_BRIGHTNESS:
        t.cached = CachedBrightnessTable(p.brightness, layout.range);
        UseToneTable(t, *t.cached, layout);
        return IMG_OK;
    // Takes in every mode not named above, so ImgApplyLutFor must have dealt with LUT_HSL and
    // LUT_SHARPEN before coming here.
    default:  // LUT_TABLE
        if (layout.sampleBytes == 2) {
            t.words = p.lut16;
            t.wordEntries = layout.range;
            return p.lut16 ? IMG_OK : IMG_ERR_NULL;
        }
        if (layout.channels == 1) {
            t.bytes[0] = p.lutGrey;
            return p.lutGrey ? IMG_OK : IMG_ERR_NULL;
        }
        t.bytes[0] = p.lutBlue;
        t.bytes[1] = p.lutGreen;
        t.bytes[2] = p.lutRed;
        return p.lutBlue && p.lutGreen && p.lutRed ? IMG_OK : IMG_ERR_NULL;
    }
}

// Rows are mapped apart from each other: in bands on pool when given.
constexpr int32_t kMinBandRows = 32;

void ApplyPointTables(const IMGDESC& dst, const IMGDESC& src, const LUTLAYOUT& layout, const PointTables& t,
                      CBandPool* pool)
{
    const IMGEXTENT e = ImgCommonExtent(dst, src);
    const size_t w = size_t(e.width);
    // Compares pointers, not contents: three caller tables with equal entries at different
    // addresses still take the per-channel path.
    const bool sameBytes = t.bytes[0] == t.bytes[1] && t.bytes[1] == t.bytes[2];
    const size_t rowBytes = w * size_t(layout.pixelSamples);
    // When every byte goes through the same table, a row is mapped as a plain run of bytes.
    // Four-sample pixels are excluded because their fourth byte must not be written.
    const bool byteStream = layout.sampleBytes == 1 && layout.pixelSamples != 4 && (layout.channels == 1 || sameBytes);
    const CByteLut bytes(t.bytes[0], byteStream ? rowBytes * size_t(e.height) : 0);
    // With 7 helpers, 1080 rows are cut into bands of 34, while 32 rows or fewer stay one band.
    // The lambda captures locals by reference, which holds because RunBands returns only after its
    // last band.
    RunBands(pool, e.height, kMinBandRows, [&](int32_t from, int32_t to) {
        for (int32_t y = from; y < to; ++y) {
            const uint8_t* s = ImgRoiRow(src, y);
            uint8_t* d = ImgRoiRow(dst, y);
            if (layout.sampleBytes == 2) {
                LutRowWords(reinterpret_cast<const uint16_t*>(s), reinterpret_cast<uint16_t*>(d), w,
                            layout.pixelSamples, t.words, t.wordEntries);
            } else if (byteStream) {
                bytes.Row(s, d, rowBytes);
            } else {
                LutRowBgr(s, d, w, layout.pixelSamples, t.bytes[0], t.bytes[1], t.bytes[2]);
            }
        }
    });
}

}  // namespace

// The table pointers become null, so LUT_TABLE needs its tables set afterwards or ends in
// IMG_ERR_NULL where the layout has a kernel.
IMGLUTPARAM* InitImgLutParam(IMGLUTPARAM* block)
{
    *block = IMGLUTPARAM{};
    block->size = IMGPARAM_LUT_SIZE;
    block->type = IMGPARAM_LUT;
    block->dataBits = IMGDATABITS_DEFAULT;
    block->rightAligned = 1;
    block->gamma = 100;
    block->sharpRadius = 2;
    return block;
}

IMGRESULT ChooseLutLayout(int32_t dstBitCount, int32_t srcBitCount, const IMGLUTPARAM& p, LUTLAYOUT* layout)
{
    if (dstBitCount != srcBitCount)
        return IMG_ERR_FORMAT;
    const int32_t bits = p.dataBits;
    switch (dstBitCount) {
    case 8:
        return Accept({1, 1, 1, 256, true}, false, p.mode, layout);
    case 16:
        // Samples that fill the word are looked up in 65536 entries, and dataBits is not
        // consulted.
        if (!p.rightAligned)
            return Accept({2, 1, 1, 0x10000, true}, false, p.mode, layout);
        // The table covers just the significant bits: 12 data bits give 4096 entries.
        if (bits == 10 || bits == 12 || bits == 13 || bits == 16)
            return Accept({2, 1, 1, 1u << bits, true}, false, p.mode, layout);
        if (bits == 14)
            return Accept({2, 1, 1, 1u << bits, false}, false, p.mode, layout);
        return IMG_ERR_FORMAT;
    case 24:
    case 32:
        return Accept({1, 3, dstBitCount / 8, 256, true}, true, p.mode, layout);
    case 48:
    case 64:
        // 13 bits is accepted for 16-bit images but not here. With 14 or 16 bits hasKernel is
        // false, which leaves LUT_HSL as the one mode that changes pixels.
        if (bits == 10 || bits == 12 || bits == 14 || bits == 16)
            return Accept({2, 3, dstBitCount / 16, 1u << bits, bits <= 12}, true, p.mode, layout);
        return IMG_ERR_FORMAT;
    default:
        return IMG_ERR_FORMAT;
    }
}

// The last two parameters are ignored, and with no pool the table modes run on the calling thread.
IMGRESULT ImgApplyLut(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void*, intptr_t)
{
    return ImgApplyLutFor(NativeCpuFeatures(), dst, src, param);
}

IMGRESULT ImgApplyLutFor(int32_t cpuFeatures, const IMGDESC* dst, const IMGDESC* src, const IMGPARAM* param,
                         CBandPool* pool)
{
    bool useDefaults = false;
    if (IMGRESULT r = ImgCheckCall({dst, src, param, ImgSource::Required, IMGPARAM_LUT, IMGPARAM_LUT_SIZE},
                                   &useDefaults);
        r != IMG_OK)
        return r;
    IMGLUTPARAM local;
    const IMGLUTPARAM& p = *ImgResolveBlock(param, useDefaults, local, InitImgLutParam);
    LUTLAYOUT layout;
    if (IMGRESULT r = ChooseLutLayout(dst->bitCount, src->bitCount, p, &layout); r != IMG_OK)
        return r;
    // The vector kernels of the byte rules need AVX2.
    const bool avx2 = (cpuFeatures & CPU_AVX2) != 0;
    // Comes before the hasKernel test because hue-saturation also works on layouts without a
    // kernel, such as 48-bit images with 14 data bits.
    if (p.mode == LUT_HSL) {
        if (layout.sampleBytes == 1)
            HslByteRule(*dst, *src, layout.pixelSamples, p.hue, p.saturation, p.lightness,
                        avx2 ? HslByteRowAvx2 : HslByteRowPlain);
        else
            HslSampleRule(*dst, *src, layout.pixelSamples, p.hue, p.saturation, p.lightness);
        return IMG_OK;
    }
    // Returns before any table is looked at, so a missing caller's table is not reported for these
    // layouts and dst is not written.
    if (!layout.hasKernel)
        return IMG_OK;
    // Sharpening has no point table and does not use the pool.
    if (p.mode == LUT_SHARPEN) {
        SharpenRegion(*dst, *src, layout, p.sharpRadius, p.sharpStrength,
                      avx2 ? SharpenByteRowAvx2 : SharpenByteRowPlain);
        return IMG_OK;
    }
    PointTables tables;
    if (IMGRESULT r = PreparePointTables(p, layout, tables); r != IMG_OK)
        return r;
    ApplyPointTables(*dst, *src, layout, tables, pool);
    return IMG_OK;
}
