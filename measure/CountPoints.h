#pragma once
// Counted points (kind 14): P0 to Pn-1, one row in the counter list whose
// column 1 shows how many there are. Result 0 is the count.
#include "measure/MeasureBase.h"

class CCountPoints : public CMeasureBase {
public:
    CMeasureBase* Clone() const override { return new CCountPoints(*this); }
    int32_t Calculate(int32_t imageWidth, int32_t imageHeight) override;
    bool RowText(int32_t k, ROWTEXT& text) const override;
    // Deletes the object's first row only; 1, or 0 when it has none.
    int32_t DeleteRows() override;

    // With no point left the row goes (the result of DeleteRows);
    // otherwise result 0 is the number of points and the row shows it (1).
    int32_t CalcPointCount();
    // Removes counted point i, then counts again (CalcPointCount): the row
    // shows the new number, or goes with the last point. 0 when i is not a
    // point of the object.
    int32_t RemoveCountedPoint(int32_t i);
};
