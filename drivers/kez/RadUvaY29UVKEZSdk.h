#pragma once
// The Y29UV-KEZ (kind 86), 1360 x 1024: the YH62-KEZ's programme, plus the
// unit's own values of timing registers 16-24 when its configuration memory
// carries the tag.
#include "drivers/kez/RadUvaKEZCcdSdk.h"

class CRadUvaY29UVKEZSdk : public CRadUvaKEZCcdSdk {
public:
    // Built, opened on unit 0 and set to the model's defaults.
    CRadUvaY29UVKEZSdk();
};
