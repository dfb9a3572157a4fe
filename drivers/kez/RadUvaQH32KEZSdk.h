#pragma once
// The QH32-KEZ camera (kind 80), 2592 x 1944: the NP47-KEZ window with its
// own offsets and mode 18, no sensor start-up list, mirrors in register 32
// (the vertical one also moves the row start by one on an even height) that
// settle 300 ms when they change, and one frame transfer started after each
// 8/16-bit selection and at the end of Open.
#include "drivers/kez/RadUvaNP47KEZSdk.h"

class CRadUvaQH32KEZSdk : public CRadUvaNP47KEZSdk {
public:
    using CRadUvaNP47KEZSdk::SetExtTrigger;

    CRadUvaQH32KEZSdk();

    // FPGA register 11 := 1 or 0, register 30: on with option 1 sets 0x310,
    // on with another option 0x300 (0x10 cleared), off clears 0x310. 0 when
    // a write fails, else 1.
    int32_t SetExtTrigger(int32_t on) override;
    int32_t SetExtTrigger(int32_t on, int32_t option) override;
    // Bit 14 (horizontal) or 15 (vertical) of register 32 for on = 1; the
    // flag is then read back from the sensor. Answer 0.
    int32_t SetMirrorH(int32_t on) override;
    int32_t SetMirrorV(int32_t on) override;
    // The flag from register 32 (0 when it cannot be read).
    void ReadMirrorHState();
    void ReadMirrorVState();

protected:
    void InitSensor() override {}
    void OpenSettings() override;
    void AfterWindow() override;

private:
    // Register := its value with bit set or cleared; true when it changed.
    bool PutBit(uint16_t reg, uint32_t bit, bool set);
};
