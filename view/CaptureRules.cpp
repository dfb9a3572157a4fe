/*
 * Computes frame sizes, ring geometry, display rates, defect marks and histograms from plain
 * arguments. The functions keep no state between calls; whatever lasts, such as the flags image or
 * the last-save time, belongs to the caller and is passed in. A defect list goes from file bytes
 * through ParseDefectList into sensor positions, which ApplyDefectListFilter maps to frame pixels,
 * marks in the flags image and hands to FillFlaggedPixels.
 */
#include "view/CaptureRules.h"

#include "platform/AtomicFile.h"
#include "platform/WideText.h"
#include "view/DefectMask.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

constexpr int64_t kLargeFramePixels = 10000000;
constexpr uint32_t kHeartbeatLimit = 500;
// The shortest time a display rate stays shown after the last frame drawn.
constexpr uint32_t kDrawnRateHold = 2000;
constexpr size_t kPairBytes = 8;

struct CONVERTERROW {
    int32_t width;
    int32_t height;
    int32_t standard;
    int32_t rate;
};
// In the order of the open's format index.
constexpr CONVERTERROW kConverterModes[] = {
    {640, 480, 0, 1}, {640, 470, 0, 1}, {720, 480, 0, 0}, {720, 470, 0, 0},
    {720, 576, 1, 0}, {720, 560, 1, 0}, {768, 576, 1, 1}, {768, 560, 1, 1},
};

int32_t ReadInt32(const char* p)
{
    uint32_t v = 0;
    // Builds the value from the highest byte down, so the result does not depend on the host's
    // byte order. The uint8_t cast stops a negative char from spreading its sign bits.
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | uint8_t(p[i]);
    return int32_t(v);
}

// T must match the depth of flags, as it sets both the column width and the all-ones mark. With a
// 480-row default frame, factor 2, origin 0 and no mirroring, list position (10, 0) is sensor row
// 479 and marks column 5, row 239.
template <class T>
void MarkListed(const std::vector<POINT>& list, const DEFECTLISTGEOMETRY& g, CDibImage& flags)
{
    const int64_t s = std::max(g.Factor, 1);
    for (const POINT& p : list) {
        const int64_t sx = g.MirrorH ? int64_t(g.DefaultWidth) - 1 - p.x : int64_t(p.x);
        const int64_t sy = g.MirrorV ? int64_t(p.y) : int64_t(g.DefaultHeight) - 1 - p.y;
        const int64_t dx = sx - g.OriginX;
        const int64_t dy = sy - g.OriginY;
        // Tested before the division, which truncates toward zero: -1 / 2 is 0 and would mark
        // column 0 for a pixel outside the frame.
        if (dx < 0 || dy < 0)
            continue;
        const int64_t c = dx / s;
        const int64_t r = dy / s;
        if (c >= flags.m_Width || r >= flags.m_Height)
            continue;
        reinterpret_cast<T*>(flags.PictureRow(int32_t(r)))[c] = T(~T(0));
    }
}

}  // namespace

int32_t SubsampleFactor(int32_t subSample)
{
    switch (subSample) {
    case 1:
    case 17:
        return 2;
    case 2:
    case 18:
        return 4;
    case 3:
    case 19:
        return 8;
    default:
        return 1;
    }
}

CAPTURESIZE CaptureFrameSize(int32_t sizeEH, int32_t sizeEV, int32_t subSample, bool doubleWidth)
{
    const int64_t factor = SubsampleFactor(subSample);
    // Doubling comes before the division, which matters when the width does not divide evenly:
    // 1003 doubled and divided by 4 is 501, while dividing first would give 500.
    const int64_t width = int64_t(sizeEH) * (doubleWidth ? 2 : 1);
    return {width / factor, int64_t(sizeEV) / factor};
}

bool CaptureSizeUsable(const CAPTURESIZE& size)
{
    // The sign tests come first because two negative sides would give a positive product.
    return size.Width > 0 && size.Height > 0 && size.Width * size.Height <= kDibMaxPixels;
}

