#pragma once
// The analogue video converter box (kind 129): a USB2 camera whose frames
// are two interlaced fields of luma-chroma words, and whose video decoder
// the program sets up (input channel, video standard, sampling, brightness,
// contrast, hue, saturation) through the decoder's registers.
//
// Register access goes through the capability table copied at every open:
// a register the table refuses answers 0 and sends nothing.
#include "drivers/usb2/ZCMSdkLib.h"
#include "drivers/usb2/ZorCnvRegisters.h"

class CZorCnvSdk : public CZCMSdkLib {
public:
    // Probes units 0-7 and opens unit 0 with format 0.
    explicit CZorCnvSdk(int32_t ringCount);
    ~CZorCnvSdk() override;

    using CZCMSdkLib::SetExposureTime;
    using CZCMSdkLib::SetGlobalGain;
    using CZCMSdkLib::GetColorGainDefault;

    // ---- the decoder's registers --------------------------------------------------------
    // Register 0-255 as the table allows: 1 when read (the byte; 0 when the
    // read failed or was refused) or sent, else 0.
    virtual int32_t ReadConverterRegister(int32_t reg, uint8_t* value);
    virtual int32_t WriteConverterRegister(int32_t reg, uint8_t value);

    // ---- unit and format ------------------------------------------------------------------
    // Unit (22 above 8, at once), reset, table, register 127 := 0, two-field
    // geometry of the format (0-7; any other is format 2). Answers 0, also
    // when the geometry was refused.
    int32_t Open(int32_t index, int32_t format) override;
    // Format 0.
    int32_t Open(int32_t index) override;

    // ---- the decoder's settings ------------------------------------------------------------
    int32_t SetVideoStandard(int32_t standard) override;
    int32_t GetVideoStandard() override;
    int32_t SetSamplingRate(int32_t squarePixel) override;
    int32_t GetSamplingRate() override;
    int32_t SetChannel(int32_t input) override;
    int32_t GetChannel() override;
    int32_t SetBrightness(int32_t value) override;
    int32_t GetBrightness(uint8_t* value) override;
    int32_t SetContrast(int32_t value) override;
    int32_t GetContrast(uint8_t* value) override;
    int32_t SetHue(int32_t value) override;
    int32_t GetHue(uint8_t* value) override;
    int32_t SetSaturation(int32_t value) override;
    int32_t GetSaturation(uint8_t* value) override;

    // ---- what a converter box does not have: each answers 0 (SetROI 1) ------------------------
    int32_t SetExposureTime(uint32_t value) override;
    uint32_t GetExposureTime() override;
    uint32_t GetExposureTimeMin() override;
    uint32_t GetExposureTimeMax() override;
    uint32_t GetExposureTimeDefault() override;
    int32_t SetGlobalGain(uint32_t value) override;
    uint32_t GetGlobalGain() override;
    uint32_t GetGlobalGainMin() override;
    uint32_t GetGlobalGainMax() override;
    uint32_t GetGlobalGainDefault() override;
    int32_t SetColorGain(uint16_t reg, uint32_t value) override;
    uint32_t GetColorGainDefault(uint16_t reg) override;
    int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;
    int32_t SetPixelClockMode(int32_t mode) override;
    int32_t GetPixelClockMode(int32_t* mode) override;
    int32_t ReadFpgaRegister(uint16_t reg, uint32_t* value) override;
    int32_t WriteFpgaRegister(uint16_t reg, uint32_t value) override;

    int32_t m_SquarePixel = 1;    // 1 square pixels, 0 BT.601
    int32_t m_VideoStandard = 0;  // 0 NTSC, 1 PAL, 2 PAL(M), 3 SECAM
    REGISTER_CAPS_CONVERTER m_Caps[ZORCNV_REGISTERS] = {};

protected:
    struct NoOpen {};
    // The base part and the box's unit settings, nothing opened.
    CZorCnvSdk(int32_t ringCount, const char* deviceBase, NoOpen);
    // Unit, reset, table, scan mode and the two-field geometry of one field
    // format; 22 for a unit above 8, else 0.
    int32_t OpenWithFormat(int32_t index, const ZORCNV_FORMAT& format, bool resetDecoder);
    // Register 0-255 read (through the table when checked); the byte, 0
    // when the read failed or was refused.
    int32_t ReadDecoder(int32_t reg, uint8_t* value, bool checked);
    // A picture register (0-255 values only); the byte read.
    int32_t WritePicture(int32_t reg, int32_t value);
    int32_t ReadPicture(int32_t reg, uint8_t* value);
    // The register-40 code of a standard and sampling; 0 for a standard
    // outside 0-3.
    static uint8_t StandardCode(int32_t standard, int32_t squarePixel);
};
