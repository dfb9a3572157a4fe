// Labelling by runs: each row of the region is split into runs of selected
// pixels; a run takes the label of the runs of the row above that touch it
// (8-connected: overlapping or meeting at a corner), and runs that join
// different labels merge them by union-find, the smaller label becoming the
// root. A blob's measures are gathered run by run under the label its run got
// and added into the root at the end, so each blob is reported once, under the
// label of its first pixel.
#include "imaging/BlobLabel.h"

#include "imaging/DibImage.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace {

struct Run {
    int32_t begin, end;  // columns [begin, end)
    uint32_t label;
};

struct BlobStats {
    int64_t area = 0, sumX = 0, sumY = 0;
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    uint64_t valueSum = 0;
    double floatSum = 0.0;

    void Add(const BlobStats& o)
    {
        area += o.area, sumX += o.sumX, sumY += o.sumY;
        left = std::min(left, o.left), top = std::min(top, o.top);
        right = std::max(right, o.right), bottom = std::max(bottom, o.bottom);
        valueSum += o.valueSum, floatSum += o.floatSum;
    }
};

// Sixteen marks as a bit mask: bit k set when mark k is MARK_HIT.
inline uint32_t HitMask16(const uint32_t* m)
{
    const __m128i hit = _mm_set1_epi32(int32_t(MARK_HIT));
    const __m128i* p = reinterpret_cast<const __m128i*>(m);
    const __m128i a = _mm_packs_epi32(_mm_cmpeq_epi32(_mm_loadu_si128(p), hit),
                                      _mm_cmpeq_epi32(_mm_loadu_si128(p + 1), hit));
    const __m128i b = _mm_packs_epi32(_mm_cmpeq_epi32(_mm_loadu_si128(p + 2), hit),
                                      _mm_cmpeq_epi32(_mm_loadu_si128(p + 3), hit));
    return uint32_t(_mm_movemask_epi8(_mm_packs_epi16(a, b)));
}

// Calls onRun(begin, end) for every run of MARK_HIT marks in [left, right).
template <class OnRun>
void ForEachRun(const uint32_t* row, int32_t left, int32_t right, OnRun onRun)
{
    int32_t start = -1;
    for (int32_t j = left; j < right;) {
        const int32_t n = std::min(16, right - j);
        uint32_t bits = 0;
        if (n == 16) {
            bits = HitMask16(row + j);
        } else {
            for (int32_t k = 0; k < n; ++k)
                bits |= uint32_t(row[j + k] == MARK_HIT) << k;
        }
        const uint32_t all = (1u << n) - 1;
        int32_t pos = 0;
        while (pos < n) {
            // Looking for the start of a run, or for its end.
            const uint32_t rest = (start < 0 ? bits : ~bits & all) >> pos;
            if (!rest)
                break;
            pos += __builtin_ctz(rest);
            if (start < 0) {
                start = j + pos;
            } else {
                onRun(start, j + pos);
                start = -1;
            }
        }
        j += n;
    }
    if (start >= 0)
        onRun(start, right);
}

class BlobLabeller {
public:
    BlobLabeller(uint32_t* marks, const IMGDESC& source) : m_Marks(marks), m_Source(source)
    {
        m_Width = source.width;
        m_Height = source.height;
        m_Bytes = ImgBytesPerPixel(source.bitCount);
        if (!m_Bytes)
            m_Bytes = source.bitCount / 8;
    }

    void ClearEdges()
    {
        std::fill_n(Row(0), m_Width, MARK_MISS);
        std::fill_n(Row(m_Height - 1), m_Width, MARK_MISS);
        for (int32_t y = 0; y < m_Height; ++y)
            Row(y)[0] = Row(y)[m_Width - 1] = MARK_MISS;
    }

    void Label(const RECT& region)
    {
        for (int32_t i = region.top; i < region.bottom; ++i) {
            m_Current.clear();
            size_t above = 0;
            uint32_t* row = Row(m_Height - 1 - i);
            ForEachRun(row, region.left, region.right, [&](int32_t begin, int32_t end) {
                // Runs of the row above that end left of this one cannot touch
                // the following ones either.
                while (above < m_Previous.size() && m_Previous[above].end < begin)
                    ++above;
                uint32_t label = MAX_BLOB_LABEL;
                for (size_t q = above; q < m_Previous.size() && m_Previous[q].begin <= end; ++q)
                    label = label == MAX_BLOB_LABEL ? Find(m_Previous[q].label) : Unite(label, m_Previous[q].label);
                if (label == MAX_BLOB_LABEL && !NewLabel(&label))
                    return;
                AddRun(label, i, begin, end);
                std::fill(row + begin, row + end, label);
                m_Current.push_back({begin, end, label});
            });
            std::swap(m_Previous, m_Current);
        }
    }

    // Adds every label's measures into its root and reports the roots.
    int Report(int minArea, int maxArea, int maxElongation, std::vector<BLOBINFO>& blobs)
    {
        const size_t count = m_Parent.size();
        for (size_t k = 0; k < count; ++k) {
            m_Parent[k] = m_Parent[m_Parent[k]];  // parents are smaller, so already final
            if (m_Parent[k] != k)
                m_Stats[m_Parent[k]].Add(m_Stats[k]);
        }
        for (size_t k = 0; k < count; ++k)
            if (m_Parent[k] == k && Accepted(m_Stats[k], minArea, maxArea, maxElongation))
                blobs.push_back(Record(m_Stats[k]));
        return int(blobs.size());
    }

private:
    uint32_t* Row(int32_t memoryRow) const { return m_Marks + intptr_t(memoryRow) * m_Width; }