RINGGEOMETRY ChooseRingGeometry(const CAPTURESIZE& size)
{
    // Exactly 10,000,000 pixels, such as 5000 x 2000, still gets 6 workers and 18 slots.
    if (size.Width * size.Height > kLargeFramePixels)
        return {1, 3};
    return {6, 18};
}

CONVERTERMODE ConverterBoxMode(int32_t width, int32_t height)
{
    for (int32_t i = 0; i < int32_t(std::size(kConverterModes)); ++i) {
        const CONVERTERROW& row = kConverterModes[i];
        if (row.width == width && row.height == height)
            return {i, true, row.standard, row.rate};
    }
    // Index 0 is also the index of 640 x 480, so only Listed tells an unknown size from that mode.
    return {0, false, 0, 0};
}

void ClampHistogramSettings(int32_t tableSize, int32_t& histogramMax, int32_t& aiLevel)
{
    // The two limits differ by one: with 256 bins, 300 becomes 256 for the maximum but 255 for the
    // level, which must be a valid bin. Low values are not limited here.
    if (histogramMax >= tableSize)
        histogramMax = tableSize;
    if (aiLevel > tableSize - 1)
        aiLevel = tableSize - 1;
}

bool HeartbeatIsStale(uint32_t now, uint32_t heartbeat)
{
    // Unsigned subtraction survives the clock's wrap: a heartbeat 100 ms before the wrap and a now
    // of 100 are 200 ms apart.
    return uint32_t(now - heartbeat) > kHeartbeatLimit;
}

double ShownDisplayRate(double measured, uint32_t sinceDrawn)
{
    const double frameInterval = measured > 0.0 ? 1000.0 / measured : 0.0;
    // Slow sources need the longer hold: 0.5 fps has a 2000 ms interval and is held for 4000 ms,
    // while 30 fps gets the 2000 ms minimum.
    const double hold = std::max(double(kDrawnRateHold), 2.0 * frameInterval);
    return double(sinceDrawn) <= hold ? measured : 0.0;
}

bool ParseDefectList(const std::string& bytes, int64_t maxPairs, std::vector<POINT>& list)
{
    const size_t pairs = bytes.size() / kPairBytes;
    // The count is checked before the vector is allocated, so an oversized input costs no memory.
    // 20 bytes count as 2 pairs.
    if (int64_t(pairs) > maxPairs)
        return false;
    std::vector<POINT> parsed(pairs);
    for (size_t i = 0; i < pairs; ++i) {
        parsed[i].x = ReadInt32(bytes.data() + i * kPairBytes);
        parsed[i].y = ReadInt32(bytes.data() + i * kPairBytes + 4);
    }
    // Swapped in only after parsing is complete; the early return above leaves the caller's list
    // as it was.
    list.swap(parsed);
    return true;
}

bool ReadDefectListFile(const char16_t* path, int64_t maxPairs, std::vector<POINT>& list)
{
    if (!path || !*path || maxPairs < 0)
        return false;
    const std::string name = ToUtf8(path);
    // A trailing partial pair is allowed beyond the largest list.
    const size_t limit = size_t(maxPairs) * kPairBytes + (kPairBytes - 1);
    std::string bytes;
    // For 100 pairs the limit is 807 bytes, since 808 would hold a 101st pair.
    if (!ReadWholeFile(name, bytes, limit)) {
        std::error_code error;
        // Asked only to tell an oversized file from other read failures for the message; the
        // error_code form reports a missing file without throwing.
        const auto size = std::filesystem::file_size(name, error);
        if (!error && size > limit)
            std::fprintf(stderr, "defect list %s: %llu bytes hold more pairs than the frame has pixels; not used\n",
                         name.c_str(), static_cast<unsigned long long>(size));
        return false;
    }
    return ParseDefectList(bytes, maxPairs, list);
}

