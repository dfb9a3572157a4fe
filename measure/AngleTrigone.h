#pragma once
// The angle at a vertex (kind 9): P0 and P2 the arm ends, P1 the vertex.
// Result 0 is the angle in degrees, 0 to 180.
#include "measure/MeasureBase.h"

class CAngleTrigone : public CMeasureBase {
public:
    CMeasureBase* Clone() const override { return new CAngleTrigone(*this); }
    int32_t Calculate(int32_t imageWidth, int32_t imageHeight) override;
    bool RowText(int32_t k, ROWTEXT& text) const override;

    // The angle between the arms on unscaled pixel coordinates, then the
    // row. Returns 1.
    int32_t CalcAngle3Points();
};
