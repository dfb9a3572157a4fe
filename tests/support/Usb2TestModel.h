#pragma once
// A plain USB2 camera model for the tests, on the real USB2 base and
// transport: it opens as the plain models do (probe and open of unit 0 at
// construction; each open selects the unit, resets it once, sets the full
// window, vertical mirror and trigger off) with the HN78's window rules
// (1280 x 1024, sub-sampling modes 0-3, 10-bit samples), and runs no
// register programme. Exposure, gain, colour gains, FPGA registers and the
// pixel clock are not simulated: they answer failure (0).
//
// The test maker hands it out for the HN78's kind until the program makes
// that model's own class.
#include "camera/SdkObjectMaker.h"
#include "drivers/usb2/ZCMSdkLib.h"

#include <memory>

namespace zmtest {

class CUsb2TestModel : public CZCMSdkLib {
public:
    static constexpr const char* kDeviceBase = "RUvoHN78";
    static constexpr const char* kClassName = "CRadUvaHN78Sdk";
    static constexpr int32_t kFullWidth = 1280;
    static constexpr int32_t kFullHeight = 1024;
    static constexpr int32_t kOffsetX = 241;
    // The raw line length of a window `width` wide in sub-sampling `mode`.
    static int32_t LineLength(int32_t width, int32_t mode);

    CUsb2TestModel();

    using CZCMSdkLib::Open;
    using CZCMSdkLib::SetExposureTime;
    using CZCMSdkLib::SetExtTrigger;
    using CZCMSdkLib::SetGlobalGain;

    int32_t Open(int32_t index) override;
    // 1 refused (nothing changed), else 0 with the window, geometry,
    // sensor window registers 1-4 and readout bits of registers 30 and 32.
    int32_t SetROI(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mode) override;
    // Bit 8 of register 30: 1 when written (kept in m_TriggerMode), else 0.
    int32_t SetExtTrigger(int32_t on) override;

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
    int32_t SetPixelClockMode(int32_t) override { return 0; }
    int32_t GetPixelClockMode(int32_t*) override { return 0; }
    int32_t ReadFpgaRegister(uint16_t, uint32_t*) override { return 0; }
    int32_t WriteFpgaRegister(uint16_t, uint32_t) override { return 0; }

private:
    bool m_Initialised[USB2_PROBED_UNITS] = {};
};

// The test model for its class name, else null.
std::unique_ptr<CZCMSdkLib> MakeUsb2TestModel(const char* className);

// The program's maker with the test model for the HN78's class.
class CUsb2TestMaker : public CSdkObjectMaker {
public:
    std::unique_ptr<CZCMSdkLib> MakeUsb2(const char* className, int32_t argument) override;
};

}  // namespace zmtest
