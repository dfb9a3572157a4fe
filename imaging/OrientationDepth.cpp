/*
 * Turns, mirrors, shifts and narrows the pixels of one image into another. Each operation first
 * calls Prepare, which runs the common checks and yields the parameter block, then compares the
 * bit depths and picks a row routine by bit count. ForEachRow feeds the row routines with the part
 * that both regions share, while CopyBlock ignores the regions and Orient walks single pixels
 * unless it only has to flip rows. Nothing is kept between calls, and a refused call returns its
 * error before a pixel is written.
 */
#include "imaging/OrientationDepth.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

// Also the filler that Prepare hands to ImgResolveBlock. The default orientation 0 is one that
// ImgApplyOrientation refuses, so that operation needs a block from its caller.
IMGFORMATPARAM* InitImgFormatParam(IMGFORMATPARAM* block)
{
    *block = IMGFORMATPARAM{{IMGPARAM_FORMAT_SIZE, IMGPARAM_FORMAT}, 0, IMGDATABITS_DEFAULT, 1, 0};
    return block;
}

IMGFORMATPARAM MakeImgFormatParam(int32_t dataBits, int32_t rightAligned, int32_t orientation)
{
    return IMGFORMATPARAM{{IMGPARAM_FORMAT_SIZE, IMGPARAM_FORMAT}, 0, dataBits, rightAligned, orientation};
}

// 16 is left out because such samples already fill the word. ShiftFromDataBits accepts 16
// separately; the other users of this test refuse it.
bool ImgIsShiftedDataBits(int32_t n)
{
    return n == 10 || n == 12 || n == 13 || n == 14;
}

