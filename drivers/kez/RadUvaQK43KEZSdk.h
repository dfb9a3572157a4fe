#pragma once
// The QK43-KEZ (kind 88): a timing generator with 8- and 16-bit register
// addresses; any window up to 3000 x 3000 reads the 2560 x 2008 frame.
#include "drivers/kez/RadUvaKEZCcdSdk.h"

class CRadUvaQK43KEZSdk : public CRadUvaKEZCcdSdk {
public:
    // Built, opened on unit 0 and set to the model's defaults.
    CRadUvaQK43KEZSdk();
};
