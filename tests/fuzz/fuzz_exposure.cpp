// The exposure operations of every USB3-J5 sensor class with the timing
// members a head might report and requests from the input, against a
// controller whose answers (and failures) come from the rest of the input
// (FuzzSensorController). Layout: class (1 byte), pixel clock, line length,
// frame length, frame period value and applied, line period applied, the
// recorded exposure, ROI width and height (4 bytes each, little-endian), ROI
// mode, bit depth, trigger mode, trigger type, short-exposure mode (1 byte
// each), the sensor-unit and time-unit requests (4 bytes each), seconds (8
// bytes, any pattern: NaN and infinities included), then the answers. Every
// operation answers; seconds that are not a number change nothing.
#include "drivers/j5/sensors/SensorFactory.h"
#include "tests/fuzz/FuzzSensorController.h"
#include "tests/fuzz/Fx3FuzzBench.h"

#include <cmath>
#include <cstring>

namespace {

constexpr size_t kHeaderBytes = 1 + 9 * 4 + 5 + 4 + 4 + 8;
constexpr int32_t kSentinel = 0x5A5A5A5A;

struct READER {
    const uint8_t* data;
    size_t at = 0;
    int32_t Int()
    {
        int32_t value = 0;
        std::memcpy(&value, data + at, sizeof value);
        at += sizeof value;
        return value;
    }
    uint8_t Byte() { return data[at++]; }
    double Double()
    {
        double value = 0;
        std::memcpy(&value, data + at, sizeof value);
        at += sizeof value;
        return value;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kHeaderBytes)
        return 0;
    CFuzzClock clock;
    CFuzzController controller(data + kHeaderBytes, size - kHeaderBytes);
    READER in{data};
    const SENSORCLASS sensorClass = SENSORCLASS(in.Byte() % SENSOR_CLASS_COUNT);
    auto sensor = CreateSensor(sensorClass, &controller, 0x48);
    SENSORGEOMETRY& g = sensor->m_Geometry;
    g.m_PixelClockKHz = in.Int();
    g.m_LineLength = in.Int();
    g.m_FrameLength = in.Int();
    sensor->m_FramePeriodValue = in.Int();
    sensor->m_FramePeriodApplied = in.Int();
    sensor->m_LinePeriodApplied = in.Int();
    g.m_ExposureTime.Value = in.Int();
    g.m_RoiWidth = in.Int();
    g.m_RoiHeight = in.Int();
    g.m_RoiMode = in.Byte();
    g.m_BitDepth = in.Byte();
    sensor->m_TriggerMode = in.Byte() % 4;
    g.m_ExtTriggerType = in.Byte() % 4;
    g.m_ShortExposureMode = in.Byte() & 1;
    const int32_t lines = in.Int();
    const int32_t units = in.Int();
    const double seconds = in.Double();

    sensor->SetExposureTime(lines);
    sensor->SetExposureTimeUs(units);
    const double secondsBefore = g.m_ExposureSecValue;
    const int32_t unitsBefore = g.m_ExposureTimeUs.Value;
    const int32_t answer = sensor->SetExposureSec(seconds);
    if (std::isnan(seconds)) {
        FuzzCheck(answer == 0);
        FuzzCheck(g.m_ExposureTimeUs.Value == unitsBefore);
        FuzzCheck(g.m_ExposureSecValue == secondsBefore || std::isnan(secondsBefore));
    }
    int32_t value = kSentinel;
    const int32_t got = sensor->GetExposureTime(&value);
    FuzzCheck(got == 0 || got == 1);
    FuzzCheck(got == 1 || value == kSentinel);
    for (auto getter : {&CSensorBase::GetExposureTimeUs, &CSensorBase::GetExposureTimeUsMin,
                        &CSensorBase::GetExposureTimeUsMax, &CSensorBase::GetExposureTimeMin}) {
        value = kSentinel;
        FuzzCheck(((*sensor).*getter)(&value) == 1 || value == kSentinel);
    }
    double sec = 0;
    sensor->GetExposureSec(&sec);
    sensor->WriteTriggerTiming(1);
    int32_t mode = kSentinel;
    sensor->GetShortExposureMode(&mode);
    FuzzCheck(mode == kSentinel || mode == 0 || mode == 1);
    return 0;
}
