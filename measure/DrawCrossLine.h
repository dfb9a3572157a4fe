#pragma once
// The cross line (kind 11): a crossing point drawn as a horizontal and a
// vertical line through the image, with its own pen, font and text colour.
#include "measure/MeasureBase.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// The stored form of a cross line (in the cross-line file after each slot's
// length, and in measurement records after their size), little-endian.
struct CROSSLINERECORD {
    int32_t Kind;        // 11
    double x;            // crossing point, image pixels
    double y;
    uint32_t PenColor;   // COLORREF
    int32_t PenWidth;
    LOGFONTW Font;
    uint32_t TextColor;  // COLORREF
};
#pragma pack(pop)
static_assert(sizeof(CROSSLINERECORD) == 124);
static_assert(offsetof(CROSSLINERECORD, x) == 4);
static_assert(offsetof(CROSSLINERECORD, PenColor) == 20);
static_assert(offsetof(CROSSLINERECORD, Font) == 28);
static_assert(offsetof(CROSSLINERECORD, TextColor) == 120);

class CDrawCrossLine : public CMeasureBase {
public:
    CDrawCrossLine() = default;
    CMeasureBase* Clone() const override { return new CDrawCrossLine(*this); }

    // With no record (or fewer than 124 bytes) returns 0 and changes nothing.
    // Otherwise grows the point, result and selection arrays by 10 zeroed
    // entries each, sets the point count to 1 and takes the kind, the point,
    // the pen, the font (its face name ended inside its field) and the text
    // colour from the record; returns 1.
    int32_t LoadFromRecord(const uint8_t* record, size_t size) override;

    // The stored form of any object: its kind, first point (0, 0 when it has
    // none), pen, font and text colour.
    static CROSSLINERECORD MakeRecord(const CMeasureBase& object);
};
