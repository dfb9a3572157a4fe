#pragma once
// The HN63-KEZ (kind 93), 1600 x 1200: its programme runs on every Open; the
// frame size settles after a pulse of FPGA register 3.
#include "drivers/kez/RadUvaKEZCcdSdk.h"

class CRadUvaHN63KEZSdk : public CRadUvaKEZCcdSdk {
public:
    // Built, opened on unit 0 and set to the model's defaults.
    CRadUvaHN63KEZSdk();
};
