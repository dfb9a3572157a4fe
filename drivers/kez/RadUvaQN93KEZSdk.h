#pragma once
// The 4608 x 3288 KEZ camera of kind 83 in both its revisions. A board whose
// sensor reports the earlier revision (register 0 = 0x2E00) is driven as the
// QH28-KEZ; the newer one (0x2E01 with register 2 = 0x3006) has an auxiliary
// device at bus address 0x2D that takes the window and is supervised after
// every frame the capture thread reads: a fault it reports drops the frame
// and restarts it and the FPGA's frame logic. Until a revision is known the
// members answer without touching the device.
//
// FPGA register 27 marks a configured camera across opens: a camera that
// still holds it keeps its clock (no clock programme at open).
#include "drivers/kez/RadUvaQH28KEZSdk.h"

#include <atomic>

class CRadUvaQN93KEZSdk : public CRadUvaQH28KEZSdk {
public:
    using CRadUvaQH28KEZSdk::SetExtTrigger;

    // Sensor revisions.
    static constexpr int32_t kRevisionUnknown = 0;
    static constexpr int32_t kRevisionEarlier = 1;
    static constexpr int32_t kRevisionNewer = 4;
    // Auxiliary device registers.
    static constexpr uint8_t kAuxLock = 10;      // bit 7: locked
    static constexpr uint8_t kAuxFault = 17;     // non-zero: a fault
    static constexpr uint8_t kAuxRestart = 40;   // := 3 restarts it
    static constexpr uint16_t kFpgaConfigured = 27;

    CRadUvaQN93KEZSdk();
    ~CRadUvaQN93KEZSdk() override;

    // 0 opened; SelectDevice's code; 1 for an unknown revision.
    int32_t Open(int32_t index) override;
    // Reads sensor registers 0 and 2; the revision (kept when neither matches).
    int32_t DetectSensorRevision();
    int32_t SensorRevision() const { return m_Revision.load(); }
    // Newer revision: FPGA 6 := 255, then 0, 100 ms after each.
    int32_t ResetDevice() override;
    int32_t GetPixelClockMode(int32_t* mode) override;
    // Keeps the mode; a new one makes the clock programme pending. 1.
    int32_t SetPixelClockMode(int32_t mode) override;
    // Runs the pending clock programme with its lock check; 1.
    int32_t ApplyPixelClockMode() override;
    int32_t ClockPending() const { return m_ClockPending; }
    int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;
    // FPGA 11 and the sensor's trigger registers: 1, or 0 when the first
    // or the last write fails.
    int32_t SetExtTrigger(int32_t on, int32_t variant) override;

    // Registers with bit 15 set are the auxiliary device's (low byte).
    int32_t ReadSensorRegister(uint16_t address, uint32_t* value) override;
    int32_t WriteSensorRegister(uint16_t address, uint32_t value) override;
    // With check set, a register that already holds the value is not written.
    int32_t WriteSensorRegisterChecked(uint16_t address, uint32_t value, int32_t check);
    int32_t ReadAuxRegister(uint8_t reg, uint32_t* value);
    int32_t WriteAuxRegisterChecked(uint8_t reg, uint8_t value, int32_t check);
    // Auxiliary 40 := 3.
    void RestartAuxDevice();

protected:
    // The capture thread's supervision, on the run's handle.
    bool AfterFrameRead(HUSB2 handle) override;

private:
    bool Newer() const { return m_Revision.load() == kRevisionNewer; }
    bool Unknown() const { return m_Revision.load() == kRevisionUnknown; }
    void MarkConfigured();
    void OpenNewer();
    void RunClockProgramme();
    void CheckAuxLock();
    void ProgramNewerWindow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode, int32_t outWidth,
                            int32_t outHeight);

    std::atomic<int32_t> m_Revision{kRevisionUnknown};
    int32_t m_ClockPending = 1;
};
