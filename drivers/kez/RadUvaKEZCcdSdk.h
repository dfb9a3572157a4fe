#pragma once
// What the nine KEZ-board CCD models share: their row of the model table,
// the four register paths with the timing-register shadow, the reset pulse,
// the start-up programmes, and every member the access layer calls, each
// following the rule its row names.
//
// Programme values the design leaves to the hardware owner (blocks B and C
// of the timing generators, the QK43's registers and 24-bit blocks) come
// from "<model>-timing.txt" (CameraDataFile.h); without a good file the
// programme is not sent and the re-program flag stays set.
#include "drivers/kez/KezCcdModelTable.h"
#include "drivers/kez/ZCMSdkLibKEZ.h"

#include <cstdint>

class CRadUvaKEZCcdSdk : public CZCMSdkLibKEZ {
public:
    using CZCMSdkLib::SetExtTrigger;
    using CZCMSdkLib::SetExposureTime;
    using CZCMSdkLib::SetGlobalGain;
    using CZCMSdkLib::WriteSensorRegister;
    using CZCMSdkLib::GetColorGainDefault;
    using CZCMSdkLib::GetColorGainMax;

    static constexpr int32_t kShadowEntries = 1024;

    // 0; the code of SelectDevice (22 above unit 8, nothing sent); 19 when
    // the unit does not open at all (nothing sent).
    int32_t Open(int32_t index) override;
    // The model's path: 1 written (and kept in the shadow), 0 failed or refused.
    int32_t WriteSensorRegister(uint16_t address, uint32_t value) override;
    // From the shadow: 0 above 1023 and for 192-255.
    int32_t ReadSensorRegister(uint16_t address, uint32_t* value) override;
    int32_t SetExposureTime(uint32_t value) override;
    uint32_t GetExposureTime() override { return m_CurrentExposure; }
    int32_t SetGlobalGain(uint32_t value) override;
    uint32_t GetGlobalGain() override { return m_CurrentGain; }
    int32_t SetExtTrigger(int32_t on) override;
    // FPGA 15 := the clock code, then the programme runs again; the FPGA
    // write's result.
    int32_t SetPixelClockMode(int32_t mode) override;
    // FPGA 15, code 3 as mode 2; 0 and the output untouched when unread.
    int32_t GetPixelClockMode(int32_t* mode) override;
    // 0 accepted, 1 refused with nothing changed or sent.
    int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;
    // Timing register 8 := mode (0-4); 0 above 4 or without a timing mode.
    int32_t SetTimingMode(uint32_t mode);
    // FPGA 6 := 17, then (only when that was written) 0: the second result.
    int32_t ResetTimingGenerator();
    // The start-up programme; always 1.
    int32_t InitRegisters();

    uint32_t GetExposureTimeMin() override { return m_Model.exposureMin; }
    uint32_t GetExposureTimeMax() override { return m_Model.exposureMax; }
    uint32_t GetExposureTimeDefault() override { return m_Model.exposureDefault; }
    uint32_t GetGlobalGainMin() override { return 0; }
    uint32_t GetGlobalGainMax() override { return m_Model.gainMax; }
    uint32_t GetGlobalGainDefault() override { return m_Model.gainDefault; }
    uint32_t GetColorGainMin(uint16_t) override { return 0; }
    uint32_t GetColorGainMax(uint16_t) override { return 0; }
    uint32_t GetColorGainDefault(uint16_t) override { return 0; }

    const KEZCCDMODEL& Model() const { return m_Model; }
    int32_t ReprogramFlag() const { return m_Reprogram; }
    int32_t FrameValue() const { return m_FrameValue; }
    int32_t FpgaDateCode() const { return m_FpgaDateCode; }
    // RH47: the sensor value of gain index i (computed once).
    static uint16_t GainTableEntry(int32_t index);

    // The sensor window the last accepted SetROI worked out (nothing sends it).
    int32_t m_SensorRowStart = 0, m_SensorColumnStart = 0, m_SensorHeight = 0, m_SensorWidth = 0;

protected:
    // Construction steps 1-4 for the kind's row; the model's constructor
    // calls Construct() for steps 5 and 6.
    explicit CRadUvaKEZCcdSdk(int32_t kind);
    void Construct();

private:
    int32_t WriteTiming(uint16_t address, uint32_t value);
    int32_t WriteQK43(uint16_t address, uint32_t value);
    int32_t WriteSensor16(uint16_t address, uint32_t value);
    int32_t WriteSensor8(uint16_t address, uint32_t value);
    void Keep(uint16_t address, uint32_t value);
    // Each pair written through the path; true when the last write was.
    bool WritePairs(const uint16_t (*pairs)[2], size_t count);

    int32_t ExposeTimingLong(int32_t e);
    int32_t ExposeNH94(int32_t e);
    int32_t ExposeHalves(int32_t e);
    int32_t ExposeLines(uint32_t e);
    int32_t TriggerTiming(int32_t on);

    void ProgramSensorWindow(int32_t x, int32_t y, int32_t width, int32_t height);
    void AnnounceSize(int32_t width, int32_t lines);
    void ProgramFpgaWindow(int32_t width, int32_t height);
    void ReadDateCode();

    // The programmes.
    void RunStepProgramme();
    int32_t ClockModeForProgramme();
    void WriteUnitValues();

    const KEZCCDMODEL& m_Model;
    uint16_t m_CurrentGain = 0;
    uint16_t m_CurrentExposure = 0;
    int32_t m_Shadow[kShadowEntries] = {};
    int32_t m_Reprogram = 1;
    int32_t m_FrameValue = 0;
    int32_t m_FpgaDateCode = 0;
};
