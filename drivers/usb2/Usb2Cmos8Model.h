#pragma once
// The plain USB2 CMOS models whose sensors take 8-bit register numbers with
// 16-bit values. One class holds what they share; each model is a row of
// constants and rules (its register access, start-up programme, readout
// bits, transfer geometry, blanking, trigger and mirrors), and the model
// classes only name their row.
#include "drivers/usb2/ZCMSdkLib.h"
#include "drivers/usb2/link/RegisterCaps.h"
#include "drivers/usb2/link/Usb2Programmes.h"

#include <cstdint>

enum class CMOS8ACCESS : int32_t {
    Plain,          // reads and writes unchecked
    CheckedWrite,   // reads unchecked, writes checked against the table
    Checked,        // both checked
    CheckedFrom5,   // both checked, writes to registers 0-4 refused
};
// The rule family of the window, trigger and mirrors.
enum class CMOS8FAMILY : int32_t { HN78, KP47, NP47, QH32, YK86, QK54, RH54, RP24 };

struct CMOS8MODEL {
    const char* deviceBase;
    CMOS8FAMILY family;
    int32_t fullWidth, fullHeight;
    int32_t openWidth, openHeight;
    USB2_UNPACK unpack;
    CMOS8ACCESS access;
    USB2PROGRAMME programme;
    bool perUnitFlags;
    bool clearFlagsAfterConstruction;
    uint32_t exposureDefault;  // 0: the table value of register 9
};

// The transfer geometry and sensor window of a window.
struct CMOS8WINDOW {
    int32_t line = 0, offsetX = 0, lines = 0, ring = 10;
    int32_t rowStart = 0, columnStart = 0;
    int32_t blank5 = -1, blank6 = -1;  // registers 5 and 6, -1 unwritten
};

class CUsb2Cmos8Model : public CZCMSdkLib {
public:
    explicit CUsb2Cmos8Model(const CMOS8MODEL& model);

    using CZCMSdkLib::Open;
    using CZCMSdkLib::SetExposureTime;
    using CZCMSdkLib::SetExtTrigger;
    using CZCMSdkLib::SetGlobalGain;

    // Selects the unit, resets it and runs its programme (once per unit on
    // the models that keep per-unit flags), full window, mirrors and trigger
    // off. 22 above unit 8; 19 when the unit cannot be opened at all.
    int32_t Open(int32_t index) override;
    // The model's start-up programme; 1.
    int32_t InitRegisters();
    // 1 refused (nothing changed) or when the transfer buffers cannot be
    // made; 0 applied.
    int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;
    int32_t SetExtTrigger(int32_t on) override;
    // The NP47's form: variant 1 sets bits 8-10, any other bit 8 only.
    int32_t SetExtTrigger(int32_t on, int32_t variant) override;
    // Command 35, then the unit is opened again; 1 when the device opened.
    int32_t SetPixelClockMode(int32_t flag) override;
    int32_t GetPixelClockMode(int32_t* mode) override;
    int32_t SetMirrorH(int32_t on) override;
    int32_t SetMirrorV(int32_t on) override;

    int32_t ReadSensorRegister(uint16_t address, uint32_t* value) override;
    int32_t WriteSensorRegister(uint16_t address, uint32_t value) override;
    using CZCMSdkLib::WriteSensorRegister;
    int32_t ReadFpgaRegister(uint16_t reg, uint32_t* value) override;
    int32_t WriteFpgaRegister(uint16_t reg, uint32_t value) override;

    int32_t SetExposureTime(uint32_t value) override;
    uint32_t GetExposureTime() override;
    uint32_t GetExposureTimeMin() override { return 0; }
    uint32_t GetExposureTimeMax() override;
    uint32_t GetExposureTimeDefault() override;
    int32_t SetGlobalGain(uint32_t value) override;
    uint32_t GetGlobalGain() override;
    uint32_t GetGlobalGainMin() override { return 0; }
    uint32_t GetGlobalGainMax() override { return 0; }
    uint32_t GetGlobalGainDefault() override { return kGainDefault; }
    int32_t SetColorGain(uint16_t reg, uint32_t value) override;
    uint32_t GetColorGain(uint16_t reg) override;
    uint32_t GetColorGainDefault(uint16_t reg) override;
    // The power-on value of a register in the table.
    uint32_t GetTableValue(uint16_t reg) const;

    const CMOS8MODEL& Model() const { return m_Model; }
    REGISTER_CAPS m_RegisterCaps[REGISTER_CAPS_ENTRIES] = {};
    CUsb2UnitFlags m_Initialised;
    uint16_t m_ChipVersion = 0;
    uint8_t m_Revision = 0;
    int32_t m_TriggerVariant = 0;
    uint8_t m_KeptGain = kGainDefault;          // QK54 family
    uint16_t m_KeptExposure = kExposureDefault;  // QK54 family

    static constexpr uint32_t kGainDefault = 14;
    static constexpr uint32_t kExposureDefault = 1049;


private:
    // The probe and first open of the constructor.
    void Start();
    bool IsQk54Family() const;
    bool IsQh32Family() const;
    // The line blank P of the QH32 and YK86.
    int32_t LineBlank() const;
    void ReadoutBits(int32_t mode, uint32_t& first, uint32_t& second) const;
    CMOS8WINDOW PlanWindow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) const;
    // Transfer geometry and the sensor window for a kept window; false when
    // the buffers cannot be made.
    bool ApplyWindow(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode);
    void WriteBlanking(int32_t width, int32_t divisor);
    void UpdatePhase();
    void OpenedState();
    int32_t WriteReadoutBit(uint16_t reg, uint32_t set, uint32_t clearMask, bool on);
    int32_t SetMirrorFlip(int32_t on);
    int32_t SetMirrorReadBack(uint16_t bit, int32_t on, int32_t& flag);
    int32_t WriteUnchecked(uint16_t reg, uint32_t value);

    const CMOS8MODEL& m_Model;
};
