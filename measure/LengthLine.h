#pragma once
// The distance between two points (kind 0): P0 and P1 its ends, P2 the
// label position. Results: 0 length, 1 horizontal, 2 vertical length.
#include "measure/MeasureBase.h"

class CLengthLine : public CMeasureBase {
public:
    CMeasureBase* Clone() const override { return new CLengthLine(*this); }
    int32_t Calculate(int32_t imageWidth, int32_t imageHeight) override;
    int32_t RowCount() const override { return 3; }
    bool RowText(int32_t k, ROWTEXT& text) const override;

    // The three lengths, each axis scaled by its length per pixel; while
    // fewer than two points are placed, P2 becomes the midpoint of P0 and
    // P1. Then the rows. Returns 1.
    int32_t CalcLineLength();
};
