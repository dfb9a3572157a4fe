#pragma once
// The HN79-KEZ (kind 95), 2456 x 2058: a camera of 16-bit registers.
#include "drivers/kez/RadUvaKEZCcdSdk.h"

class CRadUvaHN79KEZSdk : public CRadUvaKEZCcdSdk {
public:
    // Built, opened on unit 0 and set to the model's defaults.
    CRadUvaHN79KEZSdk();
};
