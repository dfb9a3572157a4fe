#pragma once
// The RK64-KEZ camera (kind 82), 3856 x 2764: the QP32-KEZ shape with its
// own start-up list and window numbers, gains (value & 0x7F) | 0x1100, and
// the clock in 0x302 and 0x30A. The QH28-KEZ and YH26-KEZ models share its
// gains and clock.
#include "drivers/kez/RadUvaQP32KEZSdk.h"

class CRadUvaRK64KEZSdk : public CRadUvaQP32KEZSdk {
public:
    CRadUvaRK64KEZSdk();

    // 0x302 and 0x30A := 4 / 1 / 2 for mode 1 / 2 / other; the getter
    // reads 0x302: 4 gives 1, 1 gives 2, anything else 0.
    int32_t SetPixelClockMode(int32_t mode) override;
    int32_t GetPixelClockMode(int32_t* mode) override;

protected:
    explicit CRadUvaRK64KEZSdk(int32_t kind);
    std::span<const KEZSTEP> StartupList() const override;
    // The clock value of a mode.
    static uint32_t ClockValue(int32_t mode);
};
