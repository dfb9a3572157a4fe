#pragma once
// The QN76-KEZ (kind 89), 656 x 494: a camera of 16-bit registers at clock
// code 3 whatever the mode.
#include "drivers/kez/RadUvaKEZCcdSdk.h"

class CRadUvaQN76KEZSdk : public CRadUvaKEZCcdSdk {
public:
    // Built, opened on unit 0 and set to the model's defaults.
    CRadUvaQN76KEZSdk();
};
