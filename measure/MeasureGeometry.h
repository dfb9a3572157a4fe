#pragma once
// Line, perpendicular and circle helpers of the measurement calculations,
// the hit test and the drawing. Coordinates are image pixels.
#include "measure/MeasureTypes.h"

#include <cstdint>

// Slope values that mark a vertical line (equal x) and a horizontal line
// (equal y); a computed slope equal to one of them counts as that line.
inline constexpr double kSlopeVertical = 9999.9;
inline constexpr double kSlopeHorizontal = 9998.9;
// Pi as the single-precision value, and the divisor that turns radians
// into turns (times 360 gives degrees).
inline constexpr double kMeasurePi = 3.1415927410125732;
inline constexpr double kRadiansPerTurn = 6.2831853;

// Degrees of an angle in radians: radians / 6.2831853 * 360.
double RadiansToDegrees(double radians);

// The line through p and q: vertical (slope kSlopeVertical, perpendicular
// kSlopeHorizontal, intercept p.x), horizontal (kSlopeHorizontal,
// kSlopeVertical, intercept p.y) or slope (p.y - q.y) / (p.x - q.x) with
// intercept p.y - slope * p.x and perpendicular slope
// (q.x - p.x) / (p.y - q.y). Returns 1.
int32_t LineEquation(DPOINT p, DPOINT q, double& slope, double& intercept, double& perpendicular);

// The foot of the perpendicular from point onto the line of that slope and
// intercept (the sentinels above included). Writes and returns it.
DPOINT PerpendicularFoot(DPOINT& foot, DPOINT point, double slope, double intercept);

// The circle through three points. Collinear or coinciding points give 0
// and write nothing. Otherwise the centre is written; when the squared
// radius is not positive the result is 0 and the radius is not written,
// else the radius is written and the result is 1.
int32_t CircleFromThreePoints(DPOINT first, DPOINT second, DPOINT third, DPOINT& centre, double& radius);

// The angle between two directions in degrees: their difference, taken
// as 360 minus it when above 180 (0 to 180 for directions in 0 to 360).
double AngleBetween(double a, double b);
// The length of b - a with its x scaled by xPerPixel and y by yPerPixel.
double ScaledLength(DPOINT a, DPOINT b, double xPerPixel, double yPerPixel);
// The pixel distance between two points.
double PointDistance(DPOINT a, DPOINT b);
// The midpoint of two points.
DPOINT MidPoint(DPOINT a, DPOINT b);
// Whether (x, y) lies in the half-open box of half-width tolerance around
// point: point.x - t <= x < point.x + t, and the same in y.
bool InHitBox(DPOINT point, double x, double y, double tolerance);
// Whether (x, y) lies on the rim band of a circle: its distance from the
// centre between radius - t and radius + t, both ends included.
bool OnRimBand(DPOINT centre, double radius, double x, double y, double tolerance);
