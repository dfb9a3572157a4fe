#pragma once
// A scale bar (kind 12): P0 its start, P1 its end, P2 their midpoint (the
// handle that drags the whole bar). No values, no rows.
#include "measure/MeasureBase.h"

class CDrawScale : public CMeasureBase {
public:
    CMeasureBase* Clone() const override;
};
