/*
 * Moves a cross line between an object and its packed stored form; MakeRecord takes any
 * measurement object, as it reads base members only.
 */
#include "measure/DrawCrossLine.h"

#include "measure/MeasureRecord.h"

#include <cstring>

int32_t CDrawCrossLine::LoadFromRecord(const uint8_t* record, size_t size)
{
    if (!record || size < sizeof(CROSSLINERECORD))
        return 0;
    // The arrays grow before any field is set, so a failed allocation leaves the kind, point and
    // style as they were.
    if (!m_Points.Grow(10) || !m_Results.Grow(10) || !m_Selected.Grow(10))
        return 0;
    CROSSLINERECORD stored;
    std::memcpy(&stored, record, sizeof stored);
    m_PointCount = 1;
    m_Kind = stored.Kind;
    m_Points[0] = {stored.x, stored.y};
    m_PenColor = stored.PenColor;
    m_PenWidth = stored.PenWidth;
    m_Font = stored.Font;
    m_TextColor = stored.TextColor;
    // Must follow the assignments, since it works on the style values just read.
    ClampMeasureStyle(*this);
    return 1;
}

CROSSLINERECORD CDrawCrossLine::MakeRecord(const CMeasureBase& object)
{
    CROSSLINERECORD record = {};
    record.Kind = object.m_Kind;
    if (object.m_Points.Count() > 0) {
        record.x = object.m_Points[0].x;
        record.y = object.m_Points[0].y;
    }
    record.PenColor = object.m_PenColor;
    record.PenWidth = object.m_PenWidth;
    record.Font = object.m_Font;
    record.TextColor = object.m_TextColor;
    return record;
}
