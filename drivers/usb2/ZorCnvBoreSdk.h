#pragma once
// The fixed-function converter box (kind 130): NTSC frames of two fields at
// 720 x 480 or 720 x 470, and a decoder that takes no settings. Its
// registers are read without the capability table; every register write is
// accepted (answer 1) and nothing is sent.
#include "drivers/usb2/ZorCnvSdk.h"

class CZorCnvBoreSdk : public CZorCnvSdk {
public:
    // Probes units 0-7 and opens unit 0 with flag 1 (720 x 470).
    explicit CZorCnvBoreSdk(int32_t ringCount);
    ~CZorCnvBoreSdk() override;

    int32_t ReadConverterRegister(int32_t reg, uint8_t* value) override;
    int32_t WriteConverterRegister(int32_t reg, uint8_t value) override;
    // Flag 0: 720 x 480; any other flag: 720 x 470. Register 127 is left alone.
    int32_t Open(int32_t index, int32_t flag) override;
    int32_t Open(int32_t index) override;
    // The standard is the box's own: nothing is written (answer 0).
    int32_t SetVideoStandard(int32_t standard) override;
    // Reads register 13 only: 1 when read, else 0.
    int32_t SetSamplingRate(int32_t squarePixel) override;
    // Accepted without effect (1).
    int32_t SetBrightness(int32_t value) override;
    int32_t SetContrast(int32_t value) override;
    int32_t SetHue(int32_t value) override;
    int32_t SetSaturation(int32_t value) override;
};
