// Every sensor register read path against a controller whose answers come
// from the input: byte 0 picks the sensor class, then each bus operation
// takes one byte (odd: the operation fails) and a read takes its data bytes
// after it; when the input runs out every operation fails. A read writes its
// value only when it succeeds, and a converter reply stays in its buffer.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    CFuzzClock clock;
    CFuzzController controller(data + 1, size - 1);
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
    return 0;
}
