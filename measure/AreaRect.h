#pragma once
// A rectangle's area (kind 7): two opposite corners, or P0-P1 one side and
// P2 on the opposite side; P3 the label position. Result 0 is the area.
#include "measure/MeasureBase.h"

class CAreaRect : public CMeasureBase {
public:
    CMeasureBase* Clone() const override { return new CAreaRect(*this); }
    int32_t Calculate(int32_t imageWidth, int32_t imageHeight) override;
    bool RowText(int32_t k, ROWTEXT& text) const override;

    // The area from two corners or from a side and a point opposite; while
    // the object is being placed the label goes to the rectangle's centre.
    // Other point counts keep the value. Then the row. Returns 1.
    int32_t CalcRectArea();
    // The corners opposite P0 and P1 of the rectangle with side P0-P1 whose
    // opposite side passes through P2.
    void OppositeCorners(DPOINT& c0, DPOINT& c1) const;
};
