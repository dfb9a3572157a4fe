#pragma once
// The NH94-KEZ (kind 87), 1360 x 1024: its programme runs only for a new unit
// or after a clock change.
#include "drivers/kez/RadUvaKEZCcdSdk.h"

class CRadUvaNH94KEZSdk : public CRadUvaKEZCcdSdk {
public:
    // Built, opened on unit 0 and set to the model's defaults.
    CRadUvaNH94KEZSdk();
};
