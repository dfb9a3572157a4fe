#pragma once
// The plain USB2 CMOS models whose sensors take 16-bit register addresses
// with 16-bit values: the QP32 and RK64, which program window, output size,
// line and frame length inside a grouped-parameter hold, and the HN72,
// which reaches the classic window registers through the same access. Each
// model is a row; the model classes only name it.
#include "drivers/usb2/ZCMSdkLib.h"
#include "drivers/usb2/link/Usb2RegisterLists.h"

#include <cstdint>

enum class CMOS16KIND : int32_t { QP32, RK64, HN72 };

struct CMOS16MODEL {
    const char* name;  // the model, as its camera data files are named
    const char* deviceBase;
    CMOS16KIND kind;
    int32_t fullWidth, fullHeight;
    int32_t maxMode;
    USB2_UNPACK unpack;
    uint16_t gainMark;  // the bits 0x305E and the colour gains carry
    uint32_t gainDefault, colorGainDefault;
};

class CUsb2Cmos16Model : public CZCMSdkLib {
public:
    explicit CUsb2Cmos16Model(const CMOS16MODEL& model);

    using CZCMSdkLib::SetExposureTime;
    using CZCMSdkLib::SetExtTrigger;
    using CZCMSdkLib::SetGlobalGain;
    using CZCMSdkLib::WriteSensorRegister;

    // Selects the unit, resets it and sends its start-up (QP32: list E,
    // RK64: MIR_Initialize, both at every open; HN72: the version read, once
    // per unit), the full window; the QP32 switches its vertical mirror off.
    // 22 above unit 8; 19 when the unit cannot be opened at all.
    int32_t Open(int32_t index) override;
    int32_t InitRegisters();
    // The RK64's start-up: a debug line, then MIR_InitRegister; 1 when sent.
    int32_t MIR_Initialize();
    // 1 refused (nothing sent) or when the buffers cannot be made; 0 applied.
    int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;
    int32_t SetExtTrigger(int32_t on) override;
    int32_t SetExtTrigger(int32_t on, int32_t variant) override;
    int32_t SetPixelClockMode(int32_t flag) override;
    int32_t GetPixelClockMode(int32_t* mode) override;
    int32_t SetMirrorH(int32_t on) override;
    int32_t SetMirrorV(int32_t on) override;

    int32_t ReadSensorRegister(uint16_t address, uint32_t* value) override;
    int32_t WriteSensorRegister(uint16_t address, uint32_t value) override;
    // The HN72's 16-bit FPGA registers; 0 for the others.
    int32_t ReadFpgaRegister(uint16_t reg, uint32_t* value) override;
    int32_t WriteFpgaRegister(uint16_t reg, uint32_t value) override;

    int32_t SetExposureTime(uint32_t value) override;
    uint32_t GetExposureTime() override;
    uint32_t GetExposureTimeMin() override { return 0; }
    uint32_t GetExposureTimeMax() override { return 0; }
    uint32_t GetExposureTimeDefault() override { return 0; }
    int32_t SetGlobalGain(uint32_t value) override;
    uint32_t GetGlobalGain() override;
    uint32_t GetGlobalGainMin() override { return 0; }
    uint32_t GetGlobalGainMax() override { return 0; }
    uint32_t GetGlobalGainDefault() override { return m_Model.gainDefault; }
    int32_t SetColorGain(uint16_t reg, uint32_t value) override;
    uint32_t GetColorGain(uint16_t reg) override;
    uint32_t GetColorGainMin(uint16_t reg) override;
    uint32_t GetColorGainDefault(uint16_t reg) override;

    const CMOS16MODEL& Model() const { return m_Model; }
    uint16_t m_ReadModeShadow = 0;  // RK64: the last value written to 0x3040
    uint16_t m_ChipVersion = 0;     // HN72: the version read
    uint16_t m_VersionRaw = 0;
    uint8_t m_Revision = 0;
    CUsb2UnitFlags m_Initialised;

private:
    int32_t SetWindowRegisters(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode);
    int32_t SetHn72Window(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode);
    int32_t SetMirrorBit(uint16_t bit, int32_t on, int32_t& flag);
    int32_t SetMirrorBitReadBack(uint16_t bit, int32_t on, int32_t& flag);
    // The camera's mode byte (command 41; 0 when the exchange fails) and its write (command 40).
    uint8_t ReadModeByte();
    int32_t WriteModeByte(uint8_t value);
    void UpdatePhase();
    bool IsColorGainRegister16(uint16_t reg) const;

    const CMOS16MODEL& m_Model;
};
