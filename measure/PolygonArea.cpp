#include "measure/PolygonArea.h"

#include "measure/PixelMask.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

constexpr int64_t kCoordinateLimit = int64_t(1) << 24;

struct IPOINT {
    int64_t x;
    int64_t y;
};

// An edge crossing rows top to bottom - 1 (top < bottom), taken downward.
struct SPANEDGE {
    int64_t top;
    int64_t bottom;
    int64_t x;   // x at the top end
    int64_t dx;  // x at the bottom end minus x
};

// A quotient floor(n / d) that follows n as it grows by a fixed step:
// value and remainder (0 <= remainder < d), with the step split the same way.
struct STEPPEDQUOTIENT {
    int64_t value;
    int64_t remainder;
    int64_t stepValue;
    int64_t stepRemainder;
    int64_t divisor;

    // Without a branch: whether the remainder wraps follows the slope, which
    // a branch predictor cannot.
    void Advance()
    {
        remainder += stepRemainder;
        const int64_t wraps = remainder >= divisor ? 1 : 0;
        value += stepValue + wraps;
        remainder -= divisor & -wraps;
    }
};

int64_t FloorDiv(int64_t a, int64_t b)  // b > 0
{
    const int64_t q = a / b;
    return q * b > a ? q - 1 : q;
}

// floor(n / d) as n runs n, n + step, n + 2 step, ... (d > 0).
STEPPEDQUOTIENT SteppedQuotient(int64_t n, int64_t step, int64_t d)
{
    const int64_t value = FloorDiv(n, d), stepValue = FloorDiv(step, d);
    return {value, n - value * d, stepValue, step - stepValue * d, d};
}

int64_t Truncate(double v)
{
    if (std::isnan(v))
        return 0;
    return int64_t(std::clamp(std::trunc(v), double(-kCoordinateLimit), double(kCoordinateLimit)));
}

// The outline pixels of the edge a-b inside the mask: at each step along
// the longer axis, the other coordinate is
// floor((2 * step * minor + major) / (2 * major)) from the start.
void DrawEdge(CPixelMask& mask, IPOINT a, IPOINT b)
{
    const bool xMajor = std::abs(b.x - a.x) >= std::abs(b.y - a.y);
    if (xMajor ? b.x < a.x : b.y < a.y)
        std::swap(a, b);
    const int64_t dx = b.x - a.x, dy = b.y - a.y;
    if (dx == 0 && dy == 0) {
        mask.Set(a.x, a.y);
        return;
    }
    const int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    const int64_t majorStart = xMajor ? a.x : a.y, minorStart = xMajor ? a.y : a.x;
    const int64_t first = std::max(majorStart, xMajor ? mask.m_Left : mask.m_Top);
    const int64_t last = std::min(majorStart + major, xMajor ? mask.m_Right : mask.m_Bottom);
    if (first > last)
        return;
    STEPPEDQUOTIENT other = SteppedQuotient(2 * (first - majorStart) * minor + major, 2 * minor, 2 * major);
    for (int64_t step = first; step <= last; ++step, other.Advance()) {
        if (xMajor)
            mask.Set(step, minorStart + other.value);
        else
            mask.Set(minorStart + other.value, step);
    }
}

// The first pixel x of row y whose centre is not left of the edge, as a
// quotient that follows the rows from y on:
// ceil(M / 2d) = floor((M + 2d - 1) / 2d) with
// M = (2y + 1 - 2 top) dx + (2x - 1) d, growing by 2 dx a row.
STEPPEDQUOTIENT CrossingThreshold(const SPANEDGE& edge, int64_t y)
{
    const int64_t d = edge.bottom - edge.top;
    const int64_t m = (2 * y + 1 - 2 * edge.top) * edge.dx + (2 * edge.x - 1) * d;
    return SteppedQuotient(m + 2 * d - 1, 2 * edge.dx, 2 * d);
}

// An edge that crosses the current row.
struct ACTIVEEDGE {
    int64_t bottom;
    STEPPEDQUOTIENT threshold;
};

// The interior spans of every row, by the alternate rule: between the
// first and second crossing of a row, the third and fourth, and so on.
void FillInterior(CPixelMask& mask, const std::vector<IPOINT>& vertices)
{
    std::vector<SPANEDGE> edges;
    for (size_t i = 0; i < vertices.size(); ++i) {
        IPOINT a = vertices[i], b = vertices[(i + 1) % vertices.size()];
        if (a.y == b.y)
            continue;
        if (b.y < a.y)
            std::swap(a, b);
        if (b.y <= mask.m_Top || a.y > mask.m_Bottom)
            continue;
        edges.push_back({a.y, b.y, a.x, b.x - a.x});
    }
    std::sort(edges.begin(), edges.end(), [](const SPANEDGE& l, const SPANEDGE& r) { return l.top < r.top; });
    std::vector<ACTIVEEDGE> active;
    size_t next = 0;
    for (int64_t y = mask.m_Top; y <= mask.m_Bottom; ++y) {
        std::erase_if(active, [y](const ACTIVEEDGE& e) { return e.bottom <= y; });
        for (; next < edges.size() && edges[next].top <= y; ++next)
            active.push_back({edges[next].bottom, CrossingThreshold(edges[next], y)});
        // Insertion sort: the order changes little from row to row.
        for (size_t i = 1; i < active.size(); ++i)
            for (size_t j = i; j > 0 && active[j].threshold.value < active[j - 1].threshold.value; --j)
                std::swap(active[j], active[j - 1]);
        for (size_t k = 0; k + 1 < active.size(); k += 2)
            mask.SetSpan(y, active[k].threshold.value, active[k + 1].threshold.value);
        for (ACTIVEEDGE& edge : active)
            edge.threshold.Advance();
    }
}

}  // namespace

int32_t CountPolygonPixels(const DPOINT* points, int32_t count, int32_t width, int32_t height, int64_t& pixels)
{
    if (!points || count < 2 || width < 1 || height < 1)
        return 0;
    std::vector<IPOINT> vertices;
    try {
        vertices.reserve(size_t(count));
        for (int32_t i = 0; i < count; ++i)
            vertices.push_back({Truncate(points[i].x), Truncate(points[i].y)});
        const auto [minX, maxX] = std::minmax_element(vertices.begin(), vertices.end(),
                                                      [](IPOINT l, IPOINT r) { return l.x < r.x; });
        const auto [minY, maxY] = std::minmax_element(vertices.begin(), vertices.end(),
                                                      [](IPOINT l, IPOINT r) { return l.y < r.y; });
        const int64_t left = std::max<int64_t>(minX->x, 0), right = std::min<int64_t>(maxX->x, width - 1);
        const int64_t top = std::max<int64_t>(minY->y, 0), bottom = std::min<int64_t>(maxY->y, height - 1);
        if (left > right || top > bottom) {
            pixels = 0;
            return 1;
        }
        CPixelMask mask(left, top, right, bottom);
        for (size_t i = 0; i < vertices.size(); ++i)
            DrawEdge(mask, vertices[i], vertices[(i + 1) % vertices.size()]);
        FillInterior(mask, vertices);
        pixels = mask.Count();
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}
