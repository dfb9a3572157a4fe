#pragma once
// The plain USB2 CMOS models whose sensors follow register schemes of their
// own: the YH48 (automatic exposure and gain), the NH82 (a register list
// per readout mode, 16-bit addresses with 8-bit values), the YP34 (8-bit
// registers and values, a 3-byte capability table), the PK65 (paged
// registers, YCbCr frames) and the QK49 (one 16-bit control word). Each
// model is a row; the model classes only name it.
#include "drivers/usb2/ZCMSdkLib.h"
#include "drivers/usb2/link/RegisterCaps.h"

#include <cstdint>

enum class SCHEMEKIND : int32_t { YH48, NH82, YP34, PK65, QK49 };

struct SCHEMEMODEL {
    const char* name;  // the model, as its camera data files are named
    const char* deviceBase;
    SCHEMEKIND kind;
    int32_t fullWidth, fullHeight;    // the opening window
    int32_t limitWidth, limitHeight;  // SetROI's limits
    int32_t maxMode;
    USB2_UNPACK unpack;
    bool alternate;
};

// The transfer geometry a window asks for (checked before anything is
// written).
struct SCHEMEGEOMETRY {
    int32_t line = 0, offsetX = 0, activeWidth = 0, lines = 0, offsetY = 0, activeLines = 0, ring = 10;
};

class CUsb2SchemeModel : public CZCMSdkLib {
public:
    explicit CUsb2SchemeModel(const SCHEMEMODEL& model);

    using CZCMSdkLib::SetExposureTime;
    using CZCMSdkLib::SetExtTrigger;
    using CZCMSdkLib::SetGlobalGain;
    using CZCMSdkLib::WriteSensorRegister;

    // Selects the unit, resets it, runs its start-up (the PK65 once per
    // unit), the full window and the model's opening switches. 22 above
    // unit 8; 19 when the unit cannot be opened at all.
    int32_t Open(int32_t index) override;
    int32_t InitRegisters();
    // 1 refused or when the transfer geometry would not be taken (nothing
    // written then); 0 applied.
    int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;
    // The geometry of a window as the model computes it; false when the
    // model has none for it (the YH48's 2:1 and 4:1 modes).
    bool PlanGeometry(int32_t width, int32_t height, int32_t mode, SCHEMEGEOMETRY& plan);
    int32_t SetExtTrigger(int32_t on) override;
    int32_t SetPixelClockMode(int32_t flag) override;
    int32_t GetPixelClockMode(int32_t* mode) override;
    int32_t SetMirrorH(int32_t on) override;
    int32_t SetMirrorV(int32_t on) override;
    // PK65: keeps the flag only; the others as the base.
    int32_t SetTransfer16Bit(int32_t on16) override;
    // PK65 slot 4: the active window of the transfer, 1 or 2 bytes a pixel.
    int32_t ExtractInterlacedImage(void* destination, const void* source) override;
    // PK65 slot 3: YCbCr to blue, green, red (ConvertYuvFrameToBgr).
    int32_t ConvertToRgb(uint8_t* destination, const void* source, int32_t color, int32_t autoWhite) override;
    int32_t ConvertYuvToRgb(uint8_t* output, const uint8_t* frame, int32_t color);
    // PK65: register 454 := 0xA102, then bit 2 of register 456.
    int32_t SetSensorModeBit(int32_t flag) override;
    // YH48: bit 1 (gain) and bit 0 (exposure) of register 175, kept.
    int32_t SetAutoGain(int32_t on) override;
    int32_t SetAutoExposure(int32_t on);
    // YP34: a 10-bit value split over a register and two bits of register 3
    // (index 0: register 2 and bits 0-1; index 1: register 1 and bits 2-3);
    // 1 when every step succeeded, 0 for other indexes.
    int32_t WriteSplitRegister(int32_t index, uint32_t value);
    // YH48: I/O port 5 read; 1 (kept) when it reads 0, else 0.
    int32_t ReadSensorVariant();

    int32_t ReadSensorRegister(uint16_t address, uint32_t* value) override;
    int32_t WriteSensorRegister(uint16_t address, uint32_t value) override;
    int32_t ReadFpgaRegister(uint16_t, uint32_t*) override { return 0; }
    int32_t WriteFpgaRegister(uint16_t, uint32_t) override { return 0; }

    int32_t SetExposureTime(uint32_t value) override;
    uint32_t GetExposureTime() override;
    uint32_t GetExposureTimeMin() override { return 0; }
    uint32_t GetExposureTimeMax() override;
    uint32_t GetExposureTimeDefault() override;
    int32_t SetGlobalGain(uint32_t value) override;
    uint32_t GetGlobalGain() override;
    uint32_t GetGlobalGainMin() override { return 0; }
    uint32_t GetGlobalGainMax() override;
    uint32_t GetGlobalGainDefault() override;
    int32_t SetColorGain(uint16_t reg, uint32_t value) override;
    uint32_t GetColorGain(uint16_t reg) override;
    uint32_t GetColorGainMax(uint16_t reg) override;
    uint32_t GetColorGainDefault(uint16_t reg) override;

    const SCHEMEMODEL& Model() const { return m_Model; }
    REGISTER_CAPS m_RegisterCaps[REGISTER_CAPS_PAGED_ENTRIES] = {};  // PK65: 768; YP34: its 256 as values
    REGISTER_CAPS_BYTE m_ByteCaps[REGISTER_CAPS_ENTRIES] = {};       // YP34
    CUsb2UnitFlags m_Initialised;
    int32_t m_AutoExposure = 0, m_AutoGain = 0;  // YH48
    int32_t m_SensorVariant = 0;                 // YH48
    int32_t m_NhReadoutMode = 0;                 // NH82: 0-6
    uint16_t m_ControlWord = 1025;               // QK49

private:
    void RunProgrammeF();
    void RunProgrammeJ();
    void RunProgrammeI();
    void RunModeList();
    int32_t ApplyYh48Window(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode);
    int32_t ApplyNh82Window(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode);
    int32_t ApplyBinningRegister(uint16_t reg, uint32_t keep, uint32_t set);
    int32_t NhReadoutModeFor(int32_t height);
    bool IsVerticalFlipOn();
    int32_t Yh48Mirror(uint32_t bit, int32_t on, int32_t& flag);
    int32_t Nh82Mirrors();
    bool NhColorRegister(uint16_t reg) const;
    uint32_t TableValue(uint16_t reg) const;

    const SCHEMEMODEL& m_Model;
};
