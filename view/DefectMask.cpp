// Mask sets: the limits and the building of the hot and dead maps, used on
// loading a mask file and when a reference is registered from a frame.
#include "view/DefectMask.h"

#include <utility>

namespace {

// Map pixels nearer an edge than this are never flagged.
constexpr int32_t kMapEdge = 2;

// Writes only the ones, so the map must arrive zeroed and with the reference's size and depth. T
// must match that depth, since rows of both images are read through it.
template <class T>
double MarkPixels(const CDibImage& reference, CDibImage& map, int32_t limit, bool above)
{
    double sum = 0.0;
    int64_t count = 0;
    for (int32_t y = kMapEdge; y < reference.m_Height - kMapEdge; ++y) {
        const T* in = reinterpret_cast<const T*>(reference.Row(y));
        T* out = reinterpret_cast<T*>(map.Row(y));
        for (int32_t x = kMapEdge; x < reference.m_Width - kMapEdge; ++x) {
            const int32_t v = in[x];
            sum += v;
            // Both comparisons are strict: with the 8-bit limits a dark pixel of 192 passes and
            // 193 is flagged, a bright pixel of 64 passes and 63 is flagged.
            if (above ? v > limit : v < limit)
                out[x] = 1;
        }
        count += reference.m_Width - 2 * kMapEdge;
    }
    // A reference under 5 pixels wide adds zero or less per row (width 3 adds -1) and one under 5
    // high runs no row, hence the test for above zero.
    return count > 0 ? sum / double(count) : 0.0;
}

}  // namespace

DEFECTLIMITS GetDefectLimits(int32_t bitCount, int32_t sensorDepth)
{
    if (bitCount == 8)
        return {192, 64};
    // The limits keep to three quarters and one quarter of a range: 0x3000 and 4096 of 2^14, 3072
    // and 1024 of 2^12. A depth of 13 shares the 14-bit pair, and unlisted depths take the 12-bit
    // one.
    switch (sensorDepth) {
    case 13:
    case 14:
        return {0x3000, 4096};
    case 16:
        return {0xC000, 0x4000};
    default:
        return {3072, 1024};
    }
}

bool BuildDefectMap(DEFECTMASK& set, int32_t which, int32_t sensorDepth)
{
    const bool hot = which == DEFECTMAP_HOT;
    const CDibImage& reference = hot ? set.DarkFrame : set.BrightFrame;
    CDibImage& map = hot ? set.HotMap : set.DeadMap;
    double& mean = hot ? set.DarkMean : set.BrightMean;
    // Cleared before the checks, so a failed build cannot leave the mean of an earlier reference.
    mean = 0.0;
    const int32_t bits = reference.m_BitCount;
    if (reference.IsEmpty() || (bits != 8 && bits != 16) || !map.CreateMemory(reference.m_Width, reference.m_Height, bits)) {
        map.Destroy();
        return false;
    }
    const DEFECTLIMITS limits = GetDefectLimits(bits, sensorDepth);
    const int32_t limit = hot ? limits.hot : limits.dead;
    mean = bits == 8 ? MarkPixels<uint8_t>(reference, map, limit, hot) : MarkPixels<uint16_t>(reference, map, limit, hot);
    return true;
}

bool RebuildDefectMaps(DEFECTMASK& set, int32_t sensorDepth)
{
    // Both builds run before the results are combined, so a missing dark reference does not keep
    // the dead map from being rebuilt.
    const bool hot = BuildDefectMap(set, DEFECTMAP_HOT, sensorDepth);
    const bool dead = BuildDefectMap(set, DEFECTMAP_DEAD, sensorDepth);
    return hot && dead;
}

// Must name every member of DEFECTMASK: one left out would stay behind with the other set's
// images.
void SwapDefectMask(DEFECTMASK& a, DEFECTMASK& b)
{
    a.HotMap.Swap(b.HotMap);
    a.DeadMap.Swap(b.DeadMap);
    a.DefectMap.Swap(b.DefectMap);
    a.DarkFrame.Swap(b.DarkFrame);
    a.BrightFrame.Swap(b.BrightFrame);
    std::swap(a.DarkMean, b.DarkMean);
    std::swap(a.BrightMean, b.BrightMean);
    a.FillWork.swap(b.FillWork);
}

// Maps and means of the copy are not touched. On false, the frames handled before the failing one
// have already been replaced.
bool CopyMaskReferences(const DEFECTMASK* sets, DEFECTMASK* copy)
{
    for (int i = 0; i < 2; ++i) {
        for (const auto member : {&DEFECTMASK::DarkFrame, &DEFECTMASK::BrightFrame}) {
            const CDibImage& from = sets[i].*member;
            CDibImage& to = copy[i].*member;
            // An empty source is no failure; it empties the target so that no older reference
            // survives there.
            if (from.IsEmpty())
                to.Destroy();
            else if (!to.Copy(&from))
                return false;
        }
    }
    return true;
}
