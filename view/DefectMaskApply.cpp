// The per-frame corrections of the mask sets: the flat field between the dark
// and bright references and the fill of hot and dead pixels.
#include "camera/CameraKind.h"
#include "imaging/CpuInfo.h"
#include "imaging/kernels/FlatFieldKernels.h"
#include "view/DefectMask.h"

#include <algorithm>

namespace {

constexpr KindSet kFlatFieldMarginKinds = "3, 4, 6, 10, 14, 16, 24";
constexpr int32_t kFlatFieldMargin = 2;

// The flat field of one span of an 8-bit row. The quotient is taken in
// floating point: the numerator is below 2^16 and the divisor below 2^8 in
// magnitude, so the rounded quotient never crosses an integer and truncating
// it gives the integer quotient exactly (16-bit rows take double precision,
// FlatFieldSpan16For, for numerators below 2^33). References are read
// forwards (step 1) or backwards (step -1).
void FlatFieldSpan8(uint8_t* pixels, const uint8_t* dark, const uint8_t* bright, int32_t count, int32_t step)
{
    constexpr float scale = 256.0f, top = scale - 1.0f;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t p = pixels[i];
        const int32_t d = dark[i * step];
        const int32_t b = bright[i * step];
        const int32_t range = b - d;
        const float divisor = float(range == 0 ? 1 : range);
        float q = float(p - d) * scale / divisor;
        q = q < 0.0f ? 0.0f : (q > top ? top : q);
        pixels[i] = range == 0 ? pixels[i] : uint8_t(int32_t(q));
    }
}

// Runs span(pixels, dark, bright, count, step) over the rows of the frame.
template <class T, class Span>
void FlatFieldFrame(CDibImage& frame, const CDibImage& dark, const CDibImage& bright, const FLATFIELDPARAM& param,
                    const Span& span)
{
    const int32_t refWidth = dark.m_Width;
    const int32_t refHeight = dark.m_Height;
    // Columns whose reference column lies inside the references; mirrored or
    // not, that is 0 <= x + offsetX < refWidth.
    const int64_t first = std::max<int64_t>(param.margin, -int64_t(param.offsetX));
    const int64_t last = std::min<int64_t>(int64_t(frame.m_Width) - param.margin, int64_t(refWidth) - param.offsetX);
    if (first >= last)
        return;
    const int32_t count = int32_t(last - first);
    for (int32_t y = param.margin; y < frame.m_Height - param.margin; ++y) {
        const int64_t sensorRow = int64_t(y) + param.offsetY;
        if (sensorRow < 0 || sensorRow >= refHeight)
            continue;
        const int32_t refRow = int32_t(param.mirrorV ? refHeight - 1 - sensorRow : sensorRow);
        const int64_t sensorColumn = first + param.offsetX;
        T* pixels = reinterpret_cast<T*>(frame.Row(y)) + first;
        const T* darkRow = reinterpret_cast<const T*>(dark.Row(refRow));
        const T* brightRow = reinterpret_cast<const T*>(bright.Row(refRow));
        if (param.mirrorH) {
            const int64_t column = refWidth - 1 - sensorColumn;
            span(pixels, darkRow + column, brightRow + column, count, -1);
        } else {
            span(pixels, darkRow + sensorColumn, brightRow + sensorColumn, count, 1);
        }
    }
}

bool SameLayout(const CDibImage& a, const CDibImage& b)
{
    return !a.IsEmpty() && !b.IsEmpty() && a.m_Width == b.m_Width && a.m_Height == b.m_Height
           && a.m_BitCount == b.m_BitCount;
}

