#include "imaging/SensorDecode.h"

#include <algorithm>
#include <cstring>

#include "imaging/CpuInfo.h"
#include "imaging/kernels/YuvKernels.h"

namespace {

constexpr int64_t kStrideStep = 0;  // mode 2: lines one source stride apart

// A field-merge layout: where the two fields' lines lie in the raw buffer, in
// samples from its first sample.
struct FieldLayout {
    int64_t step;     // samples between lines, or kStrideStep
    int64_t offsetA;  // line 0 of field A
    int64_t offsetB;  // line 0 of field B
    int32_t maxPairs;
};

constexpr FieldLayout kFieldLayouts[] = {
    {1600, 0, 1051200, 657},         // mode 1
    {kStrideStep, 0, 2102100, 775},  // mode 2
    {2894, 14675, 3089053, 960},     // mode 3
    {2894, 226052, 3160568, 960},    // mode 4
    {2560, 12800, 2608640, 960},     // mode 5
};

IMGCALL CorrectCall(const IMGDESC* dst, const IMGDESC* src, const IMGPARAM* param, ImgSource source)
{
    return {dst, src, param, source, IMGPARAM_CORRECT, IMGPARAM_CORRECT_SIZE};
}

const IMGCORRPARAM* ResolveCorr(const IMGPARAM* param, bool useDefaults, IMGCORRPARAM& local)
{
    return ImgResolveBlock(param, useDefaults, local, [](IMGCORRPARAM*) {});
}

// ---- row expansion -------------------------------------------------------

// Moves every packed row of the ROI to its place, last row first. A row's
// packed bytes never lie behind its final place, and rows further down never
// overlap the packed rows above them, so one overlapping move per row gives
// the same result as moving pixel by pixel from the end.
void ExpandRows(const IMGDESC& d, int32_t packedWidth, int32_t bytes)
{
    const int64_t rowBytes = int64_t(packedWidth) * bytes;
    const size_t spanBytes = size_t(d.roi.right - d.roi.left) * bytes;
    uint8_t* base = static_cast<uint8_t*>(d.bits);
    for (int32_t r = d.roi.bottom - 1; r >= d.roi.top; --r) {
        const uint8_t* from = base + r * rowBytes + int64_t(d.roi.left) * bytes;
        uint8_t* to = ImgRow(d, r) + int64_t(d.roi.left) * bytes;
        std::memmove(to, from, spanBytes);
    }
}

// ---- field merge -----------------------------------------------------------

// What the merge copies, in bytes of the raw buffer.
struct MergePlan {
    int64_t lineA0;     // byte offset of field A's line k0 (column left included)
    int64_t lineB0;     // the same for field B
    int64_t stepBytes;  // between consecutive lines of a field
    int32_t pairs;      // line pairs copied
    int64_t lineBytes;  // bytes of each copied line
    bool fieldBFirst;   // mode 2: each pair starts with the line of field B
};

// The crop rule, the same for every layout and both sample sizes: the source
// ROI selects a window of the merged picture. Its left and right edges are
// sample columns of every line (right - left samples copied from column
// left); its top and bottom are merged rows, of which each line pair holds
// two, so the pairs top / 2 up to min(bottom / 2, the layout's maximum) are
// copied. With the ROI at the origin this is the plain layout.
MergePlan PlanMerge(const FieldLayout& layout, const IMGDESC& src, bool strideOrder, bool flip)
{
    const int64_t sample = src.bitCount / 8;
    const int32_t firstPair = src.roi.top / 2;
    const int32_t endPair = std::min(src.roi.bottom / 2, layout.maxPairs);
    MergePlan plan{};
    plan.stepBytes = layout.step == kStrideStep ? int64_t(src.stride) : layout.step * sample;
    plan.pairs = std::max(0, endPair - firstPair);
    plan.lineBytes = int64_t(src.roi.right - src.roi.left) * sample;
    plan.fieldBFirst = strideOrder;
    const int64_t column = int64_t(src.roi.left) * sample;
    plan.lineA0 = layout.offsetA * sample + firstPair * plan.stepBytes + column;
    plan.lineB0 = layout.offsetB * sample + firstPair * plan.stepBytes + column;
    // Mode 2 pairs B(k) with A(k + 1) when upright and with A(k) when flipped:
    // the first line of field A is used only in the flipped picture.
    if (strideOrder && !flip)
        plan.lineA0 += plan.stepBytes;
    return plan;
}

// Whether every line of one field lies inside the source buffer.
bool FieldInside(const IMGDESC& src, int64_t first, const MergePlan& plan)
{
    const int64_t rowBytes = int64_t(src.width) * (src.bitCount / 8);
    const int64_t lastRow = int64_t(src.height - 1) * src.stride;
    const int64_t low = std::min<int64_t>(0, lastRow);
    const int64_t high = std::max<int64_t>(0, lastRow) + rowBytes;
    const int64_t last = first + int64_t(plan.pairs - 1) * plan.stepBytes;
    return std::min(first, last) >= low && std::max(first, last) + plan.lineBytes <= high;
}

IMGRESULT CheckMerge(const IMGDESC& dst, const IMGDESC& src, const MergePlan& plan, bool flip)
{
    if (plan.pairs == 0)
        return IMG_OK;
    if (!FieldInside(src, plan.lineA0, plan) || !FieldInside(src, plan.lineB0, plan))
        return IMG_ERR_SIZE;
    const int32_t rowsAvailable = flip ? dst.roi.bottom - dst.roi.top : dst.height;
    if (int64_t(plan.pairs) * 2 > rowsAvailable || plan.lineBytes > int64_t(dst.width) * (dst.bitCount / 8))
        return IMG_ERR_ROI;
    return IMG_OK;
}

void MergeFields(const IMGDESC& dst, const IMGDESC& src, const MergePlan& plan, bool flip)
{
    const uint8_t* raw = static_cast<const uint8_t*>(src.bits);
    const int32_t h = dst.roi.bottom - dst.roi.top;
    int32_t line = 0;
    auto put = [&](int64_t offset) {
        const int32_t row = flip ? h - 1 - line : line;
        std::memcpy(ImgRow(dst, row), raw + offset, size_t(plan.lineBytes));
        ++line;
    };
    for (int32_t k = 0; k < plan.pairs; ++k) {
        const int64_t a = plan.lineA0 + k * plan.stepBytes;
        const int64_t b = plan.lineB0 + k * plan.stepBytes;
        if (plan.fieldBFirst) {
            put(b);
            put(a);
        } else {
            put(a);
            put(b);
        }
    }
}

// ---- YUV 4:2:2 -------------------------------------------------------------

void DecodeYuv(const IMGDESC& dst, const IMGDESC& src, bool flip, int32_t cpuFeatures)
{
    const int32_t rows = std::min(ImgRoiHeight(dst), ImgRoiHeight(src));
    const int32_t cols = std::min(ImgRoiWidth(dst), ImgRoiWidth(src));
    auto row = (cpuFeatures & CPU_AVX2) ? YuvRowAvx2 : YuvRowPlain;
    for (int32_t i = 0; i < rows; ++i) {
        const int32_t from = flip ? src.roi.bottom - 1 - i : src.roi.top + i;
        const uint16_t* s = reinterpret_cast<const uint16_t*>(ImgRow(src, from)) + src.roi.left;
        uint8_t* d = ImgRow(dst, dst.roi.top + i) + int64_t(dst.roi.left) * 3;
        row(s, d, cols);
    }
}

}  // namespace

