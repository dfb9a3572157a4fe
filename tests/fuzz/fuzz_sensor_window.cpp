// Windows and output depth of every sensor class against a controller whose
// answers come from the input (FuzzSensorController.h): byte 0 picks the
// class, byte 1 the mode, the depth set before the window (bit 6) and the
// depth set after it (bit 7), bytes 2-17 x, width, y and height
// (four bytes each, low first), the rest answers the bus. A refused window
// writes nothing and leaves the stored window as it was (the KN58, whose
// line count goes out before the head answers, excepted); every answer is 0
// or 1 and GetROI reports what was stored.
#include "drivers/j5/sensors/SensorFactory.h"
#include "tests/fuzz/FuzzSensorController.h"
#include "tests/fuzz/Fx3FuzzBench.h"

#include <cstring>

namespace {

// Counts the operations that change the head.
class CCountingController : public CFuzzController {
public:
    using CFuzzController::CFuzzController;
    int32_t I2cWrite(uint8_t bus, const uint8_t* data, int32_t count, uint32_t ms) override
    {
        ++m_Writes;
        return CFuzzController::I2cWrite(bus, data, count, ms);
    }
    int32_t WriteVendorD0(uint16_t a, uint32_t v) override { return Count(CFuzzController::WriteVendorD0(a, v)); }
    int32_t WriteVendor3E(uint16_t a, uint16_t v) override { return Count(CFuzzController::WriteVendor3E(a, v)); }
    int32_t WriteFpgaRegister(uint8_t r, uint8_t v) override { return Count(CFuzzController::WriteFpgaRegister(r, v)); }
    int32_t WriteAuxDevice(uint8_t r, uint8_t v) override { return Count(CFuzzController::WriteAuxDevice(r, v)); }
    int32_t m_Writes = 0;

private:
    int32_t Count(int32_t answer)
    {
        ++m_Writes;
        return answer;
    }
};

int32_t Word(const uint8_t* bytes)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes, 4);
    return int32_t(value);
}

struct STORED {
    int32_t x, width, y, height, mode;
    bool operator==(const STORED&) const = default;
};

STORED Stored(const CSensorBase& s)
{
    const SENSORGEOMETRY& g = s.m_Geometry;
    return {g.m_RoiX, g.m_RoiWidth, g.m_RoiY, g.m_RoiHeight, g.m_RoiMode};
}

// The mode codes callers send, and a few others.
constexpr int32_t kModes[8] = {0, 1, 2, 17, 3, 16, -1, 0x7FFFFFFF};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    constexpr size_t kHeader = 18;
    if (size < kHeader)
        return 0;
    CFuzzClock clock;
    CCountingController controller(data + kHeader, size - kHeader);
    const SENSORCLASS sensorClass = SENSORCLASS(data[0] % SENSOR_CLASS_COUNT);
    auto sensor = CreateSensor(sensorClass, &controller, 0x48);
    const int32_t mode = kModes[data[1] & 7];
    const int32_t x = Word(data + 2);
    const int32_t width = Word(data + 6);
    const int32_t y = Word(data + 10);
    const int32_t height = Word(data + 14);

    const int32_t depthFirst = sensor->SetBitDepth((data[1] >> 6) & 1);
    FuzzCheck(depthFirst == 0 || depthFirst == 1);
    const STORED before = Stored(*sensor);
    const int32_t writes = controller.m_Writes;
    const int32_t answer = sensor->SetROI(x, width, y, height, mode);
    FuzzCheck(answer == 0 || answer == 1);
    if (answer == 0 && sensorClass != SENSOR_KN58) {
        FuzzCheck(controller.m_Writes == writes);
        FuzzCheck(Stored(*sensor) == before);
    }
    STORED reported{};
    if (sensor->GetROI(&reported.x, &reported.width, &reported.y, &reported.height, &reported.mode)) {
        const STORED now = Stored(*sensor);
        FuzzCheck(reported.x == now.x && reported.width == now.width && reported.y == now.y &&
                  reported.height == now.height);
        FuzzCheck(reported.mode == now.mode || reported.mode == 0);
    }
    const int32_t depth = sensor->SetBitDepth(data[1] >> 7);
    FuzzCheck(depth == 0 || depth == 1);
    FuzzCheck(sensor->m_Geometry.m_BitDepth >= 0 && sensor->m_Geometry.m_BitDepth <= 16);
    return 0;
}
