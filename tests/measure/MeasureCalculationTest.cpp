/*
 * Checks the numbers and label positions that Calculate derives from an object's points, for
 * lines, angles, areas, circles, perpendiculars, polylines and counted points. MakeObject supplies
 * a kind, its points, a scale for x and y, and whether the object is still being created;
 * Calculate then writes lengths, angles and areas into the result slots and derived points such as
 * centres and label anchors behind the defining ones. Results are scaled, but points stay in
 * unscaled coordinates. Some derived points are set just while the object is created, so several
 * tests calculate once, mark the object finished and calculate again.
 */
#include "measure/AngleTwoLine.h"
#include "measure/LengthCircle.h"
#include "measure/MeasureGeometry.h"
#include "tests/measure/MeasureTestObjects.h"

#include "platform/WideText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

std::u16string Label(CMeasureBase& object, double value, int32_t number, int32_t axis)
{
    // The returned string is built up to the terminator, so FormatLabel must end its text within
    // the 64 units.
    char16_t text[64];
    EXPECT_EQ(object.FormatLabel(text, 64, value, number, 1, u"m", axis), 1);
    return text;
}

void ExpectPoint(const CMeasureBase& object, int32_t i, double x, double y)
{
    // Computed coordinates carry rounding errors, hence the tolerance; the message names the point
    // that is off.
    EXPECT_NEAR(object.Point(i).x, x, 1e-9) << "P" << i;
    EXPECT_NEAR(object.Point(i).y, y, 1e-9) << "P" << i;
}

}  // namespace

