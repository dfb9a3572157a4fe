#pragma once
// The NP36-KEZ (kind 94), 1280 x 960: a timing generator with a long-exposure
// mode at 1002 and 1003.
#include "drivers/kez/RadUvaKEZCcdSdk.h"

class CRadUvaNP36KEZSdk : public CRadUvaKEZCcdSdk {
public:
    // Built, opened on unit 0 and set to the model's defaults.
    CRadUvaNP36KEZSdk();
};