int32_t ApplyDefectListFilter(CDibImage& image, const std::vector<POINT>& list, const DEFECTLISTGEOMETRY& geometry,
                              CDibImage& flags, std::vector<uint32_t>& work)
{
    if (image.IsEmpty() || (image.m_BitCount != 8 && image.m_BitCount != 16))
        return 0;
    // A flags image of the same size and depth is reused from call to call. It must then be
    // cleared, or marks from the previous list would be filled again.
    const bool same = !flags.IsEmpty() && flags.m_Width == image.m_Width && flags.m_Height == image.m_Height
                      && flags.m_BitCount == image.m_BitCount;
    if (same)
        std::memset(flags.m_pBits, 0, flags.ImageSize());
    else if (!flags.CreateMemory(image.m_Width, image.m_Height, image.m_BitCount))
        return 0;
    if (image.m_BitCount == 8)
        MarkListed<uint8_t>(list, geometry, flags);
    else
        MarkListed<uint16_t>(list, geometry, flags);
    return FillFlaggedPixels(image, flags, work) ? 1 : 0;
}

bool CountHistogram(const uint8_t* pixels, int32_t bits, int32_t width, int32_t height, int32_t stride,
                    int32_t rightAligned, const int32_t area[4], int32_t* table, int32_t tableSize)
{
    if (!table || tableSize <= 0)
        return false;
    // Cleared before the pixel checks, so a call that fails on them leaves zero counts and not
    // those of an earlier frame.
    std::fill(table, table + tableSize, 0);
    if (!pixels || width <= 0 || height <= 0 || stride <= 0)
        return false;
    // Bytes per pixel by integer division, so row padding shorter than the width drops out: 1284 /
    // 640 is still 2.
    const int32_t ratio = stride / width;
    const bool wide = bits == 12 || bits == 13 || bits == 14 || bits == 16;
    if ((bits == 8 && ratio != 1) || (wide && ratio != 2) || (bits != 8 && !wide))
        return false;
    // The right and bottom edges are exclusive. Area {100, 50, 20, 10} counts columns 20 to 99 and
    // rows 10 to 49; an area wholly outside the image counts nothing and still returns true.
    const int32_t left = std::clamp(std::min(area[0], area[2]), 0, width);
    const int32_t right = std::clamp(std::max(area[0], area[2]), 0, width);
    const int32_t top = std::clamp(std::min(area[1], area[3]), 0, height);
    const int32_t bottom = std::clamp(std::max(area[1], area[3]), 0, height);
    const uint32_t mask = bits == 16 ? 0xFFFFu : (1u << bits) - 1u;
    // Left-aligned 12-bit samples shift by 4, so 0xABC0 lands in bin 0xABC.
    const int32_t shift = bits == 8 || bits == 16 || rightAligned ? 0 : 16 - bits;
    for (int32_t y = top; y < bottom; ++y) {
        const uint8_t* row = pixels + ptrdiff_t(y) * stride;
        for (int32_t x = left; x < right; ++x) {
            uint32_t v = 0;
            if (bits == 8) {
                v = row[x];
            } else {
                uint16_t sample = 0;
                // Copied bytewise because the pixel pointer need not be aligned for 16-bit reads.
                std::memcpy(&sample, row + size_t(x) * 2, 2);
                v = rightAligned ? sample & mask : uint32_t(sample) >> shift;
            }
            if (v < uint32_t(tableSize))
                ++table[v];
        }
    }
    return true;
}

void HistogramRange(const int32_t* table, int32_t tableSize, int32_t& first, int32_t& last)
{
    first = last = -1;
    for (int32_t i = 0; i < tableSize; ++i) {
        if (table[i] == 0)
            continue;
        if (first < 0)
            first = i;
        last = i;
    }
}

bool ClaimIntervalSave(std::atomic<uint64_t>& last, uint32_t t, uint32_t period)
{
    // This bit keeps a stored clock time of 0 distinct from a period that has not started.
    constexpr uint64_t taken = uint64_t(1) << 32;
    uint64_t seen = last.load();
    for (;;) {
        const bool started = (seen & taken) != 0;
        // With period 1000 and a first check at 5000, a check at 5999 is refused and one at 6000
        // claims the save.
        if (started && t - uint32_t(seen) < period)
            return false;
        // A failed exchange reloads seen and the loop tests again, so a window that loses the race
        // with the same t finds no time elapsed and returns false for a nonzero period. Spurious
        // failures of the weak form are retried the same way.
        if (last.compare_exchange_weak(seen, taken | t))
            return started;
    }
}
