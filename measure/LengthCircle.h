#pragma once
// A circle through three rim points (kinds 1 and 6, which differ only in
// the tool that made them): P0 to P2 on the rim, P3 the centre, P4 the
// radius in pixels in both coordinates. Results: 0 radius, 1 diameter,
// 2 circumference, 3 area.
#include "measure/MeasureBase.h"

class CLengthCircle : public CMeasureBase {
public:
    CMeasureBase* Clone() const override { return new CLengthCircle(*this); }
    int32_t Calculate(int32_t imageWidth, int32_t imageHeight) override;
    int32_t RowCount() const override { return 4; }
    bool RowText(int32_t k, ROWTEXT& text) const override;

    // A finished object takes its radius from P4.x; one being created finds
    // the circle through P0, P1, P2 (radius 0 and centre P0 when there is
    // none) and stores it as P3 and P4. The lengths scale by the square
    // root of the two lengths per pixel, the area by their product. Then
    // the rows. Returns 1.
    int32_t CalcCircle();
    // Reads the selected state of the object's four rows into elements 0
    // to 3 of m_Selected. 1, or 0 without a list or row.
    int32_t ReadCircleRowSelection();
};
