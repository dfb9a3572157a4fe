#pragma once
// Two circles, three rim points each (kind 4): P0 to P2 and P3 to P5 on
// the rims, P6 and P8 the centres, P7 and P9 their radii in both
// coordinates. Results: 0 and 1 the diameters, 2 the distance of the
// centres.
#include "measure/MeasureBase.h"

class CLengthTwoCircle : public CMeasureBase {
public:
    CMeasureBase* Clone() const override { return new CLengthTwoCircle(*this); }
    int32_t Calculate(int32_t imageWidth, int32_t imageHeight) override;
    int32_t RowCount() const override { return 3; }
    bool RowText(int32_t k, ROWTEXT& text) const override;

    // A finished object takes centres and radii from P6 to P9; one being
    // created finds both circles (radius 0 and centre at the first rim
    // point when there is none) and stores them there. Lengths scale by
    // the square root of the two lengths per pixel. Then the rows. 1.
    int32_t CalcTwoCircles();
};