namespace {

// The common checks; on success *block is the caller's block or the defaults.
IMGRESULT Prepare(const IMGDESC* dst, const IMGDESC* src, const IMGPARAM* param, ImgSource source,
                  IMGFORMATPARAM& local, const IMGFORMATPARAM** block)
{
    bool useDefaults = false;
    const IMGRESULT r = ImgCheckCall({dst, src, param, source, IMGPARAM_FORMAT, IMGPARAM_FORMAT_SIZE}, &useDefaults);
    // On failure *block is left as it was, so callers must return before they read it. On success
    // it may point to local, which therefore has to live in the caller.
    if (r == IMG_OK)
        *block = ImgResolveBlock(param, useDefaults, local, InitImgFormatParam);
    return r;
}

// Calls fn(dst pixels, src pixels, pixels) for each pair of region rows: as
// many rows and columns as both regions hold; with flip the source rows are
// taken from the region's bottom up.
template <class Fn>
void ForEachRow(const IMGDESC& dst, const IMGDESC& src, bool flip, Fn fn)
{
    // Regions of different size are allowed: 50 rows of 100 pixels against 60 rows of 80 gives 50
    // rows of 80, and the rest of the destination keeps its pixels.
    const int32_t rows = std::min(ImgRoiHeight(dst), ImgRoiHeight(src));
    const int32_t cols = std::min(ImgRoiWidth(dst), ImgRoiWidth(src));
    // Each side needs its own byte offset, because ImgReduceDepth pairs images of different
    // depths.
    const intptr_t dstLeft = intptr_t(dst.roi.left) * ImgBytesPerPixel(dst.bitCount);
    const intptr_t srcLeft = intptr_t(src.roi.left) * ImgBytesPerPixel(src.bitCount);
    for (int32_t i = 0; i < rows; ++i) {
        // bottom is exclusive: a region with top 2 and bottom 5 is read as rows 4, 3, 2 when
        // flipped. If the destination has fewer rows, the source's first rows are the ones left
        // out.
        const int32_t srcRow = flip ? src.roi.bottom - 1 - i : src.roi.top + i;
        fn(ImgRow(dst, dst.roi.top + i) + dstLeft, ImgRow(src, srcRow) + srcLeft, cols);
    }
}

// The whole pixel block of src into dst; where the two blocks differ in
// shape, as many rows and row bytes as both hold.
void CopyBlock(const IMGDESC& dst, const IMGDESC& src)
{
    // An image copied onto itself needs no work, and memcpy below must not get overlapping blocks.
    if (dst.bits == src.bits)
        return;
    // One copy takes the row padding along. A negative stride would become a huge size_t in the
    // product, so such images go through the row loop, where ImgRow finds each row.
    if (dst.stride == src.stride && dst.stride > 0 && dst.height == src.height) {
        std::memcpy(dst.bits, src.bits, size_t(dst.stride) * size_t(dst.height));
        return;
    }
    const int32_t rows = std::min(dst.height, src.height);
    const size_t bytes = size_t(std::min(std::abs(dst.stride), std::abs(src.stride)));
    for (int32_t r = 0; r < rows; ++r)
        std::memmove(ImgRow(dst, r), ImgRow(src, r), bytes);
}

// Rows of 16-bit samples, Spp per pixel: each shifted right, then left
// (bits leaving the word are dropped), the first and third exchanged on
// request.
template <int Spp>
void ShiftRow(uint8_t* d, const uint8_t* s, int32_t pixels, int right, int left, bool swap)
{
    auto* dp = reinterpret_cast<uint16_t*>(d);
    auto* sp = reinterpret_cast<const uint16_t*>(s);
    for (int32_t x = 0; x < pixels; ++x, dp += Spp, sp += Spp) {
        // The whole pixel is read before any of it is written. ShiftToDataBits relies on this when
        // it works in place with the first and third samples exchanged.
        uint16_t t[Spp];
        // With right 4, 0xABCD becomes 0x0ABC; with left 4, 0x0ABC becomes 0xABC0. The freed low
        // bits stay zero, so a 12-bit maximum of 0x0FFF ends as 0xFFF0, not 0xFFFF.
        for (int k = 0; k < Spp; ++k)
            t[k] = uint16_t(uint16_t(sp[k] >> right) << left);
        // A single sample has no partner, so swap has no effect on 16-bit pixels.
        if constexpr (Spp >= 3) {
            if (swap)
                std::swap(t[0], t[2]);
        }
        for (int k = 0; k < Spp; ++k)
            dp[k] = t[k];
    }
}

void ShiftSamples(const IMGDESC& dst, const IMGDESC& src, bool flip, int right, int left, bool swap)
{
    // The sample count becomes a template argument here. Other depths would be ignored silently,
    // so callers select these three beforehand.
    switch (dst.bitCount) {
    case 16:
        ForEachRow(dst, src, flip, [&](uint8_t* d, const uint8_t* s, int32_t n) { ShiftRow<1>(d, s, n, right, left, swap); });
        break;
    case 48:
        ForEachRow(dst, src, flip, [&](uint8_t* d, const uint8_t* s, int32_t n) { ShiftRow<3>(d, s, n, right, left, swap); });
        break;
    case 64:
        ForEachRow(dst, src, flip, [&](uint8_t* d, const uint8_t* s, int32_t n) { ShiftRow<4>(d, s, n, right, left, swap); });
        break;
    }
}

// Rows of 8-bit colour pixels with the first and third bytes exchanged.
template <int Bpp>
void SwapRow(uint8_t* d, const uint8_t* s, int32_t pixels)
{
    for (int32_t x = 0; x < pixels; ++x, d += Bpp, s += Bpp) {
        // Read first, so that d and s may be the same row.
        const uint8_t b0 = s[0], b1 = s[1], b2 = s[2];
        d[0] = b2;
        d[1] = b1;
        d[2] = b0;
        if constexpr (Bpp == 4)
            d[3] = s[3];
    }
}

void SwapBytes(const IMGDESC& dst, const IMGDESC& src, bool flip)
{
    // Callers come here with 24 or 32 bits only; everything that is not 24 is walked in steps of
    // four bytes.
    if (dst.bitCount == 24)
        ForEachRow(dst, src, flip, SwapRow<3>);
    else
        ForEachRow(dst, src, flip, SwapRow<4>);
}

// Whole rows in reverse order: the region's columns, or for whole-width
// regions the smaller of the two strides.
void FlipRows(const IMGDESC& dst, const IMGDESC& src)
{
    // Both regions must span their full width, since copying by stride would otherwise overwrite
    // columns outside the region.
    const bool wholeWidth = dst.roi.left == 0 && dst.roi.right == dst.width && src.roi.left == 0
                            && src.roi.right == src.width;
    const size_t rowBytes = wholeWidth ? size_t(std::min(std::abs(dst.stride), std::abs(src.stride)))
                                       : size_t(std::min(ImgRoiWidth(dst), ImgRoiWidth(src)))
                                             * size_t(ImgBytesPerPixel(dst.bitCount));
    // The pixel count is ignored in favour of rowBytes, but the number of rows is still limited by
    // both regions.
    ForEachRow(dst, src, true, [&](uint8_t* d, const uint8_t* s, int32_t) { std::memmove(d, s, rowBytes); });
}

// The low 8 bits of the first three samples shifted right (Spp samples per
// source pixel) into 24-bit or 8-bit pixels.
template <int Spp, int Out>
void ReduceRow(uint8_t* d, const uint8_t* s, int32_t pixels, int shift)
{
    // Out also says how many samples are used, so with four samples in and three out the fourth is
    // skipped. A 12-bit 0x0ABC shifted by 4 gives 0xAB; bits above the low eight of the result are
    // cut off, not clamped.
    auto* sp = reinterpret_cast<const uint16_t*>(s);
    for (int32_t x = 0; x < pixels; ++x, d += Out, sp += Spp)
        for (int k = 0; k < Out; ++k)
            d[k] = uint8_t(sp[k] >> shift);
}

void DropFourthByte(uint8_t* d, const uint8_t* s, int32_t pixels)
{
    for (int32_t x = 0; x < pixels; ++x, d += 3, s += 4) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
    }
}