    uint32_t Find(uint32_t label)
    {
        while (m_Parent[label] != label) {
            m_Parent[label] = m_Parent[m_Parent[label]];
            label = m_Parent[label];
        }
        return label;
    }

    // Joins the root a with the set of b; the smaller root stays.
    uint32_t Unite(uint32_t a, uint32_t b)
    {
        b = Find(b);
        if (a == b)
            return a;
        const uint32_t root = std::min(a, b);
        m_Parent[std::max(a, b)] = root;
        return root;
    }

    bool NewLabel(uint32_t* label)
    {
        const size_t next = m_Parent.size();
        if (next >= MAX_BLOB_LABEL)
            return false;  // cannot happen for any image that fits in memory
        m_Parent.push_back(uint32_t(next));
        m_Stats.emplace_back();
        *label = uint32_t(next);
        return true;
    }

    void AddRun(uint32_t label, int32_t i, int32_t begin, int32_t end)
    {
        BlobStats& s = m_Stats[label];
        const int64_t length = end - begin;
        if (s.area == 0) {
            s.left = begin, s.right = end - 1;
            s.top = s.bottom = i;
        } else {
            s.left = std::min(s.left, begin), s.right = std::max(s.right, end - 1);
            s.bottom = i;
        }
        s.area += length;
        s.sumX += (int64_t(begin) + end - 1) * length / 2;
        s.sumY += int64_t(i) * length;
        AddSamples(&s, m_Height - 1 - i, begin, end);
    }

    // The source samples of a run: 16-bit samples, 32-bit floats, or the
    // first byte of each pixel.
    void AddSamples(BlobStats* s, int32_t memoryRow, int32_t begin, int32_t end) const
    {
        if (!m_Source.bits)
            return;
        const uint8_t* p = ImgRow(m_Source, memoryRow) + intptr_t(begin) * m_Bytes;
        const int32_t n = end - begin;
        if (m_Bytes == 2) {
            uint64_t sum = 0;
            for (int32_t k = 0; k < n; ++k)
                sum += uint16_t(p[2 * k] | p[2 * k + 1] << 8);
            s->valueSum += sum;
        } else if (m_Bytes == 4) {
            for (int32_t k = 0; k < n; ++k) {
                float f;
                std::memcpy(&f, p + 4 * k, 4);
                s->floatSum += f;
            }
        } else {
            uint64_t sum = 0;
            for (int32_t k = 0; k < n; ++k)
                sum += p[intptr_t(k) * m_Bytes];
            s->valueSum += sum;
        }
    }

    static bool Accepted(const BlobStats& s, int minArea, int maxArea, int maxElongation)
    {
        if (s.area < minArea || s.area > maxArea)
            return false;
        const int64_t w = std::max<int64_t>(1, std::abs(s.right - s.left));
        const int64_t h = std::max<int64_t>(1, std::abs(s.top - s.bottom));
        const double elongation = double(std::max(w, h)) / double(std::min(w, h));
        return maxElongation > elongation;
    }

    static BLOBINFO Record(const BlobStats& s)
    {
        BLOBINFO b{};
        b.area = int32_t(s.area);
        b.centerX = int32_t(s.sumX / s.area);
        b.centerY = int32_t(s.sumY / s.area);
        b.bounds = {s.left, s.top, s.right, s.bottom};
        b.valueSum = s.valueSum;
        b.floatSum = s.floatSum;
        return b;
    }

    uint32_t* m_Marks;
    const IMGDESC& m_Source;
    int32_t m_Width = 0, m_Height = 0, m_Bytes = 1;
    std::vector<Run> m_Previous, m_Current;
    std::vector<uint32_t> m_Parent;  // union-find; a root is its own parent
    std::vector<BlobStats> m_Stats;   // per label, gathered under the label a run got
};

// The region clamped to the image; empty when nothing of it lies inside.
RECT ClampRegion(const RECT* region, int32_t width, int32_t height)
{
    RECT r = region ? *region : RECT{0, 0, width, height};
    r.left = std::clamp(r.left, 0, width);
    r.right = std::clamp(r.right, r.left, width);
    r.top = std::clamp(r.top, 0, height);
    r.bottom = std::clamp(r.bottom, r.top, height);
    return r;
}

}  // namespace

int LabelBlobs(uint32_t* marks, const IMGDESC& source, const RECT* region, int minArea, int maxArea,
               int maxElongation, std::vector<BLOBINFO>& blobs)
{
    blobs.clear();
    if (!marks || source.width <= 0 || source.height <= 0)
        return 0;
    try {
        BlobLabeller labeller(marks, source);
        labeller.ClearEdges();
        labeller.Label(ClampRegion(region, source.width, source.height));
        return labeller.Report(minArea, maxArea, maxElongation, blobs);
    } catch (const std::bad_alloc&) {
        blobs.clear();
        return 0;
    }
}

int LabelBlobs(uint32_t* marks, const CDibImage& source, const RECT* region, int minArea, int maxArea,
               int maxElongation, std::vector<BLOBINFO>& blobs)
{
    return LabelBlobs(marks, source.Describe(nullptr), region, minArea, maxArea, maxElongation, blobs);
}
