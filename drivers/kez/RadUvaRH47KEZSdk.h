#pragma once
// The RH47-KEZ (kind 90), 1328 x 1048: an 8-bit-register sensor whose window
// the FPGA cuts; exposure in lines against the frame length.
#include "drivers/kez/RadUvaKEZCcdSdk.h"

class CRadUvaRH47KEZSdk : public CRadUvaKEZCcdSdk {
public:
    // Built, opened on unit 0 and set to the model's defaults.
    CRadUvaRH47KEZSdk();
};
