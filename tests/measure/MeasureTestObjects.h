#pragma once
// Objects of a kind with a style and points, for the measurement tests.
#include "measure/MeasureFactory.h"

#include <initializer_list>
#include <memory>

// A styled object (unit micrometre, 2 decimals, given lengths per pixel)
// holding the points; finished (id 1, point count = points) unless
// creating is set (id 0, the last point then being the cursor).
inline std::unique_ptr<CMeasureBase> MakeObject(MEASUREKIND kind, std::initializer_list<DPOINT> points,
                                                double x = 1.0, double y = 1.0, bool creating = false)
{
    CMeasureBase style;
    style.m_Decimals = 2;
    style.m_XPerPixel = x;
    style.m_YPerPixel = y;
    std::unique_ptr<CMeasureBase> object(CreateMeasureObject(kind));
    object->CopyStyle(style);
    int32_t i = 0;
    for (const DPOINT& p : points)
        object->SetPoint(i++, p);
    object->m_PointCount = creating ? i - 1 : i;
    object->m_Id = creating ? 0 : 1;
    return object;
}
