#pragma once
// The disk-interface cameras with a CCD sensor and a timing generator
// (HN28, RN83, HN63, QN76, HN79): exposure and gain by their model's row,
// kept by the object; capture without a start command, with the kept
// settings applied again after a start where the model does so.
#include "drivers/disk/RadUvaUSB3Lib.h"

// How a model applies its settings again after a capture start.
enum class CCDRESTART { None, Paced, Immediate };

struct USB3CCDMODEL {
    int32_t kind;
    uint16_t exposureRegister;
    uint16_t exposureMin, exposureMax;
    uint16_t gainRegister;
    uint16_t gainMask;   // applied first
    uint16_t gainLimit;  // then the largest value
    bool wordWrites;     // WriteRegisterWord; else the 8-bit pairs (slot 45)
    bool sensorReads;    // the access layer reads sensor registers (slot 46)
    CCDRESTART restart;
};

inline constexpr USB3CCDMODEL kCcdModels[] = {
    {39, 0x0202, 8, 1068, 0x305E, 0x3FF, 0xFFFF, false, true, CCDRESTART::None},     // HN28
    {40, 0x0202, 1, 1058, 0x305E, 0x3FF, 0xFFFF, false, true, CCDRESTART::Paced},    // RN83
    {41, 154, 2, 1251, 4, 0xFFFF, 1023, true, true, CCDRESTART::Paced},              // HN63
    {38, 154, 2, 524, 4, 0xFFFF, 1023, true, true, CCDRESTART::Paced},               // QN76
    {42, 154, 2, 2078, 4, 0xFFFF, 1023, true, false, CCDRESTART::Immediate},         // HN79
};

class CRadUvaUSB3CCDLib : public CRadUvaUSB3Lib {
public:
    ~CRadUvaUSB3CCDLib() override;

    // No start command: the ring and the thread; then the kept gain and
    // exposure again (the model's row says how). 0, or 1 while a capture
    // thread runs.
    int32_t StartCapture() override;
    // One frame without the start command; 0, or 1 while a thread runs.
    int32_t StartOneShot() override;

    // The write path of the model (1 done, 0 failed).
    int32_t WriteSensorRegister(uint16_t address, uint32_t value) override;
    // Through ReadRegister16 where the model has the path; else 0.
    int32_t ReadSensorRegister(uint16_t address, uint32_t* value) override;

    // The limited value, kept, written under the pause guard; the write's
    // result (0 when capture was not paused, nothing kept then).
    int32_t SetExposureTime(uint32_t value) override;
    uint32_t GetExposureTime() override { return m_Exposure; }
    int32_t SetGlobalGain(uint32_t gain) override;
    uint32_t GetGlobalGain() override { return m_Gain; }

protected:
    explicit CRadUvaUSB3CCDLib(int32_t kind);

    uint16_t m_Gain = 0;
    uint16_t m_Exposure = 0;

private:
    const USB3CCDMODEL& m_Ccd;
};