// Source pixel of destination region pixel (i, j) for orientations 2, 3, 5
// to 8: memory row and column of the source.
std::pair<int32_t, int32_t> OrientedSource(int32_t orientation, const IMGRECT& s, int32_t i, int32_t j)
{
    // For orientation 6 and a source region 4 wide and 3 high at the origin, destination (0, 0)
    // reads row 0, column 3, (0, 1) reads row 1, column 3, and the last pixel (3, 2) reads row 2,
    // column 0.
    switch (orientation) {
    case 2: return {s.top + i, s.right - 1 - j};
    case 3: return {s.bottom - 1 - i, s.right - 1 - j};
    case 5: return {s.bottom - 1 - j, s.right - 1 - i};
    case 6: return {s.top + j, s.right - 1 - i};
    case 7: return {s.top + j, s.left + i};
    default: return {s.bottom - 1 - j, s.left + i};  // 8
    }
}

void Orient(const IMGDESC& dst, const IMGDESC& src, int32_t orientation)
{
    // Orientation 4 only reverses the rows, so whole rows can be moved instead of pixels.
    if (orientation == 4) {
        FlipRows(dst, src);
        return;
    }
    // The walk stays where both regions reach, so every source pixel read
    // lies inside the source region.
    const bool turned = orientation >= 5;
    // From 5 up a destination row runs along a source column, so the source's width limits the
    // rows and its height the columns.
    const int32_t rows = std::min(ImgRoiHeight(dst), turned ? ImgRoiWidth(src) : ImgRoiHeight(src));
    const int32_t cols = std::min(ImgRoiWidth(dst), turned ? ImgRoiHeight(src) : ImgRoiWidth(src));
    const int32_t bpp = ImgBytesPerPixel(dst.bitCount);
    for (int32_t i = 0; i < rows; ++i) {
        uint8_t* d = ImgRow(dst, dst.roi.top + i) + intptr_t(dst.roi.left) * bpp;
        for (int32_t j = 0; j < cols; ++j, d += bpp) {
            const auto [row, col] = OrientedSource(orientation, src.roi, i, j);
            std::memcpy(d, ImgRow(src, row) + intptr_t(col) * bpp, size_t(bpp));
        }
    }
}

}  // namespace

