#pragma once
// The RH43-KEZ camera (kinds 8 and 12), 1280 x 720: the RH24-KEZ's members
// with its own programme, floors and mirrors in register 2.
#include "drivers/kez/RadUvaRH24KEZSdk.h"

class CRadUvaRH43KEZSdk : public CRadUvaRH24KEZSdk {
public:
    explicit CRadUvaRH43KEZSdk(int32_t variant);
    static const KEZRHMODEL& ModelRow();
    // Register 2 bit 1 (horizontal) or bit 0 (vertical) cleared for on, set
    // for off, between register 1 := 1 and := 0; the flag kept; always 0.
    int32_t SetMirrorH(int32_t on) override;
    int32_t SetMirrorV(int32_t on) override;
};
