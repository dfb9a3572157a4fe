#pragma once
// A USB2 camera object with nothing but what its base class brings: the
// model's own operations answer 0. Tests drive the base's transport and
// register paths through it against a simulated camera.
#include "drivers/kez/ZCMSdkLibKEZ.h"
#include "drivers/usb2/ZCMSdkLib.h"

namespace zmtest {

template <class Base>
class TUsb2BareCamera : public Base {
public:
    using Base::SetExposureTime;
    using Base::SetGlobalGain;
    using Base::Open;

    explicit TUsb2BareCamera(const char* deviceBase) { this->SetDeviceBaseName(deviceBase); }

    int32_t Open(int32_t) override { return 0; }
    int32_t SetExposureTime(uint32_t) override { return 0; }
    uint32_t GetExposureTime() override { return 0; }
    uint32_t GetExposureTimeMin() override { return 0; }
    uint32_t GetExposureTimeMax() override { return 0; }
    uint32_t GetExposureTimeDefault() override { return 0; }
    int32_t SetGlobalGain(uint32_t) override { return 0; }
    uint32_t GetGlobalGain() override { return 0; }
    uint32_t GetGlobalGainMin() override { return 0; }
    uint32_t GetGlobalGainMax() override { return 0; }
    uint32_t GetGlobalGainDefault() override { return 0; }
    int32_t SetColorGain(uint16_t, uint32_t) override { return 0; }
    uint32_t GetColorGainDefault(uint16_t) override { return 0; }
    int32_t SetROI(int32_t, int32_t, int32_t, int32_t, int32_t) override { return 0; }
    int32_t SetPixelClockMode(int32_t) override { return 0; }
    int32_t GetPixelClockMode(int32_t*) override { return 0; }
    int32_t ReadFpgaRegister(uint16_t, uint32_t*) override { return 0; }
    int32_t WriteFpgaRegister(uint16_t, uint32_t) override { return 0; }
};

using CUsb2BareCamera = TUsb2BareCamera<CZCMSdkLib>;

}  // namespace zmtest
