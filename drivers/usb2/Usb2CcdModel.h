#pragma once
// The plain USB2 CCD models: a timing generator drives the sensor, the
// readout is fixed at the opening window, and exposure and gain are
// timing-generator (or camera) registers that the model keeps as written.
// One class holds what the fifteen models share; each model is a row of
// constants (device base, window limits and transfer position, colour
// phase, trigger family, start at opening) and the model classes only name
// their row.
#include "drivers/usb2/ZCMSdkLib.h"
#include "drivers/usb2/link/RegisterCaps.h"

#include <cstdint>
#include <memory>
#include <vector>

enum class CCDKIND : int32_t { RP35, YK83, HN67, NH24, QH39, QH47, QH36, QN84, RN83, HN63, HN83, NH96, NP36, RN39, HN36 };

// How a model's external trigger is switched.
enum class CCDTRIGGER : int32_t {
    None,  // no trigger of its own
    A,     // mode byte, then timing registers 32 and 33
    B,     // mode byte, serial words 1 and 129, then 32 and 33
    CInverted,  // mode byte 0 for on, 1 for off (YK83, QH36)
    CDirect,    // mode byte 1 for on, 0 for off (QH47)
};

struct CCDMODEL {
    const char* name;  // the model, as its camera data files are named
    const char* deviceBase;
    CCDKIND kind;
    int32_t limitWidth, limitHeight;  // SetROI's limits
    int32_t line, offsetX;
    int32_t lines;      // 0: height + linesAdd
    int32_t linesAdd;
    int32_t offsetY;
    int32_t fixedWidth, fixedActiveLines;  // non-zero: the transfer always covers the whole frame
    int32_t keptWidth, keptHeight;         // non-zero: the window kept whatever was asked
    int32_t phase;                         // -1: the base rule
    bool alternate;
    bool triggerOffAtOpen;
    CCDTRIGGER trigger;
    uint8_t triggerT;        // the low four bits of register 33 when on
    uint8_t modeByteOn;      // command 40's byte for on (family A and B)
    bool keep32WhenOn;       // the HN63 leaves register 32 as it was
    bool startGain;          // the constructor sets gain 0
    int32_t startExposure;   // the constructor sets this exposure; -1 none
    bool timingMode;         // the constructor sets timing mode 0
    bool capsTable;          // fills its capability table at opening (from its data file)
    bool dualTap;
    bool ownTransferMode;    // command 10 without touching the base's 16-bit flag
    uint32_t gainMax, gainDefault, exposureMin, exposureMax, exposureDefault;
};

class CUsb2CcdModel : public CZCMSdkLib {
public:
    explicit CUsb2CcdModel(const CCDMODEL& model);

    using CZCMSdkLib::SetExposureTime;
    using CZCMSdkLib::SetExtTrigger;
    using CZCMSdkLib::SetGlobalGain;
    using CZCMSdkLib::WriteSensorRegister;

    // Selects the unit, resets it (every open), fills the capability table
    // of the models that have one, opens the full window and switches the
    // trigger off where the model does. 22 above unit 8; 19 when the unit
    // cannot be opened at all.
    int32_t Open(int32_t index) override;
    // Keeps the window and the mode; the transfer position is the model's.
    // 1 refused (nothing changed) or when the buffers cannot be made.
    int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;
    // SetROI with the number of ring slots (SetROI makes 10).
    int32_t SetWindowWithRing(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode,
                              int32_t ringCount);
    int32_t SetExtTrigger(int32_t on) override;
    // Command 35, then the unit is opened again; the NP36 has no clock (0).
    int32_t SetPixelClockMode(int32_t flag) override;
    int32_t GetPixelClockMode(int32_t* mode) override;
    int32_t SetTransfer16Bit(int32_t on16) override;
    // Timing register 8 := mode (mode 4 kept as 7); 0 above 4.
    int32_t SetTimingMode(uint32_t mode);

    // Timing-generator models: the shadow (0 for 192-255 and above 1023);
    // QN84: its own 16-bit shadow; QH36: camera register read.
    int32_t ReadSensorRegister(uint16_t address, uint32_t* value) override;
    // QN84: its register words; HN83 family: 48-bit serial words; camera
    // register models: the little-endian write (YK83 and QH47 checked
    // against the table).
    int32_t WriteSensorRegister(uint16_t address, uint32_t value) override;
    int32_t ReadFpgaRegister(uint16_t, uint32_t*) override { return 0; }
    int32_t WriteFpgaRegister(uint16_t, uint32_t) override { return 0; }
    // The 48-bit timing-generator word {FE, register, value} of the HN83
    // family; 1 when sent.
    int32_t WriteSerialWord(uint16_t address, uint32_t value);
    // The little-endian camera register of the YK83, QH47 and QH36.
    int32_t WriteCameraRegister(uint16_t reg, uint32_t value);
    int32_t ReadCameraRegister(uint16_t reg, uint32_t* value);
    // YK83: the four-byte status block; kept gain and exposure from it.
    int32_t ReadStatus();

    int32_t SetGlobalGain(uint32_t value) override;
    int32_t SetGlobalGain(uint32_t value, int32_t second) override;
    uint32_t GetGlobalGain() override;
    uint32_t GetGlobalGainMin() override { return 0; }
    uint32_t GetGlobalGainMax() override { return m_Model.gainMax; }
    uint32_t GetGlobalGainDefault() override { return m_Model.gainDefault; }
    int32_t SetExposureTime(uint32_t value) override;
    int32_t SetExposureTime(uint32_t value, int32_t second) override;
    uint32_t GetExposureTime() override;
    uint32_t GetExposureTimeMin() override { return m_Model.exposureMin; }
    uint32_t GetExposureTimeMax() override { return m_Model.exposureMax; }
    uint32_t GetExposureTimeDefault() override { return m_Model.exposureDefault; }
    int32_t SetColorGain(uint16_t, uint32_t) override { return 0; }
    uint32_t GetColorGainDefault(uint16_t) override { return 0; }

    // QH47: registers 12-14 clamped to their limits (1023, 2047, 1023),
    // the mode register 11 (0-3); the second set at register | 0x80.
    int32_t SetLimitedRegister(uint16_t reg, uint32_t value, int32_t second);
    int32_t SetModeRegister(uint32_t mode, int32_t second);

    const CCDMODEL& Model() const { return m_Model; }
    REGISTER_CAPS m_RegisterCaps[REGISTER_CAPS_ENTRIES] = {};
    uint16_t m_KeptGain = 0;
    uint32_t m_KeptExposure = 0;
    uint8_t m_TimingMode = 0;
    uint16_t m_ModeRegister = 0;     // QH47
    uint16_t m_Limited[3] = {};      // QH47 registers 12, 13, 14
    std::vector<uint32_t> m_Shadow;  // QN84: 65,536 entries

private:
    int32_t TriggerA(int32_t on);
    int32_t SetGainRegisters(uint32_t value, int32_t second);
    int32_t SetExposureRegisters(uint32_t value, int32_t second);
    // low := value & 0x3F, high := (value >> 6) & highMask; 1 when both were written.
    int32_t WriteTimingPair(uint16_t low, uint16_t high, uint32_t value, uint32_t highMask);
    int32_t SetQn84Exposure(uint32_t value);
    int32_t SetQh47Exposure(uint32_t index, int32_t second);
    void FillCapsTable();

    const CCDMODEL& m_Model;
    CUsb2UnitFlags m_NoFlags{false};
};