// Flags the interior of DefectMap where either map is set, both read at the
// frame's row length and position.
template <class T>
void FlagDefects(const CDibImage& frame, DEFECTMASK& set, int32_t border, T flag)
{
    CDibImage& flags = set.DefectMap;
    std::fill(flags.m_pBits, flags.m_pBits + flags.ImageSize(), uint8_t(0));
    for (int32_t y = border; y < frame.m_Height - border; ++y) {
        const size_t offset = size_t(y) * size_t(frame.m_Stride);
        const T* hot = reinterpret_cast<const T*>(set.HotMap.m_pBits + offset);
        const T* dead = reinterpret_cast<const T*>(set.DeadMap.m_pBits + offset);
        T* out = reinterpret_cast<T*>(flags.Row(y));
        for (int32_t x = border; x < frame.m_Width - border; ++x)
            out[x] = (hot[x] | dead[x]) != 0 ? flag : T(0);
    }
}

template <class T>
int32_t FillDefectPixels(CDibImage& frame, DEFECTMASK& set, int32_t border, T flag)
{
    if (frame.IsEmpty() || frame.m_BitCount != sizeof(T) * 8)
        return 0;
    const size_t bytes = frame.ImageSize();
    if (set.HotMap.IsEmpty() || set.DeadMap.IsEmpty() || set.HotMap.ImageSize() < bytes
        || set.DeadMap.ImageSize() < bytes)
        return 0;
    CDibImage& flags = set.DefectMap;
    if (!SameLayout(flags, frame) && !flags.CreateMemory(frame.m_Width, frame.m_Height, frame.m_BitCount))
        return 0;
    FlagDefects<T>(frame, set, border, flag);
    return FillFlaggedPixels(frame, flags, set.FillWork) ? 1 : 0;
}

// The work entry of a flagged pixel: the sum of the values found so far in
// the low 24 bits, their number above.
constexpr uint32_t kCountShift = 24;
constexpr uint32_t kSumMask = (1u << kCountShift) - 1;
constexpr int32_t kNone = -1;

// First pass, rows in memory order: the nearest unflagged pixel to the left,
// to the right and in the rows before (kept per column in `before`).
template <class T>
void GatherLeftRightBefore(const CDibImage& frame, const CDibImage& flags, std::vector<uint32_t>& work,
                           std::vector<int32_t>& before, std::vector<int32_t>& right)
{
    const int32_t w = frame.m_Width;
    for (int32_t y = 0; y < frame.m_Height; ++y) {
        const T* px = reinterpret_cast<const T*>(frame.Row(y));
        const T* fl = reinterpret_cast<const T*>(flags.Row(y));
        uint32_t* acc = work.data() + size_t(y) * size_t(w);
        int32_t next = kNone;
        for (int32_t x = w - 1; x >= 0; --x) {
            right[x] = next;
            if (!fl[x])
                next = px[x];
        }
        int32_t previous = kNone;
        for (int32_t x = 0; x < w; ++x) {
            if (!fl[x]) {
                previous = px[x];
                before[x] = px[x];
                continue;
            }
            uint32_t sum = 0, found = 0;
            for (const int32_t v : {previous, right[x], before[x]}) {
                if (v != kNone) {
                    sum += uint32_t(v);
                    ++found;
                }
            }
            acc[x] = sum | (found << kCountShift);
        }
    }
}

// Second pass, rows in reverse: adds the nearest unflagged pixel in the rows
// after and writes each flagged pixel that found a neighbour.
template <class T>
void ResolveAfter(CDibImage& frame, const CDibImage& flags, const std::vector<uint32_t>& work,
                  std::vector<int32_t>& after)
{
    const int32_t w = frame.m_Width;
    for (int32_t y = frame.m_Height - 1; y >= 0; --y) {
        T* px = reinterpret_cast<T*>(frame.Row(y));
        const T* fl = reinterpret_cast<const T*>(flags.Row(y));
        const uint32_t* acc = work.data() + size_t(y) * size_t(w);
        for (int32_t x = 0; x < w; ++x) {
            if (!fl[x]) {
                after[x] = px[x];
                continue;
            }
            uint32_t sum = acc[x] & kSumMask;
            uint32_t found = acc[x] >> kCountShift;
            if (after[x] != kNone) {
                sum += uint32_t(after[x]);
                ++found;
            }
            if (found)
                px[x] = T(sum / found);
        }
    }
}

