// Every sensor register read path against a controller whose answers come
// from the input: byte 0 picks the sensor class, then each bus operation
// takes one byte (odd: the operation fails) and a read takes its data bytes
// after it; when the input runs out every operation fails. A read writes its
// value only when it succeeds, and a converter reply stays in its buffer.
#include "drivers/j5/ControllerBase.h"
#include "drivers/j5/sensors/SensorFactory.h"
#include "platform/Sleep.h"
#include "platform/TickCount.h"
#include "tests/fuzz/Fx3FuzzBench.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<uint32_t> g_Now{0};

void AdvanceClock(uint32_t ms)
{
    g_Now.fetch_add(ms);
}

uint32_t ReadClock()
{
    return g_Now.load();
}

class CFuzzController : public CControllerBase {
public:
    CFuzzController(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    int32_t ReadFpgaRegister16(uint16_t* value) override { return Answer(value, 2); }
    int32_t SendVendorCommandCC() override { return Answer(nullptr, 0); }
    int32_t I2cWrite(uint8_t, const uint8_t*, int32_t, uint32_t) override { return Answer(nullptr, 0); }
    int32_t I2cRead(uint8_t, uint8_t* data, int32_t count, uint32_t) override
    {
        return count < 0 || count > 64 ? 0 : Answer(data, size_t(count));
    }
    int32_t WriteVendorD0(uint16_t, uint32_t) override { return Answer(nullptr, 0); }
    int32_t ReadVendorD1(uint16_t, uint16_t* value) override { return Answer(value, 2); }
    int32_t WriteVendor3E(uint16_t, uint16_t) override { return Answer(nullptr, 0); }
    int32_t ReadVendor3F(uint16_t, uint32_t* value) override { return Answer(value, 4); }
    int32_t WriteFpgaRegister(uint8_t, uint8_t) override { return Answer(nullptr, 0); }
    int32_t ReadFpgaRegister(uint8_t, uint8_t* value) override { return Answer(value, 1); }
    int32_t ReadAuxDevice(uint8_t, uint8_t* value) override { return Answer(value, 1); }

private:
    int32_t Answer(void* out, size_t bytes)
    {
        if (m_At >= m_Size || (m_Data[m_At++] & 1))
            return 0;
        uint8_t* target = static_cast<uint8_t*>(out);
        for (size_t i = 0; i < bytes; ++i)
            target[i] = m_At < m_Size ? m_Data[m_At++] : 0;
        return 1;
    }

    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
};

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
    SetSleepFunction(AdvanceClock);
    SetTickSource(ReadClock);
    CFuzzController controller(data + 1, size - 1);
    const SENSORCLASS sensorClass = SENSORCLASS(data[0] % SENSOR_CLASS_COUNT);
    auto sensor = CreateSensor(sensorClass, &controller, 0x48);
    if (data[0] & 0x80)
        sensor->SetTriggerState(0x10000);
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
    SetTickSource(nullptr);
    SetSleepFunction(nullptr);
    return 0;
}
