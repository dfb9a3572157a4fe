/*
 * Plane geometry for measuring, hit testing and drawing: line equations, perpendicular feet,
 * circles, angles and distances. LineEquation and PerpendicularFoot belong together, as special
 * slope values mark upright and level lines and change what the intercept means.
 */
#include "measure/MeasureGeometry.h"

#include <algorithm>
#include <cmath>

double RadiansToDegrees(double radians)
{
    return radians / kRadiansPerTurn * 360.0;
}

int32_t LineEquation(DPOINT p, DPOINT q, double& slope, double& intercept, double& perpendicular)
{
    // An upright line has no finite slope, so intercept carries its x instead; this case also
    // takes two equal points.
    if (p.x == q.x) {
        slope = kSlopeVertical;
        perpendicular = kSlopeHorizontal;
        intercept = p.x;
    } else if (p.y == q.y) {
        slope = kSlopeHorizontal;
        perpendicular = kSlopeVertical;
        intercept = p.y;
    } else {
        slope = (p.y - q.y) / (p.x - q.x);
        perpendicular = (q.x - p.x) / (p.y - q.y);
        intercept = p.y - slope * p.x;
    }
    return 1;
}

DPOINT PerpendicularFoot(DPOINT& foot, DPOINT point, double slope, double intercept)
{
    if (slope == kSlopeVertical) {
        foot = {intercept, point.y};
    } else if (slope == kSlopeHorizontal) {
        foot = {point.x, intercept};
    } else {
        // For slope 1, intercept 0 and the point (4,0), x is 4 / 2 = 2 and y is (4 - 2) / 1 + 0 =
        // 2.
        foot.x = (point.y * slope + point.x - slope * intercept) / (slope * slope + 1.0);
        foot.y = slope == 0.0 ? point.y : (point.x - foot.x) / slope + point.y;
    }
    return foot;
}

int32_t CircleFromThreePoints(DPOINT first, DPOINT second, DPOINT third, DPOINT& centre, double& radius)
{
    const double x1 = first.x, y1 = first.y, x2 = second.x, y2 = second.y, x3 = third.x, y3 = third.y;
    const double g = (y1 - y3) * (x1 - x2);
    const double h = (y1 - y2) * (x1 - x3);
    const double d = 2.0 * (g - h);
    // Zero when the points lie on one line or two coincide.
    if (d == 0.0)
        return 0;
    const double r = x1 * x1 - x3 * x3 + y1 * y1 - y3 * y3;
    const double t = x1 * x1 - x2 * x2 + y1 * y1 - y2 * y2;
    const double cy = ((x1 - x2) * r - (x1 - x3) * t) / d;
    const double cx = -((y1 - y2) * r - (y1 - y3) * t) / d;
    centre = {cx, cy};
    const double squared = cx * cx + cy * cy - (2.0 * y1 * cy + 2.0 * x1 * cx - x1 * x1 - y1 * y1);
    // centre is already written here, so a caller must not use it after a 0.
    if (!(squared > 0.0))
        return 0;
    radius = std::sqrt(squared);
    return 1;
}

double AngleBetween(double a, double b)
{
    // For angles from 0 to 360, the shorter way round: 350 and 10 differ by 340, which gives 20.
    const double d = std::max(a, b) - std::min(a, b);
    return d > 180.0 ? 360.0 - d : d;
}

double ScaledLength(DPOINT a, DPOINT b, double xPerPixel, double yPerPixel)
{
    // Each axis is scaled before the root, as their scales may differ.
    const double dx = (b.x - a.x) * xPerPixel, dy = (b.y - a.y) * yPerPixel;
    return std::sqrt(dx * dx + dy * dy);
}

double PointDistance(DPOINT a, DPOINT b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

DPOINT MidPoint(DPOINT a, DPOINT b)
{
    return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0};
}

bool InHitBox(DPOINT point, double x, double y, double tolerance)
{
    // Half open, so boxes laid edge to edge never both claim a point.
    return point.x - tolerance <= x && x < point.x + tolerance && point.y - tolerance <= y && y < point.y + tolerance;
}

bool OnRimBand(DPOINT centre, double radius, double x, double y, double tolerance)
{
    const double distance = PointDistance(centre, {x, y});
    return radius - tolerance <= distance && distance <= radius + tolerance;
}
