/*
 * Reduces 16-bit samples to bytes and mirrors images in place, both driven by one IMGFLIPPARAM
 * block. Each operation checks the call, resolves the block or its defaults, tests mode and
 * depths, and touches pixels only after that. The feature word picks the AVX2 or the plain row
 * kernels; the two entry points without that argument pass the native features.
 */
#include "imaging/ReduceTo8.h"

#include <algorithm>

#include "imaging/CpuInfo.h"
#include "imaging/kernels/ReduceKernels.h"

namespace {

constexpr int32_t kReduceTo8MinBandRows = 32;

IMGCALL FlipCall(const IMGDESC* dst, const IMGDESC* src, const IMGPARAM* param, ImgSource source)
{
    return {dst, src, param, source, IMGPARAM_FLIP, IMGPARAM_FLIP_SIZE};
}

// The initialiser does nothing because the member initialisers of IMGFLIPPARAM already hold the
// defaults. Callers keep local alive as long as they use the result, which may point to it.
const IMGFLIPPARAM* ResolveFlip(const IMGPARAM* param, bool useDefaults, IMGFLIPPARAM& local)
{
    return ImgResolveBlock(param, useDefaults, local, [](IMGFLIPPARAM*) {});
}

// The right shift that leaves the byte kept, or -1 for unknown data bits.
int32_t ReduceShift(const IMGFLIPPARAM& b)
{
    // With 12 right-aligned bits the shift is 4, so 4095 gives 255; left-aligned samples keep
    // their high byte. With 16 data bits rightAligned makes no difference.
    switch (b.dataBits) {
    case 10:
    case 12:
    case 13:
    case 14: return b.rightAligned ? b.dataBits - 8 : 8;
    case 16: return 8;
    default: return -1;
    }
}

void Mirror(const IMGDESC& d, const IMGFLIPPARAM& b, int32_t pixelBytes, int32_t cpuFeatures)
{
    const bool vec256 = (cpuFeatures & CPU_AVX2) != 0;
    auto mirrorSpans = vec256 ? MirrorSpansAvx2 : MirrorSpansPlain;
    auto swapSpans = vec256 ? SwapSpansAvx2 : SwapSpansPlain;
    const int32_t w = ImgRoiWidth(d);
    const int32_t h = ImgRoiHeight(d);
    const int64_t left = int64_t(d.roi.left) * pixelBytes;
    auto span = [&](int32_t r) { return ImgRow(d, r) + left; };
    if (!b.flipVertical) {
        for (int32_t r = d.roi.top; r < d.roi.bottom; ++r)
            mirrorSpans(span(r), span(r), w, pixelBytes);
        return;
    }
    // Rows are exchanged in pairs from the outside in, so going only to h / 2 matters: a full pass
    // would swap each pair back. With h = 5 the pairs are 0 and 4, 1 and 3.
    for (int32_t i = 0; i < h / 2; ++i) {
        uint8_t* upper = span(d.roi.top + i);
        uint8_t* lower = span(d.roi.bottom - 1 - i);
        if (b.flipHorizontal)
            mirrorSpans(upper, lower, w, pixelBytes);
        else
            swapSpans(upper, lower, int64_t(w) * pixelBytes);
    }
    // The middle row of an odd height has no partner. A vertical flip leaves it in place, but
    // turning by 180 degrees must still reverse its pixels.
    if (b.flipHorizontal && (h & 1)) {
        uint8_t* middle = span(d.roi.top + h / 2);
        mirrorSpans(middle, middle, w, pixelBytes);
    }
}

}  // namespace

IMGRESULT ImgReduceTo8For(int32_t cpuFeatures, const IMGDESC* dst, const IMGDESC* src, const IMGPARAM* param,
                          CBandPool* pool)
{
    bool useDefaults = false;
    if (IMGRESULT r = ImgCheckCall(FlipCall(dst, src, param, ImgSource::Required), &useDefaults); r != IMG_OK)
        return r;
    IMGFLIPPARAM local;
    const IMGFLIPPARAM* block = ResolveFlip(param, useDefaults, local);
    const int32_t shift = ReduceShift(*block);
    if (src->bitCount != 16 || (dst->bitCount != 8 && dst->bitCount != 24) || shift < 0)
        return IMG_ERR_FORMAT;
    const int32_t rows = std::min(ImgRoiHeight(*dst), ImgRoiHeight(*src));
    const int32_t cols = std::min(ImgRoiWidth(*dst), ImgRoiWidth(*src));
    const int32_t pixelBytes = dst->bitCount / 8;
    auto reduceRow = (cpuFeatures & CPU_AVX2) ? ReduceRowAvx2 : ReduceRowPlain;
    // Each output row reads one source row: bands on pool when given.
    RunBands(pool, rows, kReduceTo8MinBandRows, [&](int32_t first, int32_t end) {
        for (int32_t i = first; i < end; ++i) {
            // A flip counts from the bottom of the source ROI, not from the common height: source
            // rows 0 to 9 into 4 destination rows read 9, 8, 7, 6.
            const int32_t from = block->flipVertical ? src->roi.bottom - 1 - i : src->roi.top + i;
            // The cast comes before adding roi.left, so the column counts 16-bit samples here but
            // bytes in the destination.
            const uint16_t* s = reinterpret_cast<const uint16_t*>(ImgRow(*src, from)) + src->roi.left;
            uint8_t* d = ImgRow(*dst, dst->roi.top + i) + int64_t(dst->roi.left) * pixelBytes;
            reduceRow(s, d, cols, shift, pixelBytes);
        }
    });
    return IMG_OK;
}

IMGRESULT ImgMirrorFor(int32_t cpuFeatures, const IMGDESC* dst, const IMGPARAM* param)
{
    bool useDefaults = false;
    if (IMGRESULT r = ImgCheckCall(FlipCall(dst, nullptr, param, ImgSource::None), &useDefaults); r != IMG_OK)
        return r;
    IMGFLIPPARAM local;
    const IMGFLIPPARAM* block = ResolveFlip(param, useDefaults, local);
    // Tested before the depth, so a block with neither flag gives the mode error whatever the
    // layout.
    if (!block->flipVertical && !block->flipHorizontal)
        return IMG_ERR_MODE;
    // Whole pixels move; a layout of less than one byte per pixel has none.
    const int32_t pixelBytes = dst->bitCount / 8;
    if (pixelBytes <= 0)
        return IMG_ERR_FORMAT;
    Mirror(*dst, *block, pixelBytes, cpuFeatures);
    return IMG_OK;
}

IMGRESULT ImgReduceTo8(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void*, intptr_t)
{
    return ImgReduceTo8For(NativeCpuFeatures(), dst, src, param);
}

IMGRESULT ImgMirror(IMGDESC* dst, IMGDESC*, IMGPARAM* param, void*, intptr_t)
{
    return ImgMirrorFor(NativeCpuFeatures(), dst, param);
}