IMGRESULT ImgExpandRows(IMGDESC* dst, IMGDESC*, IMGPARAM* param, void*, intptr_t)
{
    bool useDefaults = false;
    if (IMGRESULT r = ImgCheckCall(CorrectCall(dst, nullptr, param, ImgSource::None), &useDefaults); r != IMG_OK)
        return r;
    IMGCORRPARAM local;
    const IMGCORRPARAM* block = ResolveCorr(param, useDefaults, local);
    int32_t packedWidth = dst->roi.right;
    if (block->mode == SENSOR_EXPAND_EVEN)
        packedWidth += packedWidth & 1;
    const int32_t bitCount = dst->bitCount;
    if (bitCount != 8 && bitCount != 16 && bitCount != 24)
        return IMG_ERR_FORMAT;
    const int32_t bytes = bitCount / 8;
    // Rows narrower than the packed rows cannot be spread without reading
    // past the buffer.
    if (int64_t(dst->stride) < int64_t(packedWidth) * bytes)
        return IMG_ERR_STRIDE;
    ExpandRows(*dst, packedWidth, bytes);
    return IMG_OK;
}

IMGRESULT ImgSensorDecodeFor(int32_t cpuFeatures, const IMGDESC* dst, const IMGDESC* src, const IMGPARAM* param)
{
    bool useDefaults = false;
    if (IMGRESULT r = ImgCheckCall(CorrectCall(dst, src, param, ImgSource::Required), &useDefaults); r != IMG_OK)
        return r;
    IMGCORRPARAM local;
    const IMGCORRPARAM* block = ResolveCorr(param, useDefaults, local);
    const int32_t mode = block->mode;
    if (mode < SENSOR_MERGE_1600 || mode > SENSOR_YUV422_ALT || mode == SENSOR_EXPAND_EVEN)
        return IMG_ERR_MODE;
    const bool flip = block->flip != 0;
    if (mode == SENSOR_YUV422 || mode == SENSOR_YUV422_ALT) {
        if (dst->bitCount != 24 || src->bitCount != 16)
            return IMG_ERR_FORMAT;
        DecodeYuv(*dst, *src, flip, cpuFeatures);
        return IMG_OK;
    }
    if (dst->bitCount != src->bitCount || (src->bitCount != 8 && src->bitCount != 16))
        return IMG_ERR_FORMAT;
    const MergePlan plan =
        PlanMerge(kFieldLayouts[mode - SENSOR_MERGE_1600], *src, mode == SENSOR_MERGE_STRIDE, flip);
    if (IMGRESULT r = CheckMerge(*dst, *src, plan, flip); r != IMG_OK)
        return r;
    MergeFields(*dst, *src, plan, flip);
    return IMG_OK;
}

IMGRESULT ImgSensorDecode(IMGDESC* dst, IMGDESC* src, IMGPARAM* param, void*, intptr_t)
{
    return ImgSensorDecodeFor(NativeCpuFeatures(), dst, src, param);
}
