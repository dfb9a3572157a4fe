// Every sensor register read path against a controller whose answers come
// from the input: byte 0 picks the sensor class, then each bus operation
// takes one byte (odd: the operation fails) and a read takes its data bytes
// after it; when the input runs out every operation fails. A read writes its
// value only when it succeeds, and a converter reply stays in its buffer.
// Then the mirror and pixel-clock controls: a getter that answers 0 leaves
// its output alone, and a mirror kept in an FPGA register that could not be
// read writes nothing.
#include "tests/fuzz/FuzzSensorController.h"
#include "tests/fuzz/Fx3FuzzBench.h"

#include <cstring>

namespace {

constexpr int32_t kSentinel = 0x5A5A5A5A;
constexpr uint8_t kGuard = 0xE7;

void CheckRead(int32_t result, int32_t value)
{
    if (!result)
        FuzzCheck(value == kSentinel);
}

// Counts FPGA writes and remembers whether the last FPGA read failed.
class CWatchedController : public CFuzzController {
public:
    using CFuzzController::CFuzzController;
    int32_t WriteFpgaRegister(uint8_t reg, uint8_t value) override
    {
        ++m_FpgaWrites;
        return CFuzzController::WriteFpgaRegister(reg, value);
    }
    int32_t ReadFpgaRegister(uint8_t reg, uint8_t* value) override
    {
        const int32_t read = CFuzzController::ReadFpgaRegister(reg, value);
        m_FpgaReadFailed = !read;
        return read;
    }
    int32_t m_FpgaWrites = 0;
    bool m_FpgaReadFailed = false;
};

bool KeepsMirrorsInFpga63(SENSORCLASS c) { return c == SENSOR_NH32 || c == SENSOR_QP34 || c == SENSOR_NP48; }

void DriveMirrors(CSensorBase& sensor, CWatchedController& controller)
{
    for (int32_t on : {1, 0}) {
        for (bool vertical : {true, false}) {
            const int32_t writes = controller.m_FpgaWrites;
            const int32_t answer = vertical ? sensor.SetMirrorV(on) : sensor.SetMirrorH(on);
            if (KeepsMirrorsInFpga63(sensor.Class()) && controller.m_FpgaReadFailed)
                FuzzCheck(answer == 0 && controller.m_FpgaWrites == writes);
        }
    }
    int32_t value = kSentinel;
    CheckRead(sensor.GetMirrorV(&value), value);
    value = kSentinel;
    CheckRead(sensor.GetMirrorH(&value), value);
    for (int32_t mode : {1, 2, 7}) {
        sensor.SetPixelClockMode(mode);
        value = kSentinel;
        if (sensor.GetPixelClockMode(&value))
            FuzzCheck(value >= 0 && value <= 2);
        else
            FuzzCheck(value == kSentinel);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    CFuzzClock clock;
    CWatchedController controller(data + 1, size - 1);
    auto sensor = MakeFuzzSensor(data[0], controller);
    for (uint32_t reg : {0x3000u, 0x8012u, 0x45u, 0xC5u}) {
        int32_t value = kSentinel;
        CheckRead(sensor->ReadSensorRegister(reg, &value), value);
        value = kSentinel;
        CheckRead(sensor->ReadSensorRegisterChecked(reg, &value), value);
        sensor->WriteSensorRegisterChecked(reg, 0x21);
    }
    uint8_t reply[64 + 16];
    std::memset(reply, kGuard, sizeof reply);
    uint8_t command[9] = {8, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
    sensor->AccessBoardRegister(0, command);
    sensor->AccessBoardRegister(1, reply);
    for (size_t i = 64; i < sizeof reply; ++i)
        FuzzCheck(reply[i] == kGuard);
    uint16_t version = 0;
    sensor->GetBoardVersion(&version);
    sensor->CheckColorModeB();
    DriveMirrors(*sensor, controller);
    return 0;
}
