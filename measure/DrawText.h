#pragma once
// A text (kind 13): P0 the top-left corner of the text. No values, no rows.
#include "measure/MeasureBase.h"

class CDrawText : public CMeasureBase {
public:
    CMeasureBase* Clone() const override;

    char16_t m_Text[1024] = {};  // UTF-16, terminated
};
