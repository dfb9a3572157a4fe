#pragma once
// The YN47-KEZ camera (kind 92), 2048 x 1536: the RP78-KEZ class with its
// own numbers.
#include "drivers/kez/RadUvaRP78KEZSdk.h"

class CRadUvaYN47KEZSdk : public CRadUvaRP78KEZSdk {
public:
    CRadUvaYN47KEZSdk();
    // The YN47-KEZ's numbers, without a camera.
    static const KEZWINDOWEDMODEL& ModelRow();
};
