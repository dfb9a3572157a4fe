#pragma once
// Whether an image point hits one object: its points, label positions or
// rims, tested in a fixed order per kind.
#include "measure/MeasureBase.h"

#include <cstdint>

// Tests the candidates of the object's kind in order (kinds outside 0 to
// 14 have none). A point is hit when (x, y) lies in its half-open box of
// half-width tolerance; a rim when the distance from its centre lies within
// tolerance of its radius, both ends included. The first hit sets
// m_GrabbedPoint (and, for the perpendicular and polyline kinds, m_SubIndex:
// 1 for a label, else 0) and gives 1; no hit gives 0. A point the object
// does not hold reads (0, 0).
int32_t HitTestObject(CMeasureBase& object, double x, double y, double tolerance);
