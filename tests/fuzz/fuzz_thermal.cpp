// Every temperature reading of the USB3-J5 heads and the camera's EEPROM
// offset against a controller whose register, EEPROM and sensor answers
// (and failures) come from the input (FuzzSensorController). Byte 0 picks the
// reading to start with; the others follow on the rest of the input. Each
// reading answers 0 with its output untouched, or 1 with a finite value.
#include "drivers/j5/sensors/HeadThermal.h"
#include "drivers/j5/sensors/SensorFactory.h"
#include "drivers/j5/sensors/SensorQ57ZELT.h"
#include "tests/fuzz/FuzzSensorController.h"
#include "tests/fuzz/Fx3FuzzBench.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace {

constexpr double kSentinel = -12345.5;
constexpr int32_t kIntSentinel = 0x5A5A5A5A;

void CheckReading(int32_t answer, double value)
{
    FuzzCheck(answer == 0 || answer == 1);
    FuzzCheck(answer ? std::isfinite(value) : value == kSentinel);
}

// A head temperature of a sensor class; the G1467x also its set point.
void ReadHead(CControllerBase& controller, SENSORCLASS sensorClass)
{
    auto sensor = CreateSensor(sensorClass, &controller, 0x48);
    sensor->UpdateSensorTemperature();
    double celsius = kSentinel;
    CheckReading(sensor->GetTemperature(&celsius), celsius);
    int32_t setPoint = kIntSentinel;
    const int32_t answer = sensor->GetSensorTemperature(&setPoint);
    FuzzCheck(answer ? setPoint > -300 && setPoint < 1000 : setPoint == kIntSentinel);
}

void ReadQ57Zelt(CControllerBase& controller)
{
    CSensorQ57ZELT sensor(&controller, 0x48);
    for (int32_t i = 0; i < 24; ++i)
        sensor.SampleOnce();
    double celsius = kSentinel;
    CheckReading(sensor.GetTemperature(&celsius), celsius);
}

void ReadCamera(CControllerBase& controller)
{
    double offset = kSentinel;
    CheckReading(j5thermal::ReadEepromTempOffset(&controller, &offset), offset);
    double celsius = kSentinel;
    CheckReading(j5thermal::ReadFpgaDieTemperature(&controller, 142, &celsius), celsius);
}

const std::function<void(CControllerBase&)> kReadings[] = {
    [](CControllerBase& c) { ReadHead(c, SENSOR_KP73UV); },
    [](CControllerBase& c) { ReadHead(c, SENSOR_KN58); },
    [](CControllerBase& c) { ReadHead(c, SENSOR_G1467X); },
    [](CControllerBase& c) { ReadHead(c, SENSOR_GLUX9701); },
    [](CControllerBase& c) { ReadHead(c, SENSOR_IMX535); },
    [](CControllerBase& c) { ReadHead(c, SENSOR_IMX990); },
    [](CControllerBase& c) { ReadHead(c, SENSOR_IMX991); },
    [](CControllerBase& c) { ReadHead(c, SENSOR_IMX992); },
    [](CControllerBase& c) { ReadHead(c, SENSOR_IMX993); },
    [](CControllerBase& c) { ReadHead(c, SENSOR_RK94); },
    ReadQ57Zelt,
    ReadCamera,
};
constexpr size_t kReadingCount = sizeof kReadings / sizeof kReadings[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    CFuzzClock clock;
    CFuzzController controller(data + 1, size - 1);
    for (size_t i = 0; i < kReadingCount; ++i)
        kReadings[(data[0] + i) % kReadingCount](controller);
    return 0;
}