TEST(MeasureCalculation, DistanceLabels)
{
    auto line = MakeObject(MK_LINE, {{0, 0}, {10, 7.4}});
    // Axis 1 puts X: in front, axis 2 puts Y:, and axis 0 nothing. The axis comes before the
    // number, and number 0 leaves the number out.
    const struct {
        double value;
        int32_t number;
        int32_t axis;
        const char16_t* text;
    } cases[] = {
        {12.3456, 3, 0, u"3: 12.35um"}, {10.0, 3, 1, u"X:3: 10.00um"}, {7.4, 3, 2, u"Y:3: 7.40um"},
        {12.3456, 0, 0, u"12.35um"},    {10.0, 0, 1, u"X:10.00um"},    {7.4, 0, 2, u"Y:7.40um"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Label(*line, c.value, c.number, c.axis), c.text) << ToUtf8(c.text);
    char16_t text[64];
    line->FormatLabel(text, 64, 2.5, 4, 0, u"°", 0);  // a number needs the unit flag
    EXPECT_EQ(std::u16string(text), u"2.50°");

    // 0 and 10 decimals fall back to one place, as in FormatValue; 3 is used as given.
    for (const auto& [decimals, text] : {std::pair{0, u"X:1.5um"}, std::pair{1, u"X:1.5um"},
                                         std::pair{10, u"X:1.5um"}, std::pair{3, u"X:1.500um"}}) {
        line->m_Decimals = decimals;
        EXPECT_EQ(Label(*line, 1.5, 0, 1), text) << decimals;
    }
}

TEST(MeasureCalculation, DistanceScalesEachAxisAndPlacesItsLabelWhileCreated)
{
    auto line = MakeObject(MK_LINE, {{2, 2}, {5, 6}}, 2.0, 0.5, true);
    // The differences are 3 and 4. Scaled they become 3 * 2 = 6 and 4 * 0.5 = 2, so the length is
    // sqrt(36 + 4). Scaling the unscaled length 5 would be wrong with unequal axes. The label goes
    // to the unscaled midpoint (3.5, 4).
    line->Calculate(0, 0);
    EXPECT_DOUBLE_EQ(line->Result(1), 6.0);
    EXPECT_DOUBLE_EQ(line->Result(2), 2.0);
    EXPECT_DOUBLE_EQ(line->Result(0), std::sqrt(40.0));
    ExpectPoint(*line, 2, 3.5, 4);
    line->m_PointCount = 2;  // finished: the label stays where it is
    // The new midpoint would be (5.5, 5.5); the label must not follow it.
    line->SetPoint(1, {9, 9});
    line->Calculate(0, 0);
    ExpectPoint(*line, 2, 3.5, 4);
}

TEST(MeasureCalculation, ThreePointAngles)
{
    // The vertex is the second point, (10, 0), and the first arm runs to (0, 0). An end at (0, 10)
    // therefore gives 45 degrees, and one at (5, 0) lies on the first arm and gives 0.
    const struct {
        DPOINT p2;
        double angle;
    } cases[] = {{{10, 10}, 90}, {{20, 0}, 180}, {{5, 0}, 0}, {{0, 10}, 45}};
    for (const auto& c : cases) {
        auto angle = MakeObject(MK_ANGLETRIGONE, {{0, 0}, {10, 0}, c.p2});
        angle->Calculate(0, 0);
        EXPECT_NEAR(angle->Result(0), c.angle, 1e-5) << c.p2.x << "," << c.p2.y;
    }
}

TEST(MeasureCalculation, TwoLineAngles)
{
    // P0-P1 and P2-P3 are the two lines. P5 receives their crossing, also when it lies beyond a
    // segment: y = x meets x = 20 at (20, 20). P4 and P6 receive the end of each line farther from
    // the crossing, here (0, 0) and (20, 0), as (20, 30) is just 10 away.
    const struct {
        DPOINT p2, p3;
        DPOINT end1, crossing, end2;
    } cases[] = {
        {{20, 0}, {20, 30}, {0, 0}, {20, 20}, {20, 0}},  // second line vertical
        {{0, 20}, {30, 20}, {0, 0}, {20, 20}, {0, 20}},  // second line horizontal
    };
    for (const auto& c : cases) {
        auto angle = MakeObject(MK_ANGLETWOLINE, {{0, 0}, {10, 10}, c.p2, c.p3});
        ASSERT_EQ(angle->Calculate(0, 0), 1);
        EXPECT_NEAR(angle->Result(0), 45.0, 1e-5);
        ExpectPoint(*angle, 4, c.end1.x, c.end1.y);
        ExpectPoint(*angle, 5, c.crossing.x, c.crossing.y);
        ExpectPoint(*angle, 6, c.end2.x, c.end2.y);
    }
}

TEST(MeasureCalculation, ParallelAndPerpendicularLinesSetArmsAndRefreshTheRow)
{
    QTreeWidget list;
    list.setColumnCount(4);
    // Parallel lines have no crossing, so the mean stands in: x is (0 + 10 + 0 + 10) / 4 = 5 and y
    // is (0 + 10 + 5 + 15) / 4 = 7.5. In the last case both ends of the second line are equally
    // far from (10, 10), and its second point is taken.
    const struct {
        DPOINT p0, p1, p2, p3;
        double angle;
        DPOINT end1, crossing, end2;
    } cases[] = {
        // parallel: every arm point at the mean of the four points
        {{0, 0}, {10, 10}, {0, 5}, {10, 15}, 0, {5, 7.5}, {5, 7.5}, {5, 7.5}},
        {{3, 0}, {3, 10}, {8, 2}, {8, 4}, 0, {5.5, 4}, {5.5, 4}, {5.5, 4}},
        // a vertical and a horizontal line meet at (x of the vertical, y of the horizontal)
        {{3, 0}, {3, 10}, {5, 7}, {20, 7}, 90, {3, 0}, {3, 7}, {20, 7}},
        {{5, 7}, {20, 7}, {3, 0}, {3, 10}, 90, {20, 7}, {3, 7}, {3, 0}},
        // slanted perpendicular lines
        {{0, 0}, {10, 10}, {0, 20}, {20, 0}, 90, {0, 0}, {10, 10}, {20, 0}},
    };
    for (const auto& c : cases) {
        auto angle = MakeObject(MK_ANGLETWOLINE, {c.p0, c.p1, c.p2, c.p3});
        angle->m_hList = &list;
        // Emptied before the row is added, so that row 0 belongs to the object of this case.
        list.clear();
        angle->AddRows();
        ASSERT_EQ(angle->Calculate(0, 0), 1);
        // Compared exactly: parallel and perpendicular lines must give 0 and 90 without rounding
        // residue.
        EXPECT_EQ(angle->Result(0), c.angle);
        ExpectPoint(*angle, 4, c.end1.x, c.end1.y);
        ExpectPoint(*angle, 5, c.crossing.x, c.crossing.y);
        ExpectPoint(*angle, 6, c.end2.x, c.end2.y);
        // No UpdateRows is called here, so Calculate itself must have written the angle into
        // column 2.
        EXPECT_EQ(list.topLevelItem(0)->text(2), QString::number(c.angle, 'f', 2));
    }
}

TEST(MeasureCalculation, ThreePointRectangleOnAHorizontalBase)
{
    auto rect = MakeObject(MK_AREARECT, {{0, 0}, {10, 0}, {4, 7}}, 2.0, 3.0, true);
    rect->Calculate(0, 0);
    // The third point sets just the height: its x of 4 does not matter, and the corners are (0,
    // 0), (10, 0), (10, 7) and (0, 7).
    EXPECT_DOUBLE_EQ(rect->Result(0), 10 * 2.0 * 7 * 3.0);
    ExpectPoint(*rect, 3, 5, 3.5);  // the centre of the four corners

    // A slanted base: side (0,0)-(3,4) of length 5, opposite side through (4,-3).
    auto slanted = MakeObject(MK_AREARECT, {{0, 0}, {3, 4}, {4, -3}});
    slanted->Calculate(0, 0);
    // The distance of (4, -3) from the base line is |3 * -3 - 4 * 4| / 5 = 5, times the base
    // length 5.
    EXPECT_NEAR(slanted->Result(0), 25.0, 1e-9);

    // With two points they are opposite corners: 4 wide and 3 high. The centre still goes to P3,
    // as with three points.
    auto twoCorners = MakeObject(MK_AREARECT, {{1, 1}, {5, 4}}, 1.0, 1.0, true);
    twoCorners->Calculate(0, 0);
    EXPECT_DOUBLE_EQ(twoCorners->Result(0), 12.0);
    ExpectPoint(*twoCorners, 3, 3, 2.5);
}

TEST(MeasureCalculation, ParallelogramIsTheDrawnShapesArea)
{
    auto shape = MakeObject(MK_AREARHOMBUS, {{0, 0}, {10, 0}, {15, 10}}, 0.5, 3.0);
    shape->Calculate(0, 0);
    // Base 10 times height 10 is 100, scaled by both axes. The slant of the side does not change
    // the area.
    EXPECT_DOUBLE_EQ(shape->Result(0), 100 * 0.5 * 3.0);

    auto creating = MakeObject(MK_AREARHOMBUS, {{0, 0}, {10, 0}, {15, 10}}, 1.0, 1.0, true);
    creating->Calculate(0, 0);
    EXPECT_DOUBLE_EQ(creating->Result(0), 100.0);
    // The centre is the middle of the diagonal from P0 to P2.
    ExpectPoint(*creating, 3, 7.5, 5);
}

TEST(MeasureCalculation, CircleWhileCreatedAndFinished)
{
    auto circle = MakeObject(MK_CIRCLE, {{15, 10}, {10, 15}, {5, 10}}, 4.0, 1.0, true);
    circle->Calculate(0, 0);
    // P3 receives the centre and P4 the radius, in both coordinates. Results 0 to 3 are radius,
    // diameter, circumference and area; lengths use the geometric mean of the two scales, the area
    // their product.
    ExpectPoint(*circle, 3, 10, 10);
    ExpectPoint(*circle, 4, 5, 5);
    EXPECT_NEAR(circle->Result(0), 2.0 * 5, 1e-9);  // sqrt(4 * 1) per pixel
    EXPECT_NEAR(circle->Result(1), 2.0 * 10, 1e-9);
    EXPECT_NEAR(circle->Result(2), 2.0 * 10 * kMeasurePi, 1e-9);
    EXPECT_NEAR(circle->Result(3), 25 * kMeasurePi * 4.0, 1e-9);

    circle->m_Id = 5;  // finished: the radius is P4.x whatever the rim points say
    circle->SetPoint(4, {2, 2});
    circle->Calculate(0, 0);
    // Radius 2 gives a diameter of 4, times the scale 2. Recalculating from the rim points would
    // give 20 instead.
    EXPECT_NEAR(circle->Result(1), 2.0 * 4, 1e-9);

    // Collinear rim points: no circle at all.
    auto flat = MakeObject(MK_AREACIRCLE, {{30, 40}, {31, 41}, {32, 42}}, 1.0, 1.0, true);
    flat->Calculate(0, 0);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(flat->Result(i), 0.0);
    // With no circle to fit, the centre falls back to the first rim point and the radius to 0.
    ExpectPoint(*flat, 3, 30, 40);
    ExpectPoint(*flat, 4, 0, 0);
}

TEST(MeasureCalculation, TwoCircles)
{
    auto circles = MakeObject(MK_TWOCIRCLE, {{15, 10}, {10, 15}, {5, 10}, {43, 10}, {40, 13}, {37, 10}}, 1.0,
                              4.0, true);
    // Points 0 to 2 define the first circle and 3 to 5 the second; centre and radius follow for
    // each in P6 to P9. The scale is sqrt(1 * 4) = 2, giving diameters 20 and 12. The centres lie
    // 30 apart along x, yet the result is 60: this distance uses the mean scale too, not the x
    // scale of 1.
    circles->Calculate(0, 0);
    ExpectPoint(*circles, 6, 10, 10);
    ExpectPoint(*circles, 7, 5, 5);
    ExpectPoint(*circles, 8, 40, 10);
    ExpectPoint(*circles, 9, 3, 3);
    EXPECT_NEAR(circles->Result(0), 20, 1e-9);
    EXPECT_NEAR(circles->Result(1), 12, 1e-9);
    EXPECT_NEAR(circles->Result(2), 60, 1e-9);
}

TEST(MeasureCalculation, PerpendicularDistancesAndLabels)
{
    // The label lies halfway between P2 and the foot of its perpendicular on the base. In the
    // slanted case the foot of (0, 2) is (1, 1), so the differences 1 and 1 scale to 2 and 3, and
    // the label is at (0.5, 1.5).
    const struct {
        DPOINT p0, p1, p2;
        double distance;
        DPOINT label;
    } cases[] = {
        {{5, 0}, {5, 10}, {9, 3}, 4 * 2.0, {7, 3}},    // vertical base: horizontal distance (x scaled by 2)
        {{0, 5}, {10, 5}, {3, 8}, 3 * 3.0, {3, 6.5}},  // horizontal base: vertical distance (y scaled by 3)
        {{0, 0}, {10, 10}, {0, 2}, std::hypot(2.0, 3.0), {0.5, 1.5}},
    };
    for (const auto& c : cases) {
        auto vertical = MakeObject(MK_VERTICAL, {c.p0, c.p1, c.p2}, 2.0, 3.0);
        ASSERT_EQ(vertical->Calculate(0, 0), 1);
        EXPECT_NEAR(vertical->Result(2), c.distance, 1e-9);
        EXPECT_NEAR(vertical->m_Points2[2].x, c.label.x, 1e-9);
        EXPECT_NEAR(vertical->m_Points2[2].y, c.label.y, 1e-9);
    }
    auto tooFew = MakeObject(MK_VERTICAL, {{0, 0}, {1, 1}});
    // Without a third point there is no distance, and Calculate reports 0.
    EXPECT_EQ(tooFew->Calculate(0, 0), 0);
}

TEST(MeasureCalculation, PolylineLengthsAndLabelsBeyondTheFirstTen)
{
    auto line = MakeObject(MK_CONTLINE, {});
    // A zigzag with steps of 3 across and 4 up or down, so each of the 11 segments has length 5.
    for (int32_t i = 0; i < 12; ++i)
        line->SetPoint(i, {double(i * 3), double(i % 2 * 4)});
    line->m_PointCount = 12;
    line->m_Points2.Free();  // as a record reader leaves it
    line->m_PointInts.Free();
    ASSERT_EQ(line->Calculate(0, 0), 1);
    // Slot 0 holds the total and slot i the segment ending at point i. Labels follow the same
    // numbering, with the total's label one past the last point, so twelve points need 13 slots
    // and Calculate must rebuild the freed arrays.
    EXPECT_NEAR(line->Result(0), 11 * 5.0, 1e-9);
    EXPECT_NEAR(line->Result(11), 5.0, 1e-9);
    ASSERT_GE(line->m_Points2.Count(), 13);
    EXPECT_NEAR(line->m_Points2[11].x, 31.5, 1e-9);
    EXPECT_NEAR(line->m_Points2[12].y, 2 + 20.0, 1e-9);  // the total: 20 below the last midpoint

    // A label dragged by hand stays.
    line->m_PointInts[3] = 1;
    line->m_Points2[3] = {100, 100};
    line->SetPoint(3, {50, 50});
    line->Calculate(0, 0);
    EXPECT_EQ(line->m_Points2[3].x, 100);
    EXPECT_NEAR(line->m_Points2[4].x, (50 + 12) / 2.0, 1e-9);

    auto one = MakeObject(MK_CONTLINE, {{1, 1}});
    EXPECT_EQ(one->Calculate(0, 0), 0);
}

TEST(MeasureCalculation, CircleKindsBehaveAlike)
{
    QTreeWidget list;
    list.setColumnCount(4);
    std::unique_ptr<CMeasureBase> circles[2] = {
        MakeObject(MK_CIRCLE, {{15, 10}, {10, 15}, {5, 10}}, 2.0, 2.0, true),
        MakeObject(MK_AREACIRCLE, {{15, 10}, {10, 15}, {5, 10}}, 2.0, 2.0, true)};
    for (auto& circle : circles) {
        // Calculated while still being created, so that centre and radius are filled in before the
        // id and point count mark the circle as finished.
        circle->Calculate(0, 0);
        circle->m_Id = circle->m_Kind + 100;
        circle->m_PointCount = 3;
        circle->m_hList = &list;
        circle->AddRows();
        circle->UpdateRows();
    }
    // Each circle adds four rows, so row k of the first matches row k + 4 of the second.
    ASSERT_EQ(list.topLevelItemCount(), 8);
    for (int32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(circles[0]->Result(k), circles[1]->Result(k));
        // Column 0 is left out because it holds the row number, which differs between the two
        // circles.
        for (int column = 1; column < 4; ++column)
            EXPECT_EQ(list.topLevelItem(k)->text(column), list.topLevelItem(k + 4)->text(column));
    }
    // The centre, a rim point and a spot far outside. Both kinds must return the same hit and grab
    // the same point.
    for (const auto& [x, y] : {std::pair{10.0, 10.0}, std::pair{15.0, 10.0}, std::pair{30.0, 30.0}}) {
        EXPECT_EQ(circles[0]->HitTestCircle(x, y, 1), circles[1]->HitTestCircle(x, y, 1));
        EXPECT_EQ(circles[0]->m_GrabbedPoint, circles[1]->m_GrabbedPoint);
    }
}

TEST(MeasureCalculation, CountedPoints)
{
    auto points = MakeObject(MK_COUNTPOINTS, {{1, 1}, {2, 2}, {3, 3}});
    EXPECT_EQ(points->Calculate(0, 0), 1);
    // The result is the number of points, unaffected by scale or position.
    EXPECT_EQ(points->Result(0), 3.0);
    points->m_PointCount = 0;
    EXPECT_EQ(points->Calculate(0, 0), 0);  // no point left: the row goes, but there is none
}
