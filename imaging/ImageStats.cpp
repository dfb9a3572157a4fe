/*
 * Gathers level sums, histograms and 3 x 3 gradient magnitudes from an image's ROI. The public
 * operations get their block from BeginStatCall, which runs the shared checks first, then choose a
 * path by bit count and leave the counting and gradient work largely to the kernels. Window sums,
 * sample counts and histogram entries build up over successive calls, so the block or table has to
 * be reset before an unrelated image; the edge sum and count are replaced instead. When defaults
 * are asked for, the results go into a block local to the call and end with it.
 */
#include "imaging/ImageStats.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "imaging/CpuInfo.h"
#include "imaging/RoiRows.h"
#include "imaging/kernels/BinarizeKernels.h"
#include "imaging/kernels/StatsKernels.h"

namespace {

constexpr int32_t kSobelX[9] = {-1, 0, 1, -2, 0, 2, -1, 0, 1};
constexpr int32_t kSobelY[9] = {-1, -2, -1, 0, 0, 0, 1, 2, 1};

// The block holds the statistics fields itself and again as its second set.
template <class Set>
void ResetStatSet(Set& s)
{
    s.levelSum = 0;
    s.sampleCount = 0;
    s.meanInt = 0;
    s.mean = 0;
    for (int c = 0; c < 3; ++c) {
        s.channelSums[c] = 0;
        s.channelMeansInt[c] = 0;
        s.channelMeans[c] = 0;
    }
    s.windowLow = 0;
    s.windowHigh = 255;
}

// Steps 1 to 5 of the checks, then the block to work on: the caller's
// (results go back into it) or a default one made in `local`.
IMGRESULT BeginStatCall(const IMGDESC* dst, const IMGDESC* src, IMGPARAM* param, ImgSource source,
                        IMGSTATPARAM& local, IMGSTATPARAM** block)
{
    bool useDefaults = false;
    if (IMGRESULT r = ImgCheckCall({dst, src, param, source, IMGPARAM_STATS, IMGPARAM_STATS_SIZE}, &useDefaults);
        r != IMG_OK)
        return r;
    if (useDefaults) {
        // InitImgStatParam leaves reserved2, edgeSum and edgeCount as they were, so the local
        // block is zeroed first to avoid carrying indeterminate values.
        std::memset(&local, 0, sizeof(local));
        *block = InitImgStatParam(&local);
    } else {
        *block = reinterpret_cast<IMGSTATPARAM*>(param);
    }
    return IMG_OK;
}

// Wrapping addition of counts, which cannot overflow into undefined values.
int32_t AddCount(int32_t a, uint64_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

// Adds an integer total of samples to a double sum. While the sum holds an
// integer small enough, one addition gives exactly what adding every sample
// in turn gives; otherwise the samples are added in turn.
template <class EachSample>
void AddToSum(double& sum, uint64_t total, EachSample each)
{
    // With both parts below 2^52 the result stays below 2^53, where a double holds every integer,
    // so no step of the one-by-one addition could have rounded. A sum such as 0.5, or a NaN, fails
    // the floor test and takes the slow path.
    constexpr double kExact = 4503599627370496.0;  // 2^52
    if (std::floor(sum) == sum && std::fabs(sum) < kExact && double(total) < kExact)
        sum += double(total);
    else
        each([&](uint32_t v) { sum += v; });
}

// The value ImgWindowMean reads from a 16-bit word.
struct WordView {
    bool reduce8;  // windowHigh 255: the 8-bit view
    bool right;
    int32_t bits;
    uint32_t operator()(uint32_t s) const
    {
        // The 8-bit view of a 10-bit sample drops its two lowest bits: right-aligned 1023 gives
        // 255, and left-aligned 0xFFC0 gives 255 as well.
        if (reduce8)
            return right ? (s >> 2) & 0xFF : s >> 8;
        if (bits == 16)
            return s;
        // For 10 bits, right-aligned words are masked with 0x3FF, discarding anything above the
        // data bits, while left-aligned words move down by 6, so 0xFFC0 becomes 1023.
        return right ? s & ((1u << bits) - 1) : s >> (16 - bits);
    }
};

WordView MakeWordView(const IMGSTATPARAM& p)
{
    // A depth other than 10, 12, 13, 14 or 16 is read as 10 here rather than refused; ImgHistogram
    // instead uses dataBits as given, within 1 to 16.
    const int32_t bits = p.dataBits == 12 || p.dataBits == 13 || p.dataBits == 14 || p.dataBits == 16 ? p.dataBits : 10;
    return {p.windowHigh == 255, p.rightAligned != 0, bits};
}

// Calls f(v) for every window sample of an 8- or 16-bit ROI, in scan order.
template <class F>
void ForEachWindowSample(const IMGDESC& d, const IMGSTATPARAM& p, F f)
{
    const IMGEXTENT e = ImgRoiExtent(d);
    const WordView view = MakeWordView(p);
    for (int32_t y = 0; y < e.height; ++y) {
        const uint8_t* row = ImgRoiRow(d, y);
        for (int32_t x = 0; x < e.width; ++x) {
            const uint32_t v = d.bitCount == 8 ? row[x] : view(reinterpret_cast<const uint16_t*>(row)[x]);
            // Both sides are compared as 64-bit signed values. Compared as unsigned, a windowLow
            // of -1 would turn into 4294967295 and shut out all samples.
            if (int64_t(v) >= p.windowLow && int64_t(v) <= p.windowHigh)
                f(v);
        }
    }
}

void LevelWindowSums(const IMGDESC& d, IMGSTATPARAM& p)
{
    const IMGEXTENT e = ImgRoiExtent(d);
    uint64_t total = 0, count = 0;
    if (d.bitCount == 8) {
        uint32_t counts[256] = {};
        ByteHistogram(ImgRoiRow(d, 0), d.stride, e.height, size_t(e.width), 1, counts);
        // Limiting the window to 0..255 keeps v a valid index: a window of -5 to 300 runs over 0
        // to 255, and one starting at 300 runs over nothing.
        for (int64_t v = std::max<int64_t>(p.windowLow, 0); v <= std::min<int64_t>(p.windowHigh, 255); ++v) {
            total += uint64_t(v) * counts[v];
            count += counts[v];
        }
    } else {
        ForEachWindowSample(d, p, [&](uint32_t v) {
            total += v;
            ++count;
        });
    }
    // The total comes from the first pass; the lambda rescans the ROI only if AddToSum finds that
    // one addition might round differently.
    AddToSum(p.levelSum, total, [&](auto add) { ForEachWindowSample(d, p, add); });
    p.sampleCount = AddCount(p.sampleCount, count);
}

// The level window is not applied to 24-bit images. A histogram per channel, starting at byte c
// and stepping 3 bytes, gives that channel's total.
void ColourSums(const IMGDESC& d, IMGSTATPARAM& p)
{
    const IMGEXTENT e = ImgRoiExtent(d);
    for (int c = 0; c < 3; ++c) {
        uint32_t counts[256] = {};
        ByteHistogram(ImgRoiRow(d, 0) + c, d.stride, e.height, size_t(e.width), 3, counts);
        uint64_t total = 0;
        for (uint64_t v = 0; v < 256; ++v)
            total += v * counts[v];
        AddToSum(p.channelSums[c], total, [&](auto add) {
            for (int32_t y = 0; y < e.height; ++y)
                for (int32_t x = 0; x < e.width; ++x)
                    add(ImgRoiRow(d, y)[3 * x + c]);
        });
    }
    // Pixels are counted once, not once per channel, because this count divides each of the three
    // channel sums.
    p.sampleCount = AddCount(p.sampleCount, uint64_t(e.width) * uint64_t(e.height));
}

// The clamp comes before the cast because converting a double outside the int32_t range is
// undefined. Truncation goes towards zero, so 99.9 gives 99.
int32_t TruncateMean(double mean) { return int32_t(std::clamp(std::trunc(mean), -2147483648.0, 2147483647.0)); }

void AddCounts(int32_t* table, const uint32_t* counts, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        table[i] = AddCount(table[i], counts[i]);
}

// Relies on ImgHistogram having limited dataBits to 1..16, which keeps both shifts valid. With 10
// bits the table has 1024 entries: left-aligned 0xFFC0 shifts down by 6 to entry 1023, while a
// right-aligned word of 1024 is skipped instead of written past the end.
void WordHistogram(const IMGDESC& d, const IMGSTATPARAM& p)
{
    const IMGEXTENT e = ImgRoiExtent(d);
    const uint32_t entries = 1u << p.dataBits;
    const int32_t shift = p.rightAligned ? 0 : 16 - p.dataBits;
    int32_t* table = p.histogram;
    for (int32_t y = 0; y < e.height; ++y) {
        const uint16_t* row = reinterpret_cast<const uint16_t*>(ImgRoiRow(d, y));
        for (int32_t x = 0; x < e.width; ++x) {
            const uint32_t v = uint32_t(row[x]) >> shift;
            if (v < entries)
                table[v] = AddCount(table[v], 1);
        }
    }
}

EDGEKERNEL MakeEdgeKernel(const IMGSTATPARAM& p)
{
    EDGEKERNEL k;
    int64_t spanX = 0, spanY = 0;
    for (int i = 0; i < 9; ++i) {
        k.kx[i] = p.kernelX[i];
        k.ky[i] = p.kernelY[i];
        // Widening before taking the absolute value matters for the lowest int32_t, whose
        // magnitude does not fit in 32 bits.
        spanX += std::llabs(int64_t(p.kernelX[i]));
        spanY += std::llabs(int64_t(p.kernelY[i]));
    }
    k.bandLow = p.bandLow;
    k.bandHigh = p.bandHigh;
    // A kernel is small when its weighted sum of 8-bit samples must fit a signed 16-bit value. The
    // absolute weights may total 128 at most (128 * 255 = 32640); the Sobel kernels total 8 and
    // reach 2040. ImgEdgeStrengthFor picks the row function by this flag.
    k.small = spanX * 255 <= 32767 && spanY * 255 <= 32767;
    return k;
}

// Evaluates the interior of `eval` (height by width from its ROI corner) and
// writes the magnitudes into `out` when given (8- or 24-bit).
EDGESUM EvaluateEdges(const IMGDESC& eval, const IMGDESC* out, IMGEXTENT e, const EDGEKERNEL& k, EdgeRowFn row)
{
    EDGESUM acc{0.0f, 0};
    // Without a full 3 x 3 neighbourhood there is no interior, so sum and count stay 0. This also
    // keeps e.width - 2 below from going negative and becoming a huge size_t.
    if (e.width < 3 || e.height < 3)
        return acc;
    const int32_t outBytes = out ? ImgBytesPerPixel(out->bitCount) : 0;
    // Only 24-bit output needs the buffer: the row function produces one grey byte per pixel,
    // which is expanded afterwards. An 8-bit output row is written directly.
    std::vector<uint8_t> buffer(outBytes == 3 ? size_t(e.width) : 0);
    for (int32_t y = 1; y + 1 < e.height; ++y) {
        uint8_t* target = nullptr;
        if (outBytes == 1)
            target = ImgRoiRow(*out, y);
        else if (outBytes == 3)
            target = buffer.data();
        // The same acc is passed for successive rows, so sum and count run on over the whole
        // interior.
        row(ImgRoiRow(eval, y - 1), ImgRoiRow(eval, y), ImgRoiRow(eval, y + 1), e.width, k, target, acc);
        // Skips one buffer byte and one 3-byte output pixel, so the first and last pixels of the
        // row are left alone: at width 5, pixels 1 to 3 are written.
        if (outBytes == 3)
            ExpandGreyRow(buffer.data() + 1, size_t(e.width - 2), 3, ImgRoiRow(*out, y) + 3);
    }
    return acc;
}

}  // namespace

IMGSTATPARAM* InitImgStatParam(IMGSTATPARAM* block)
{
    block->size = IMGPARAM_STATS_SIZE;
    block->type = IMGPARAM_STATS;
    block->reserved1 = 0;
    block->dataBits = IMGDATABITS_DEFAULT;
    block->rightAligned = 1;
    std::memcpy(block->kernelX, kSobelX, sizeof(kSobelX));
    std::memcpy(block->kernelY, kSobelY, sizeof(kSobelY));
    block->bandLow = 50.0f;
    block->bandHigh = 256.0f;
    block->edgeMeanInt = 0;
    block->edgeMean = 0.0f;
    ResetStatSet(*block);
    ResetStatSet(block->secondSet);
    // The caller's table has to be set after this call; while it is null, ImgHistogram returns
    // IMG_ERR_NULL.
    block->histogram = nullptr;
    return block;
}

IMGRESULT ImgWindowMean(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void*, intptr_t)
{
    IMGSTATPARAM local;
    IMGSTATPARAM* block = nullptr;
    if (IMGRESULT r = BeginStatCall(dst, src, param, ImgSource::None, local, &block); r != IMG_OK)
        return r;
    IMGSTATPARAM& p = *block;
    if (dst->bitCount == 24)
        ColourSums(*dst, p);
    else if (dst->bitCount == 8 || dst->bitCount == 16)
        LevelWindowSums(*dst, p);
    else
        return IMG_ERR_FORMAT;
    // Guards the divisions below. The count includes earlier calls on the same block, so an image
    // with no sample in the window still succeeds if samples were counted before.
    if (p.sampleCount == 0)
        return IMG_ERR_MODE;
    // Means come from the running totals: 300 over 2 samples followed by 100 over 2 more gives 400
    // / 4 = 100. Grey and colour sums share sampleCount, so one block should not gather both kinds
    // without a reset.
    if (dst->bitCount == 24) {
        for (int c = 0; c < 3; ++c) {
            p.channelMeans[c] = p.channelSums[c] / p.sampleCount;
            p.channelMeansInt[c] = TruncateMean(p.channelMeans[c]);
        }
    } else {
        p.mean = p.levelSum / p.sampleCount;
        p.meanInt = TruncateMean(p.mean);
    }
    return IMG_OK;
}

IMGRESULT ImgHistogram(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void*, intptr_t)
{
    IMGSTATPARAM local;
    IMGSTATPARAM* block = nullptr;
    if (IMGRESULT r = BeginStatCall(dst, src, param, ImgSource::None, local, &block); r != IMG_OK)
        return r;
    const IMGSTATPARAM& p = *block;
    const int32_t bits = dst->bitCount;
    if (bits != 8 && bits != 16 && bits != 24)
        return IMG_ERR_FORMAT;
    // Also the outcome for a block asking for defaults, since the default block has no table.
    if (!p.histogram)
        return IMG_ERR_NULL;
    if (bits == 16 && (p.dataBits < 1 || p.dataBits > 16))
        return IMG_ERR_MODE;
    const IMGEXTENT e = ImgRoiExtent(*dst);
    if (bits == 16) {
        WordHistogram(*dst, p);
    } else {
        const int32_t channels = bits / 8;
        for (int32_t c = 0; c < channels; ++c) {
            uint32_t counts[256] = {};
            ByteHistogram(ImgRoiRow(*dst, 0) + c, dst->stride, e.height, size_t(e.width), channels, counts);
            // Channels occupy consecutive runs of 256 entries, so a red value of 10 (c = 2) is
            // counted in entry 522.
            AddCounts(p.histogram + 256 * c, counts, 256);
        }
    }
    return IMG_OK;
}

IMGRESULT ImgEdgeStrength(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void*, intptr_t)
{
    return ImgEdgeStrengthFor(NativeCpuFeatures(), dst, src, param);
}

IMGRESULT ImgEdgeStrengthFor(int32_t cpuFeatures, const IMGDESC* dst, const IMGDESC* src, IMGPARAM* param)
{
    IMGSTATPARAM local;
    IMGSTATPARAM* block = nullptr;
    if (IMGRESULT r = BeginStatCall(dst, src, param, ImgSource::Optional, local, &block); r != IMG_OK)
        return r;
    IMGSTATPARAM& p = *block;
    EDGESUM acc;
    const EDGEKERNEL k = MakeEdgeKernel(p);
    // The vector row takes the small kernels only.
    const EdgeRowFn row = k.small && (cpuFeatures & CPU_AVX2) ? EdgeRowAvx2 : EdgeRowPlain;
    // Without a source, dst is only measured and no magnitudes are written. With one, src is
    // measured over the extent common to both images and dst receives the magnitudes.
    if (!src && dst->bitCount == 8)
        acc = EvaluateEdges(*dst, nullptr, ImgRoiExtent(*dst), k, row);
    else if (src && src->bitCount == 8 && (dst->bitCount == 8 || dst->bitCount == 24))
        acc = EvaluateEdges(*src, dst, ImgCommonExtent(*dst, *src), k, row);
    else
        return IMG_ERR_FORMAT;
    p.edgeSum = acc.sum;
    p.edgeCount = acc.count;
    // With nothing inside the band the division is skipped, and edgeMean and edgeMeanInt keep
    // their previous values, so edgeCount tells whether they belong to this call.
    if (acc.count > 0) {
        p.edgeMean = acc.sum / float(acc.count);
        p.edgeMeanInt = TruncateMean(p.edgeMean);
    }
    return IMG_OK;
}
