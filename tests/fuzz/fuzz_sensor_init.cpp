// Presence probes and initialisation of every sensor class against a
// controller whose answers come from the input (FuzzSensorController.h):
// byte 0 picks the class (bit 7: timestamped capture), the rest answers the
// bus. Every probe and sequence ends on the test clock, answers 0 or 1, and
// leaves the read-back values in their ranges. The heads' camera data files
// are in place (FuzzCameraData.h), so the long sequences are sent.
#include "drivers/j5/sensors/SensorIMX183.h"
#include "drivers/j5/sensors/SensorKN58.h"
#include "drivers/j5/sensors/SensorKP73UV.h"
#include "tests/fuzz/FuzzCameraData.h"
#include "tests/fuzz/FuzzSensorController.h"
#include "tests/fuzz/Fx3FuzzBench.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UseEveryCameraData();
    if (size == 0)
        return 0;
    CFuzzClock clock;
    CFuzzController controller(data + 1, size - 1);
    auto sensor = MakeFuzzSensor(data[0], controller);
    const int32_t present = sensor->IsSensorPresent();
    FuzzCheck(present == 0 || present == 1);
    const int32_t init = sensor->InitSensor();
    FuzzCheck(init == 0 || init == 1);
    const SENSORGEOMETRY& g = sensor->m_Geometry;
    FuzzCheck(g.m_ConversionGainValue == 0 || g.m_ConversionGainValue == 1);
    if (auto* kn58 = dynamic_cast<CSensorKN58*>(sensor.get())) {
        FuzzCheck(std::isfinite(kn58->m_TemperatureOffset));
        FuzzCheck(kn58->m_HeadLineLength >= 0 && kn58->m_HeadLineLength <= 0x3FFF);
    }
    if (auto* kp73 = dynamic_cast<CSensorKP73UV*>(sensor.get()))
        FuzzCheck(kp73->m_HeadLineLength >= 0 && kp73->m_HeadLineLength <= 0x3FFF);
    if (auto* imx183 = dynamic_cast<CSensorIMX183*>(sensor.get())) {
        const int32_t before = imx183->m_DriveMode;
        FuzzCheck(imx183->SetDriveMode(data[0] & 3) == ((data[0] & 3) < 2 ? 1 : 0));
        FuzzCheck((data[0] & 3) < 2 ? imx183->m_DriveMode == (data[0] & 3) : imx183->m_DriveMode == before);
    }
    return 0;
}
