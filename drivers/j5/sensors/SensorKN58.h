#pragma once
// The colour head reached through a window of FPGA registers with a strobe.
#include "drivers/j5/sensors/SensorBase.h"

#include <atomic>

class CSensorKN58 : public CSensorBase {
public:
    CSensorKN58(CControllerBase* controller, uint8_t busAddress);
    int32_t IsSensorPresent() override;
    int32_t InitSensor() override;
    // Lines y to y + height (even) through the FPGA window; 0 when the head never answers.
    int32_t SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode) override;
    // The board-information request, then registers 116-123 without a
    // version check.
    void ReadBoardInfo();
    int32_t WriteSensorRegister(uint32_t reg, uint32_t value) override;
    int32_t ReadSensorRegister(uint32_t reg, int32_t* value) override;
    int32_t AccessBoardRegister(int32_t function, void* data) override;
    // The head temperature: converted by the capture thread about once a
    // second (UpdateSensorTemperature), kept and answered by GetTemperature
    // on any thread while the reading is enabled.
    int32_t IsTemperatureAvailable() override;
    int32_t GetTemperature(double* celsius) override;
    int32_t UpdateSensorTemperature() override;
    int32_t EnableSensorTemperature(int32_t on) override;

    // ---- board bank A, black level and PGA gains --------------------------------------------
    // Board register 64-95 after strobe 2 and the head's answer (up to 100
    // rounds); 0 for another register, without a controller or when the
    // head never answers.
    int32_t ReadBoardRegisterA(uint32_t reg, uint8_t* value);
    // Board register 192-223 written, then the commit strobe; the strobe's result.
    int32_t WriteBoardRegisterA(uint32_t reg, uint8_t value);
    int32_t SetBlackLevel(int32_t level) override;
    int32_t GetBlackLevel(int32_t* level) override;
    int32_t SetPgaGain(int32_t index) override;
    int32_t SetPgaGainEx(int32_t selector) override;
    int32_t GetPgaGain(int32_t* index) override;
    int32_t GetPgaGainEx(int32_t* selector) override;
    int32_t GetPgaGainLabel(int32_t index, char16_t* label) override;

    int32_t m_HeadLineLength = 0;  // read by InitSensor
    int32_t m_BoardCount = 0;      // the count of AccessBoardRegister functions 2 and 3
    double m_TemperatureOffset = 0;
    std::atomic<double> m_SensorTemperature{0.0};
    std::atomic<int32_t> m_TemperatureEnabled{1};
    int32_t m_BoardStatusWord = 0;           // FPGA 186 as last seen
    std::atomic<int32_t> m_WarmupWaitRequired{0};

    // ---- modes and the board bank (SensorBoardModes.cpp) ----
    // Board register 224-255 sent (FPGA 160 = 4), 500 ms, the head's answer;
    // the send's result. 0 for another register or a failed write.
    int32_t WriteBoardRegister(uint32_t reg, uint8_t value);
    // The mirror refreshed (FPGA 160 = 8), then register 96-127 read.
    int32_t ReadBoardRegister(uint32_t reg, uint8_t* value);
    // Up to 100 tries of a write read back after 100 ms.
    int32_t WriteFpgaRegisterVerifiedSlow(uint8_t reg, uint8_t value);
    // Programs the head for m_HdrModeEx and m_TriggerMode unless this object
    // applied that pair last (then only the stream restart pulse).
    int32_t ApplySensorMode();
    int32_t m_AppliedHdrMode = 0xFFFF;      // the pair this object applied last
    int32_t m_AppliedTriggerMode = 0xFFFF;
    int32_t SetExtTrigger(int32_t mode) override;
    // The HDR board code 0x4F/0x5F/other of board register 96 (modes 0, 1, 2);
    // setting only stores the mode for the next SetExtTrigger.
    int32_t GetHdrMode() override;
    int32_t SetHdrMode(int32_t mode) override;
    int32_t GetHdrModeEx() override;
    int32_t SetHdrModeEx(int32_t mode) override;
    int32_t IsGlobalResetAvailable() override;
    int32_t GetGlobalReset(int32_t* on) override;
    int32_t SetGlobalReset(int32_t on) override;
    int32_t GetBoardInfo(int32_t* version, uint16_t* date, uint8_t* revision, uint8_t* subRevision) override;
    int32_t ResetSensorBoard() override;
    // 1 once for each rise of FPGA 186 while bit 2 of FPGA 187 is set.
    int32_t IsSensorBoardResetRequired() override;
    void ReadSensorBoardStatus() override;
    int32_t RecoverSensorBoard() override;
    int32_t SoftReset() override;
    int32_t IsWarmupWaitRequired() override;
    void SetWarmupWaitRequired(int32_t flag) override;

    // ---- exposure (SensorHeadExposure.cpp) ----
    int32_t ApplyExposureUs(uint64_t microseconds) override;
    int32_t SetWaitTime(int32_t value) override;
    int32_t GetWaitTime(int32_t* value) override;
private:
    // Repeated FPGA 32 answers (100 reads 10 ms apart), `pauseMs` between
    // rounds, up to 100 rounds.
    bool WaitHeadReady(uint32_t pauseMs = 5);
    // Up to 100 rounds of FPGA 32 answers, 10 ms apart.
    bool AwaitCommand();
    bool SendBoardCode(uint8_t code);
    void WriteModeLevels(int32_t hdr);
    void WriteModeWindow(int32_t hdr);
    void WaitModeReady();
    void RefreshModeValues();
    int32_t WriteBoardCount(uint32_t value);
    int32_t ReadBoardCount(uint32_t* value);
};
