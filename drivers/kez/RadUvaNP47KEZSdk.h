#pragma once
// The NP47-KEZ camera (kind 79), 2048 x 1536: its region modes live in
// registers 34 and 35 and its window starts at a fixed offset, rounded down
// to the binning step. The QH32-KEZ model shares the programme with its own
// mode bits and offsets.
#include "drivers/kez/RadUvaHN78KEZSdk.h"

// The window rule of a sensor with mode registers 34 and 35.
struct KEZMODEBITS {
    int32_t mode;
    uint16_t keep, set;
    int32_t f;
};
struct KEZWINDOW34 {
    KEZMODEBITS modes[5];  // the other modes keep & 0xFFC8 with f = 1
    int32_t columnAdd[3], rowAdd[3];  // for f = 1, 2, 4
    int32_t startAlign[3];            // start rounded down to this
    bool timingRegisters;             // registers 5 = 21 and 6 = 90
};

class CRadUvaNP47KEZSdk : public CRadUvaHN78KEZSdk {
public:
    using CRadUvaHN78KEZSdk::SetExtTrigger;

    CRadUvaNP47KEZSdk();

    // Register 30: on = 1 with option 1 sets 0x700, with another option
    // 0x100; off clears 0x700. FPGA register 11 := 1 or 0 (not checked).
    // 0 when the register write fails, else 1.
    int32_t SetExtTrigger(int32_t on) override;
    int32_t SetExtTrigger(int32_t on, int32_t option) override;
    // The access layer's form for kind 79 (on, 1, 1, 0): the first option counts.
    int32_t SetExtTrigger(int32_t on, int32_t option1, int32_t option2, int32_t option3) override;

protected:
    CRadUvaNP47KEZSdk(int32_t kind, const KEZWINDOW34& rule);
    void InitSensor() override;
    void OpenSettings() override;
    int32_t ProgramWindow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;
    // Called after the window registers (QH32-KEZ applies its mirrors again).
    virtual void AfterWindow() {}

private:
    const KEZWINDOW34& m_Rule;
};
