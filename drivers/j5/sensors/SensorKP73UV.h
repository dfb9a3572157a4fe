#pragma once
// The monochrome UV head behind its own controller.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorKP73UV : public CSensorBase {
public:
    CSensorKP73UV(CControllerBase* controller, uint8_t busAddress);

    // The head's defect-pixel correction level 0 to 8 in FPGA 0x90; boards
    // without bit 15 or 12 in their revision word switch their line timing
    // with it.
    int32_t SetDefectPixelCorrection(int32_t level) override;
    int32_t GetDefectPixelCorrection(int32_t* level) override;
    // The head's conversion result; 0 when a transfer fails or the head
    // stays busy.
    int32_t GetTemperature(double* celsius) override;
    // FPGA 0x13 high and 0x12 low, read once (10 attempts 100 ms apart) and kept.
    int32_t GetBoardRevisionWord(uint16_t* word);

    int32_t m_HeadLineLength = 0;
    std::atomic<uint16_t> m_BoardRevisionWord{0};

private:
    void SwitchLineTiming(bool corrected);
    void ReadHeadLineLength();
};
