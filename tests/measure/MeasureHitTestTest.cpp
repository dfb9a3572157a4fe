/*
 * Hit testing decides which part of a measurement object lies under the mouse and records it in
 * the object. HitTestObject answers 1 or 0 and stores the grabbed point, plus a sub-index that
 * tells a label from a point for perpendiculars and polylines. CMeasureChain::HitTest applies the
 * test along the chain, filtered by camera, and leaves its current position on the hit. The tests
 * place points at known spots and probe just inside and just outside the tolerance.
 */
#include "measure/MeasureChain.h"
#include "measure/MeasureHitTest.h"
#include "tests/measure/MeasureTestObjects.h"

#include <gtest/gtest.h>

namespace {

// Hands the object over to the chain; the returned pointer is borrowed and good only while the
// chain keeps the object.
CMeasureBase* Add(CMeasureChain& chain, std::unique_ptr<CMeasureBase> object, int32_t camera = 0)
{
    object->m_CameraIndex = camera;
    CMeasureBase* added = object.release();
    chain.Add(added);
    return added;
}

}  // namespace

TEST(MeasureHitTest, PointBoxesAreHalfOpen)
{
    auto line = MakeObject(MK_LINE, {{100, 100}, {200, 100}, {150, 120}});
    const double t = 10;
    // The point at (100, 100) answers from 90 up to but not including 110. The probe at (150, 100)
    // lies on the segment between the first two points and still misses, because only the points
    // count.
    const struct {
        double x, y;
        int32_t hit, grabbed;
    } cases[] = {
        {90, 95, 1, 0},     {109.99, 100, 1, 0}, {110, 100, 0, -1}, {100, 110, 0, -1},
        {195, 105, 1, 1},   {145, 115, 1, 2},    {150, 100, 0, -1},
    };
    for (const auto& c : cases) {
        // Reset so that an index left by the case before cannot pass for this one's result.
        line->m_GrabbedPoint = -1;
        EXPECT_EQ(HitTestObject(*line, c.x, c.y, t), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(line->m_GrabbedPoint, c.grabbed);
    }
}

TEST(MeasureHitTest, CandidatesByKind)
{
    // The index tested can exceed the placed points: a line with 2 points answers at index 2, and
    // a rectangle with 2 answers at index 3. Count points with 5 placed stop at index 4.
    const struct {
        MEASUREKIND kind;
        int32_t points;   // placed
        int32_t target;   // index of the point placed at (500, 500)
        int32_t grabbed;  // -1: no hit
    } cases[] = {
        {MK_LINE, 2, 2, 2},          {MK_AREALINE, 4, 4, 4},       {MK_AREARHOMBUS, 3, 3, 3},
        {MK_AREARECT, 3, 3, 3},      {MK_AREARECT, 2, 3, 3},       {MK_ANGLETRIGONE, 3, 3, -1},
        {MK_ANGLETWOLINE, 4, 4, 4},  {MK_ANGLETWOLINE, 4, 5, -1},  {MK_CROSSLINE, 1, 0, 0},
        {MK_CROSSLINE, 1, 1, -1},    {MK_SCALE, 2, 2, 2},          {MK_TEXT, 1, 1, -1},
        {MK_COUNTPOINTS, 5, 4, 4},   {MK_COUNTPOINTS, 5, 5, -1},   {MK_VERTICAL, 4, 3, 3},
    };
    for (const auto& c : cases) {
        auto object = MakeObject(c.kind, {});
        for (int32_t i = 0; i < 8; ++i)
            object->SetPoint(i, {double(i * 40), 0});
        // The other points stay at y = 0, far from the mouse at (505, 505), so a hit can come from
        // the target alone.
        object->SetPoint(c.target, {500, 500});
        object->m_PointCount = c.points;
        object->m_GrabbedPoint = -1;
        EXPECT_EQ(HitTestObject(*object, 505, 505, 10), c.grabbed >= 0 ? 1 : 0) << c.kind << " " << c.target;
        EXPECT_EQ(object->m_GrabbedPoint, c.grabbed) << c.kind;
    }
    auto unknown = MakeObject(MK_LINE, {{0, 0}, {1, 1}});
    unknown->m_Kind = 15;
    EXPECT_EQ(HitTestObject(*unknown, 0, 0, 10), 0);
}

TEST(MeasureHitTest, LabelPositionsOfPerpendicularsAndPolylines)
{
    auto vertical = MakeObject(MK_VERTICAL, {{0, 0}, {100, 0}, {50, 60}});
    vertical->Calculate(0, 0);  // label 2 at (50, 30)
    // A stale value, to show that a hit overwrites it.
    vertical->m_SubIndex = 7;
    ASSERT_EQ(HitTestObject(*vertical, 52, 28, 10), 1);
    EXPECT_EQ(vertical->m_GrabbedPoint, 2);
    EXPECT_EQ(vertical->m_SubIndex, 1);
    ASSERT_EQ(HitTestObject(*vertical, 49, 61, 10), 1);  // the point comes first
    EXPECT_EQ(vertical->m_SubIndex, 0);

    // Three points give labels up to index 3. The tolerance of 5 keeps the total at y = 70 apart
    // from label 2 at y = 50.
    auto polyline = MakeObject(MK_CONTLINE, {{0, 0}, {100, 0}, {100, 100}});
    polyline->Calculate(0, 0);  // labels 1 (50, 0), 2 (100, 50), total 3 (100, 70)
    ASSERT_EQ(HitTestObject(*polyline, 101, 71, 5), 1);
    EXPECT_EQ(polyline->m_GrabbedPoint, 3);
    EXPECT_EQ(polyline->m_SubIndex, 1);
    EXPECT_EQ(HitTestObject(*polyline, 500, 500, 5), 0);
    EXPECT_EQ(polyline->m_SubIndex, 0);  // cleared by every test of these kinds
}

TEST(MeasureHitTest, CircleRims)
{
    // Slot 3 is the centre and slot 4 carries the radius, 40. With t = 10 the rim answers at
    // distances 30 to 50, both included, so 50.5 misses; 20 misses the rim and the centre box
    // alike.
    auto circle = MakeObject(MK_CIRCLE, {{0, 0}, {0, 0}, {0, 0}, {100, 100}, {40, 40}});
    const struct {
        double x, y;
        int32_t hit, grabbed;
    } cases[] = {
        {95, 95, 1, 0}, {150, 100, 1, 1}, {130, 100, 1, 1}, {100, 50, 1, 1},
        {150.5, 100, 0, -1}, {120, 100, 0, -1},
    };
    for (const auto& c : cases) {
        circle->m_GrabbedPoint = -1;
        EXPECT_EQ(HitTestObject(*circle, c.x, c.y, 10), c.hit) << c.x;
        EXPECT_EQ(circle->m_GrabbedPoint, c.grabbed) << c.x;
    }

    // Two circles: first centre, second centre, first rim, second rim.
    auto circles = MakeObject(MK_TWOCIRCLE, {});
    // Slots 6 and 8 are the centres, 7 and 9 carry the radii, 200 each. The centres are 200 apart,
    // so (300, 100) lies on the first rim too, yet the second centre wins and index 2 is grabbed.
    circles->SetPoint(6, {100, 100});
    circles->SetPoint(7, {200, 200});   // the first rim passes the second centre
    circles->SetPoint(8, {300, 100});
    circles->SetPoint(9, {200, 200});   // and the second rim the first centre
    circles->m_PointCount = 6;
    for (const auto& [x, y, grabbed] : {std::tuple{100.0, 100.0, 0}, std::tuple{300.0, 100.0, 2},
                                        std::tuple{100.0, 300.0, 1}, std::tuple{300.0, 300.0, 3}}) {
        ASSERT_EQ(HitTestObject(*circles, x, y, 10), 1);
        EXPECT_EQ(circles->m_GrabbedPoint, grabbed);
    }
}

TEST(MeasureHitTest, ChainFindsTheFirstAddedOfItsCamera)
{
    CMeasureChain chain;
    EXPECT_EQ(chain.HitTest(0, 0, 10, -1), nullptr);
    CMeasureBase* first = Add(chain, MakeObject(MK_CROSSLINE, {{50, 50}}), 1);
    CMeasureBase* second = Add(chain, MakeObject(MK_CROSSLINE, {{52, 52}}), 0);
    CMeasureBase* third = Add(chain, MakeObject(MK_TEXT, {{53, 53}}), 0);
    // The point (55, 55) lies in the boxes of the three objects, so the order of adding decides;
    // camera -1 accepts any camera.
    EXPECT_EQ(chain.HitTest(55, 55, 10, -1), first);
    EXPECT_EQ(chain.m_Current, first);
    EXPECT_EQ(chain.HitTest(55, 55, 10, 0), second);
    // The second box ends before 52 + 10 = 62, while the third reaches up to 63.
    EXPECT_EQ(chain.HitTest(62, 62, 10, 0), third);  // outside the second's box
    EXPECT_EQ(chain.HitTest(55, 55, 10, 2), nullptr);
    EXPECT_EQ(chain.m_Current, third);  // left on the last object
    EXPECT_EQ(chain.HitTest(900, 900, 10, -1), nullptr);
}
