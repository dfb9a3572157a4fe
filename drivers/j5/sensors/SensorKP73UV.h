#pragma once
// The monochrome UV head behind its own controller.
#include "drivers/j5/sensors/SensorBase.h"

class CSensorKP73UV : public CSensorBase {
public:
    CSensorKP73UV(CControllerBase* controller, uint8_t busAddress);
    int32_t IsSensorPresent() override;
    int32_t InitSensor() override;
    // Lines y to y + height (even) through the FPGA window; x 0 and width 2048 always.
    int32_t SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode) override;
    // The board revision word: FPGA registers 0x13 (high byte) and 0x12
    // (low byte), up to 10 attempts 100 ms apart, kept once read.
    int32_t GetBoardRevisionWord(uint16_t* word);
    // The board-information request, then registers 102/103.
    int32_t ReadHeadLineLength(int32_t* length);
    void WriteHeadLineLength(int32_t length);
    void ReadBoardInfo();
    // The head's defect-pixel correction level 0 to 8 in FPGA 0x90; boards
    // without bit 15 or 12 in their revision word switch their line timing
    // with it.
    int32_t SetDefectPixelCorrection(int32_t level) override;
    int32_t GetDefectPixelCorrection(int32_t* level) override;
    // The head's conversion result; 0 when a transfer fails or the head
    // stays busy.
    int32_t GetTemperature(double* celsius) override;

    int32_t m_HeadLineLength = 0;
    std::atomic<uint16_t> m_BoardRevisionWord{0};

    // ---- exposure (SensorHeadExposure.cpp) ----
    int32_t ApplyExposureUs(uint64_t microseconds) override;
    // ---- modes (SensorBoardModes.cpp) ----
    int32_t GetHdrMode() override;
    int32_t SetHdrMode(int32_t mode) override;
    int32_t IsGlobalResetAvailable() override;
    int32_t GetGlobalReset(int32_t* on) override;
    int32_t SetGlobalReset(int32_t on) override;
    // Bit 12 of the revision word, or a board-information version above 7.
    int32_t IsBoardInfoAvailable(int32_t useGiven, int32_t version) override;
    int32_t GetBoardInfo(int32_t* version, uint16_t* date, uint8_t* revision, uint8_t* subRevision) override;
private:
    // Bit 15 or 12 of the revision word: the board runs at the slower pixel
    // clock with its own line timing.
    bool IsVariantBoard();
    bool WaitRequestComplete();
    void SwitchLineTiming(bool corrected);
};