template <class T>
void FillFlagged(CDibImage& frame, const CDibImage& flags, std::vector<uint32_t>& work)
{
    const size_t w = size_t(frame.m_Width);
    if (work.size() < w * size_t(frame.m_Height))
        work.resize(w * size_t(frame.m_Height));
    std::vector<int32_t> column(w, kNone);
    std::vector<int32_t> right(w, kNone);
    GatherLeftRightBefore<T>(frame, flags, work, column, right);
    std::fill(column.begin(), column.end(), kNone);
    ResolveAfter<T>(frame, flags, work, column);
}

}  // namespace

FLATFIELDPARAM MakeFlatFieldParam(int32_t kind, int32_t frameWidth, int32_t frameHeight, int32_t sensorDepth,
                                  int32_t offsetX, int32_t offsetY, int32_t mirrorV, int32_t mirrorH)
{
    FLATFIELDPARAM param = {};
    param.margin = kFlatFieldMarginKinds.Has(kind) ? kFlatFieldMargin : 0;
    if (CamKind::SupportsRoi(kind)) {
        const KINDSIZE sensor = CamKind::GetSensorSize(kind);
        if (frameWidth != sensor.width || frameHeight != sensor.height)
            param.margin = 0;
    }
    param.offsetX = offsetX;
    param.offsetY = offsetY;
    param.mirrorV = mirrorV ? 1 : 0;
    param.mirrorH = mirrorH ? 1 : 0;
    param.dataBits = std::clamp(sensorDepth, 1, 16);
    if (CamKind::IsJ5Kind(kind) && sensorDepth >= 12 && sensorDepth <= 14)
        param.shift = 16 - sensorDepth;
    return param;
}

int32_t ApplyFlatField(CDibImage& frame, const DEFECTMASK* sets, const FLATFIELDPARAM& param)
{
    if (frame.IsEmpty() || (frame.m_BitCount != 8 && frame.m_BitCount != 16))
        return 0;
    const DEFECTMASK& set = sets[frame.m_BitCount == 8 ? 0 : 1];
    const CDibImage& dark = set.DarkFrame;
    const CDibImage& bright = set.BrightFrame;
    if (!SameLayout(dark, bright) || dark.m_BitCount != frame.m_BitCount)
        return 0;
    if (frame.m_BitCount == 8) {
        FlatFieldFrame<uint8_t>(frame, dark, bright, param, FlatFieldSpan8);
    } else {
        const int32_t shift = std::clamp(param.shift, 0, 15);
        const double scale = double(int64_t(1) << std::clamp(param.dataBits, 1, 16));
        const int32_t features = NativeCpuFeatures();
        FlatFieldFrame<uint16_t>(frame, dark, bright, param,
                                 [&](uint16_t* pixels, const uint16_t* d, const uint16_t* b, int32_t count,
                                     int32_t step) {
                                     FlatFieldSpan16For(features, pixels, d, b, count, step, shift, scale);
                                 });
    }
    return 1;
}

int32_t FillDefectPixels8(CDibImage& frame, DEFECTMASK& set)
{
    return FillDefectPixels<uint8_t>(frame, set, 1, uint8_t(0xFF));
}

int32_t FillDefectPixels16(CDibImage& frame, DEFECTMASK& set)
{
    return FillDefectPixels<uint16_t>(frame, set, 4, uint16_t(0xFFFF));
}

bool FillFlaggedPixels(CDibImage& frame, const CDibImage& flags, std::vector<uint32_t>& work)
{
    if (!SameLayout(frame, flags) || (frame.m_BitCount != 8 && frame.m_BitCount != 16))
        return false;
    if (frame.m_BitCount == 8)
        FillFlagged<uint8_t>(frame, flags, work);
    else
        FillFlagged<uint16_t>(frame, flags, work);
    return true;
}
