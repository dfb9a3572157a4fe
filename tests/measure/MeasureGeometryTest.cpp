/*
 * Tables of worked cases pin down the plane geometry helpers: line equations, perpendicular feet,
 * circles through three points and the two mouse hit areas. Vertical and horizontal lines are
 * passed as marker slopes, and the foot calculation takes the same markers that the line equation
 * returns.
 */
#include "measure/MeasureGeometry.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

TEST(MeasureGeometry, LineEquationMarksVerticalBeforeHorizontal)
{
    // A vertical line returns its x as the intercept, here 3. For (0, 1) to (2, 5) the slope is 4
    // / 2 = 2, the intercept 1 and the perpendicular slope -1 / 2.
    const struct {
        DPOINT p, q;
        double slope, intercept, perpendicular;
    } cases[] = {
        {{3, 1}, {3, 9}, kSlopeVertical, 3, kSlopeHorizontal},
        {{3, 1}, {3, 1}, kSlopeVertical, 3, kSlopeHorizontal},  // one point: vertical first
        {{0, 4}, {7, 4}, kSlopeHorizontal, 4, kSlopeVertical},
        {{0, 1}, {2, 5}, 2.0, 1.0, -0.5},
        {{1, 1}, {3, -1}, -1.0, 2.0, 1.0},
    };
    for (const auto& c : cases) {
        double slope = 0, intercept = 0, perpendicular = 0;
        EXPECT_EQ(LineEquation(c.p, c.q, slope, intercept, perpendicular), 1);
        EXPECT_DOUBLE_EQ(slope, c.slope);
        EXPECT_DOUBLE_EQ(intercept, c.intercept);
        EXPECT_DOUBLE_EQ(perpendicular, c.perpendicular);
    }
}

TEST(MeasureGeometry, PerpendicularFoot)
{
    const struct {
        DPOINT point;
        double slope, intercept;
        DPOINT foot;
    } cases[] = {
        {{7, 5}, kSlopeVertical, 2, {2, 5}},
        {{7, 5}, kSlopeHorizontal, 2, {7, 2}},
        {{0, 2}, 1.0, 0.0, {1, 1}},   // onto y = x
        {{4, 9}, 0.0, 3.0, {4, 9}},   // slope 0 keeps y (the formula's own result)
    };
    for (const auto& c : cases) {
        DPOINT foot = {-1, -1};
        const DPOINT returned = PerpendicularFoot(foot, c.point, c.slope, c.intercept);
        EXPECT_DOUBLE_EQ(foot.x, c.foot.x);
        EXPECT_DOUBLE_EQ(foot.y, c.foot.y);
        EXPECT_EQ(returned.x, foot.x);
    }
}

TEST(MeasureGeometry, CircleFromThreePoints)
{
    DPOINT centre = {-1, -1};
    double radius = -1;
    // The three points lie 5 away from (10, 10).
    ASSERT_EQ(CircleFromThreePoints({15, 10}, {10, 15}, {5, 10}, centre, radius), 1);
    EXPECT_NEAR(centre.x, 10, 1e-12);
    EXPECT_NEAR(centre.y, 10, 1e-12);
    EXPECT_NEAR(radius, 5, 1e-12);

    // Collinear and coinciding points make no circle and write nothing.
    for (const auto& pts : {std::array<DPOINT, 3>{{{1, 1}, {2, 2}, {3, 3}}},
                            std::array<DPOINT, 3>{{{4, 5}, {4, 5}, {9, 1}}}}) {
        centre = {-1, -1};
        radius = -1;
        EXPECT_EQ(CircleFromThreePoints(pts[0], pts[1], pts[2], centre, radius), 0);
        EXPECT_EQ(centre.x, -1);
        EXPECT_EQ(radius, -1);
    }
}

TEST(MeasureGeometry, HitBoxIsHalfOpenRimBandClosed)
{
    const DPOINT p = {50, 50};
    EXPECT_TRUE(InHitBox(p, 40, 40, 10));
    // With t = 10 the box spans 40 up to but not including 60 on both axes.
    EXPECT_FALSE(InHitBox(p, 60, 50, 10));
    EXPECT_FALSE(InHitBox(p, 50, 60, 10));
    EXPECT_TRUE(InHitBox(p, 59.99, 59.99, 10));
    // The arguments are centre, radius, mouse x and y, and t. The distance is 80 - 50 = 30,
    // exactly 20 + 10; on the next line it is 10, exactly 20 - 10.
    EXPECT_TRUE(OnRimBand(p, 20, 80, 50, 10));   // radius + t
    EXPECT_TRUE(OnRimBand(p, 20, 60, 50, 10));   // radius - t
    EXPECT_FALSE(OnRimBand(p, 20, 80.01, 50, 10));
    EXPECT_DOUBLE_EQ(RadiansToDegrees(kMeasurePi), 180.0 * kMeasurePi / (kRadiansPerTurn / 2.0));
}
