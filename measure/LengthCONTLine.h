#pragma once
// A polyline (kind 3): P0 to Pn-1 its vertices. Result 0 is the total
// length, result i the length of the segment from Pi-1 to Pi; label i
// belongs to segment i and label n to the total.
#include "measure/MeasureBase.h"

class CLengthCONTLine : public CMeasureBase {
public:
    CMeasureBase* Clone() const override { return new CLengthCONTLine(*this); }
    int32_t Calculate(int32_t imageWidth, int32_t imageHeight) override;
    // Row 0 the total, row i segment i.
    int32_t RowCount() const override { return m_PointCount > 0 ? m_PointCount : 0; }
    bool RowText(int32_t k, ROWTEXT& text) const override;
    // Removes the end point of each selected segment row, with its row; a
    // selected total, or fewer than three points left, removes every point
    // and row (0: the caller then deletes the object). 0 without a list;
    // otherwise the lengths are recomputed and the result is 1.
    int32_t DeleteRows() override;

    // The scaled segment lengths and their total; labels not placed by hand
    // go to each segment's midpoint, the total's 20 pixels below the last
    // one. Then the rows. 0 with fewer than two points, else 1.
    int32_t CalcPolylineLengths();
};
