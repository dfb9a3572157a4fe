#pragma once
// A parallelogram's area (kind 8): P0, P1, P2 three corners, the fourth
// P0 + P2 - P1; P3 the label position. Result 0 is the area.
#include "measure/MeasureBase.h"

class CAreaRhombus : public CMeasureBase {
public:
    CMeasureBase* Clone() const override { return new CAreaRhombus(*this); }
    int32_t Calculate(int32_t imageWidth, int32_t imageHeight) override;
    bool RowText(int32_t k, ROWTEXT& text) const override;

    // With three points: the area of the drawn parallelogram,
    // |(P0 - P1) x (P2 - P1)| times both lengths per pixel. While fewer than
    // three points are placed the label goes to the midpoint of P0 and P2.
    // Then the row. Returns 1.
    int32_t CalcRhombusArea();
};
