#pragma once
// Makes the object of a measurement kind: for the control panel's tools,
// the mouse input and the record reader.
#include "measure/MeasureBase.h"

// A new object of the kind's class (kinds 1 and 6 share CLengthCircle)
// with m_Kind set and every other field zero; null for a code outside 0 to
// 14. The caller owns it.
CMeasureBase* CreateMeasureObject(MEASUREKIND kind);

// The style templates that armed objects copy.
struct MEASURESTYLES {
    const CMeasureBase* measure;    // every kind not named below
    const CMeasureBase* crossLine;  // kind 11
    const CMeasureBase* counter;    // kind 14
};

// An object of the kind ready to be placed: made as CreateMeasureObject
// does, then styled with CopyStyle from the kind's template (when that is
// given). Id 0 marks it as being created. Null for an unknown kind.
CMeasureBase* ArmMeasureObject(MEASUREKIND kind, const MEASURESTYLES& styles);
