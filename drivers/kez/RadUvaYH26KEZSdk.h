#pragma once
// The YH26-KEZ camera (kind 84), 1280 x 960: a sensor with 16-bit addresses
// started once per unit by a programme whose sequencer of 135 words the code
// is given only in part (the rest from "YH26-KEZ-sequencer.txt"), 2 x 2
// binning in 0x3032, a black level in 0x301E, and a horizontal mirror that
// re-arms 0x30D4.
#include "drivers/kez/RadUvaRK64KEZSdk.h"

class CRadUvaYH26KEZSdk : public CRadUvaRK64KEZSdk {
public:
    using CRadUvaRK64KEZSdk::SetExtTrigger;

    CRadUvaYH26KEZSdk();

    // FPGA register 11 := 1 or 0; 0x301A: on clears 0x4 and sets 0x900, off
    // clears 0x900 and sets 0x4. 0 on any failure, else 1.
    int32_t SetExtTrigger(int32_t on) override;
    int32_t SetExtTrigger(int32_t on, int32_t option) override;
    // Bit 14 of 0x3040 for on = 1, then 0x30D4 re-armed (bit 15 cleared
    // once when set, then set); the flag kept; 0.
    int32_t SetMirrorH(int32_t on) override;
    // 0x301E: the level (0 unread) / done / 300.
    int32_t GetBlackLevel();
    int32_t SetBlackLevel(int32_t level);
    int32_t GetBlackLevelDefault();
    // Whether the programme has run on the unit.
    int32_t ProgrammeDone() const { return m_ProgrammeDone; }

    static constexpr const char* kSequencerProgramme = "sequencer";
    static constexpr size_t kSequencerWords = 135;

protected:
    void BeforeSelect(int32_t index) override;
    void InitSensor() override;
    void OpenSettings() override;
    int32_t ProgramWindow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;

private:
    // The sequencer load; false when its words are not all at hand.
    bool LoadSequencer();
    int32_t m_ProgrammeDone = 0;
};
