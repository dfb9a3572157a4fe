#pragma once
// Perpendicular distances (kind 2): P0 and P1 on the base line, P2 to Pn-1
// the measured points; result i is the distance of Pi from the base line,
// label i its position. Rows sit at the index of the point they measure.
#include "measure/MeasureBase.h"

class CLengthVertical : public CMeasureBase {
public:
    CMeasureBase* Clone() const override { return new CLengthVertical(*this); }
    int32_t Calculate(int32_t imageWidth, int32_t imageHeight) override;
    // One row per measured point, at indexes 2 and up.
    int32_t RowCount() const override { return m_PointCount > 2 ? m_PointCount - 2 : 0; }
    int32_t RowIndexOffset() const override { return 2; }
    bool RowText(int32_t k, ROWTEXT& text) const override;
    // Removes the measured points whose rows are selected (m_Selected at
    // the point's index), with their rows. 0 when only the base line is
    // left (the caller then deletes the object) or without a list; else the
    // distances are recomputed and the result is 1.
    int32_t DeleteRows() override;

    // For each measured point: the foot on the base line, the scaled
    // distance to it, and, unless the label was placed by hand, the label
    // position halfway between them. Then the rows. 0 with fewer than
    // three points, else 1.
    int32_t CalcPerpendicularLengths();
};
