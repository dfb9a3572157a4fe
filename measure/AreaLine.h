#pragma once
// A polygon's area (kind 5): P0 to Pn-1 its vertices, Pn its label
// position (label flag 0 tells whether it was placed by hand). Result 0 is
// the area.
#include "measure/MeasureBase.h"

class CAreaLine : public CMeasureBase {
public:
    CMeasureBase* Clone() const override { return new CAreaLine(*this); }
    // The polygon area of a finished object; nothing (0) while it is being
    // created.
    int32_t Calculate(int32_t imageWidth, int32_t imageHeight) override;
    bool RowText(int32_t k, ROWTEXT& text) const override;

    // The pixels the filled polygon with its one-pixel outline covers in an
    // image of that size (CountPolygonPixels) times both lengths per pixel;
    // without an image the value is kept. With three or more points and a
    // label not placed by hand, Pn becomes the mean of the vertices. Then
    // the row. Returns 1.
    int32_t CalcPolygonArea(int32_t imageWidth, int32_t imageHeight);
};
