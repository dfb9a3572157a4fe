#pragma once
// The angle between two lines (kind 10): P0-P1 the first line, P2-P3 the
// second; P4 the end of the first arm, P5 the intersection, P6 the end of
// the second arm, all set by the calculation; P7 kept by editing. Result 0
// is the angle in degrees, 0 to 180.
#include "measure/MeasureBase.h"

class CAngleTwoLine : public CMeasureBase {
public:
    CMeasureBase* Clone() const override { return new CAngleTwoLine(*this); }
    int32_t Calculate(int32_t imageWidth, int32_t imageHeight) override;
    bool RowText(int32_t k, ROWTEXT& text) const override;

    // On unscaled pixel coordinates: parallel lines give 0 with P4 to P6 at
    // the mean of P0 to P3; perpendicular lines give 90 with the
    // intersection and arm ends set (a vertical and a horizontal line meet
    // at the vertical's x and the horizontal's y); otherwise the angle
    // between the arms from the intersection to the farther end of each
    // line. Then the row. Returns 1.
    int32_t CalcAngleTwoLines();

private:
    // The intersection of two lines that are not parallel.
    DPOINT Intersection(double s1, double b1, double s2, double b2) const;
    // P4 to P6 from the intersection and the farther end of each line.
    void SetArms(DPOINT intersection);
};
