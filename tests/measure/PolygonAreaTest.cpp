#include "measure/AreaLine.h"
#include "measure/PolygonArea.h"
#include "tests/measure/MeasureTestObjects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// The counting rule written pixel by pixel over the whole image, in exact
// integer arithmetic on the truncated vertices.
bool CentreInside(const std::vector<std::pair<int64_t, int64_t>>& v, int64_t px, int64_t py)
{
    // centre (px + 1/2, py + 1/2), doubled to stay in integers
    const int64_t cx = 2 * px + 1, cy = 2 * py + 1;
    bool inside = false;
    for (size_t i = 0; i < v.size(); ++i) {
        const auto [ax, ay] = v[i];
        const auto [bx, by] = v[(i + 1) % v.size()];
        if ((2 * ay > cy) == (2 * by > cy))
            continue;
        // cx < crossing x  <=>  (cx - 2ax)(by - ay) < (cy - 2ay)(bx - ax), sign of by - ay applied
        const int64_t lhs = (cx - 2 * ax) * (by - ay), rhs = (cy - 2 * ay) * (bx - ax);
        if (by > ay ? lhs < rhs : lhs > rhs)
            inside = !inside;
    }
    return inside;
}

// Whether the one-pixel line from a to b passes through (px, py): along the
// longer axis (taken growing) it is the pixel whose other coordinate lies
// within half a pixel of the line, the lower half-way point included.
bool OnEdge(std::pair<int64_t, int64_t> a, std::pair<int64_t, int64_t> b, int64_t px, int64_t py)
{
    auto [ax, ay] = a;
    auto [bx, by] = b;
    if (std::abs(bx - ax) < std::abs(by - ay)) {  // y major: swap the axes
        std::swap(ax, ay);
        std::swap(bx, by);
        std::swap(px, py);
    }
    if (bx < ax) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    if (px < ax || px > bx)
        return false;
    if (ax == bx)
        return py == ay;
    // line y at px: ay + (px - ax) * dy / dx; pixel when py - 1/2 <= y < py + 1/2
    const int64_t dx = bx - ax, y2dx = 2 * ay * dx + 2 * (px - ax) * (by - ay);
    return (2 * py - 1) * dx <= y2dx && y2dx < (2 * py + 1) * dx;
}

int64_t ReferenceCount(const std::vector<DPOINT>& points, int32_t width, int32_t height)
{
    std::vector<std::pair<int64_t, int64_t>> v;
    for (const DPOINT& p : points)
        v.emplace_back(int64_t(std::trunc(p.x)), int64_t(std::trunc(p.y)));
    int64_t count = 0;
    for (int64_t py = 0; py < height; ++py)
        for (int64_t px = 0; px < width; ++px) {
            bool hit = CentreInside(v, px, py);
            for (size_t i = 0; i < v.size() && !hit; ++i)
                hit = OnEdge(v[i], v[(i + 1) % v.size()], px, py);
            count += hit;
        }
    return count;
}

int64_t CountPoints(const std::vector<DPOINT>& points, int32_t width, int32_t height)
{
    int64_t pixels = -1;
    EXPECT_EQ(CountPolygonPixels(points.data(), int32_t(points.size()), width, height, pixels), 1);
    return pixels;
}

}  // namespace

TEST(PolygonArea, SquareCountsItsOutline)
{
    const std::vector<DPOINT> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    EXPECT_EQ(CountPoints(square, 64, 64), 121);
    EXPECT_EQ(ReferenceCount(square, 64, 64), 121);
    const std::vector<DPOINT> fractions = {{0.9, 0.2}, {10.7, 0.99}, {10.5, 10.1}, {0.1, 10.9}};  // truncated
    EXPECT_EQ(CountPoints(fractions, 64, 64), 121);
    EXPECT_EQ(CountPoints(square, 5, 64), 5 * 11);  // clipped at the image edge
    EXPECT_EQ(CountPoints({{2, 3}, {9, 3}}, 64, 64), 8);  // two points: the line alone
    EXPECT_EQ(CountPoints({{-20, -20}, {-5, -20}, {-5, -5}}, 64, 64), 0);  // wholly outside
}

TEST(PolygonArea, EqualsThePixelRuleOnRandomPolygons)
{
    std::mt19937 random(20);
    for (int round = 0; round < 300; ++round) {
        const int32_t width = 20 + int32_t(random() % 50), height = 20 + int32_t(random() % 50);
        std::uniform_real_distribution<double> x(-15.0, width + 15.0), y(-15.0, height + 15.0);
        std::vector<DPOINT> points(3 + random() % 12);  // random order: self-intersecting as a rule
        for (DPOINT& p : points)
            p = {x(random), y(random)};
        if (round % 5 == 0)
            points.push_back(points[1]);  // a repeated vertex
        EXPECT_EQ(CountPoints(points, width, height), ReferenceCount(points, width, height)) << "round " << round;
    }
}

TEST(PolygonArea, RefusesWithoutImageOrPoints)
{
    const DPOINT points[] = {{0, 0}, {5, 0}, {5, 5}};
    int64_t pixels = 7;
    EXPECT_EQ(CountPolygonPixels(points, 3, 0, 10, pixels), 0);
    EXPECT_EQ(CountPolygonPixels(points, 3, 10, -1, pixels), 0);
    EXPECT_EQ(CountPolygonPixels(points, 1, 10, 10, pixels), 0);
    EXPECT_EQ(CountPolygonPixels(nullptr, 3, 10, 10, pixels), 0);
    EXPECT_EQ(pixels, 7);
    const DPOINT wild[] = {{NAN, 0}, {1e300, 5}, {-1e300, 1e300}};
    EXPECT_EQ(CountPolygonPixels(wild, 3, 16, 16, pixels), 1);  // no overflow, a bounded count
    EXPECT_LE(pixels, 256);
}

TEST(PolygonArea, PolygonObjectScalesTheCountAndPlacesItsLabel)
{
    auto polygon = MakeObject(MK_AREALINE, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0.5, 2.0);
    ASSERT_EQ(polygon->Calculate(64, 64), 1);
    EXPECT_DOUBLE_EQ(polygon->Result(0), 121 * 0.5 * 2.0);
    EXPECT_DOUBLE_EQ(polygon->Point(4).x, 5.0);  // the label at the mean of the vertices
    EXPECT_DOUBLE_EQ(polygon->Point(4).y, 5.0);

    polygon->SetPoint(2, {20, 20});
    polygon->Calculate(0, 0);  // no image: the value stays
    EXPECT_DOUBLE_EQ(polygon->Result(0), 121.0);
    EXPECT_DOUBLE_EQ(polygon->Point(4).x, 7.5);

    polygon->m_PointInts[0] = 1;  // a label placed by hand stays
    polygon->SetPoint(4, {40, 40});
    polygon->Calculate(64, 64);
    EXPECT_DOUBLE_EQ(polygon->Point(4).x, 40.0);

    auto creating = MakeObject(MK_AREALINE, {{0, 0}, {10, 0}, {10, 10}}, 1.0, 1.0, true);
    EXPECT_EQ(creating->Calculate(64, 64), 0);  // not while it is being placed
    EXPECT_EQ(creating->Result(0), 0.0);
}