IMGRESULT ImgApplyOrientation(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void*, intptr_t)
{
    IMGFORMATPARAM local;
    const IMGFORMATPARAM* p = nullptr;
    if (IMGRESULT r = Prepare(dst, src, param, ImgSource::Required, local, &p); r != IMG_OK)
        return r;
    const int32_t o = p->orientation;
    // The whole images are compared here, not the regions. For 5 to 8 the sides trade places: a
    // source 4000 wide and 3000 high needs a destination 3000 wide and 4000 high.
    if (o >= 1 && o <= 4) {
        if (src->width != dst->width)
            return IMG_ERR_WIDTH;
        if (src->height != dst->height)
            return IMG_ERR_HEIGHT;
    } else if (o >= 5 && o <= 8) {
        if (src->height != dst->width)
            return IMG_ERR_WIDTH;
        if (src->width != dst->height)
            return IMG_ERR_HEIGHT;
    }
    if (src->bitCount != dst->bitCount || ImgBytesPerPixel(dst->bitCount) == 0)
        return IMG_ERR_FORMAT;
    // Orientation 1 passes the size checks above and is still refused here, so callers have to
    // handle an upright picture themselves.
    if (o < 2 || o > 8)
        return IMG_ERR_FORMAT;
    Orient(*dst, *src, o);
    return IMG_OK;
}

namespace {

// ImgShiftToDataBits, and with swapRB ImgShiftToDataBitsSwapRB.
IMGRESULT ShiftToDataBits(const IMGDESC* dst, const IMGDESC* src, const IMGPARAM* param, bool swapRB)
{
    IMGFORMATPARAM local;
    const IMGFORMATPARAM* p = nullptr;
    if (IMGRESULT r = Prepare(dst, src, param, ImgSource::Optional, local, &p); r != IMG_OK)
        return r;
    if (src && src->bitCount != dst->bitCount)
        return IMG_ERR_FORMAT;
    // Without src the destination is its own source; the row routines used below allow that.
    const IMGDESC& from = src ? *src : *dst;
    switch (dst->bitCount) {
    case 8:
        // An 8-bit pixel has no colours to exchange and is refused, whereas a 16-bit one is
        // accepted and merely shifted.
        if (swapRB)
            return IMG_ERR_MODE;
        [[fallthrough]];
    case 24:
    case 32:
        // Eight-bit samples need no shift, so dataBits is not looked at. Without both swapRB and
        // src there is nothing to do, and the call still succeeds.
        if (swapRB)
            SwapBytes(*dst, from, false);
        else if (src)
            CopyBlock(*dst, *src);
        return IMG_OK;
    case 16:
    case 48:
    case 64:
        if (!ImgIsShiftedDataBits(p->dataBits))
            return IMG_ERR_MODE;
        // For 12 data bits the shift is 4, which takes 0xFFFF to 0x0FFF.
        ShiftSamples(*dst, from, false, 16 - p->dataBits, 0, swapRB);
        return IMG_OK;
    default:
        return IMG_ERR_FORMAT;
    }
}

// ImgShiftFromDataBits, and with swapFlip ImgShiftFromDataBitsSwapRBFlip.
IMGRESULT ShiftFromDataBits(const IMGDESC* dst, const IMGDESC* src, const IMGPARAM* param, bool swapFlip)
{
    IMGFORMATPARAM local;
    const IMGFORMATPARAM* p = nullptr;
    if (IMGRESULT r = Prepare(dst, src, param, ImgSource::Required, local, &p); r != IMG_OK)
        return r;
    if (src->bitCount != dst->bitCount)
        return IMG_ERR_FORMAT;
    const int32_t n = p->dataBits;
    switch (dst->bitCount) {
    case 8:
    case 24:
    case 32:
        // With swapFlip, 8-bit rows are only reversed, while colour rows are reversed and
        // exchanged in the same pass.
        if (!swapFlip)
            CopyBlock(*dst, *src);
        else if (dst->bitCount == 8)
            FlipRows(*dst, *src);
        else
            SwapBytes(*dst, *src, true);
        return IMG_OK;
    case 16:
    case 48:
    case 64: {
        if (n != 16 && !ImgIsShiftedDataBits(n))
            return IMG_ERR_MODE;
        // Full-range samples that need neither exchange nor flip are copied as a whole block,
        // without regard to the regions.
        if (n == 16 && !swapFlip) {
            CopyBlock(*dst, *src);
            return IMG_OK;
        }
        // Single samples honour the alignment flag; colour samples are always
        // right-aligned N-bit data.
        const bool shift = n != 16 && (dst->bitCount != 16 || p->rightAligned);
        // A shift of 0 still has to pass through here for the exchange and the flip. For 14 data
        // bits the shift is 2, so 0x3FFF becomes 0xFFFC.
        ShiftSamples(*dst, *src, swapFlip, 0, shift ? 16 - n : 0, swapFlip);
        return IMG_OK;
    }
    default:
        return IMG_ERR_FORMAT;
    }
}

}  // namespace

