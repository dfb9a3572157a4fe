#pragma once
// The YH62-KEZ (kind 85), 1360 x 1024: a CCD behind a timing generator with 10-bit
// register addresses; the programme runs on every Open.
#include "drivers/kez/RadUvaKEZCcdSdk.h"

class CRadUvaYH62KEZSdk : public CRadUvaKEZCcdSdk {
public:
    // Built, opened on unit 0 and set to the model's defaults.
    CRadUvaYH62KEZSdk();
};