IMGRESULT ImgShiftToDataBits(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void*, intptr_t)
{
    return ShiftToDataBits(dst, src, param, false);
}

IMGRESULT ImgShiftToDataBitsSwapRB(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void*, intptr_t)
{
    return ShiftToDataBits(dst, src, param, true);
}

IMGRESULT ImgReduceDepth(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void*, intptr_t)
{
    IMGFORMATPARAM local;
    const IMGFORMATPARAM* p = nullptr;
    if (IMGRESULT r = Prepare(dst, src, param, ImgSource::Required, local, &p); r != IMG_OK)
        return r;
    const int32_t n = p->dataBits;
    switch (src->bitCount) {
    case 8:
    case 24:
        if (dst->bitCount != src->bitCount)
            return IMG_ERR_FORMAT;
        CopyBlock(*dst, *src);
        return IMG_OK;
    case 16: {
        if (dst->bitCount != 8 || !ImgIsShiftedDataBits(n))
            return IMG_ERR_FORMAT;
        // Both ways keep the top eight data bits: right-aligned 10-bit data is shifted by 2, so
        // 0x03FF gives 0xFF, and left-aligned data gives its high byte.
        const int shift = p->rightAligned ? n - 8 : 8;
        ForEachRow(*dst, *src, false, [&](uint8_t* d, const uint8_t* s, int32_t w) { ReduceRow<1, 1>(d, s, w, shift); });
        return IMG_OK;
    }
    case 32:
        if (dst->bitCount != 24)
            return IMG_ERR_FORMAT;
        ForEachRow(*dst, *src, false, DropFourthByte);
        return IMG_OK;
    case 48:
    case 64: {
        if (dst->bitCount != 24 || !ImgIsShiftedDataBits(n))
            return IMG_ERR_FORMAT;
        // Colour samples are taken as right-aligned whatever the block's flag says.
        const int shift = n - 8;
        if (src->bitCount == 48)
            ForEachRow(*dst, *src, false, [&](uint8_t* d, const uint8_t* s, int32_t w) { ReduceRow<3, 3>(d, s, w, shift); });
        else
            ForEachRow(*dst, *src, false, [&](uint8_t* d, const uint8_t* s, int32_t w) { ReduceRow<4, 3>(d, s, w, shift); });
        return IMG_OK;
    }
    default:
        return IMG_ERR_FORMAT;
    }
}

IMGRESULT ImgShiftFromDataBits(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void*, intptr_t)
{
    return ShiftFromDataBits(dst, src, param, false);
}

IMGRESULT ImgShiftFromDataBitsSwapRBFlip(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void*,
                                         intptr_t)
{
    return ShiftFromDataBits(dst, src, param, true);
}
