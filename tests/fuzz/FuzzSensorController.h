#pragma once
// What the sensor fuzz targets share: a controller whose answers come from
// the input (each bus operation takes one byte, odd: the operation fails,
// and a read takes its data bytes after it; when the input runs out every
// operation fails), and a clock that sleeps move and that every look at it
// moves by 1 ms, as time passes between two bus transfers.
#include "drivers/j5/ControllerBase.h"
#include "drivers/j5/sensors/SensorFactory.h"
#include "platform/Sleep.h"
#include "platform/TickCount.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class CFuzzClock {
public:
    CFuzzClock()
    {
        SetSleepFunction(Advance);
        SetTickSource(Read);
    }
    ~CFuzzClock()
    {
        SetTickSource(nullptr);
        SetSleepFunction(nullptr);
    }
    CFuzzClock(const CFuzzClock&) = delete;
    CFuzzClock& operator=(const CFuzzClock&) = delete;

private:
    static void Advance(uint32_t ms) { s_Now.fetch_add(ms); }
    static uint32_t Read() { return s_Now.fetch_add(1); }
    static inline std::atomic<uint32_t> s_Now{0};
};

class CFuzzController : public CControllerBase {
public:
    CFuzzController(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    int32_t ReadFpgaRegister16(uint16_t* value) override { return Answer(value, 2); }
    int32_t ReadDeviceStatus(uint8_t* status) override { return Answer(status, 1); }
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
    int32_t WriteAuxDevice(uint8_t, uint8_t) override { return Answer(nullptr, 0); }
    int32_t ReadAuxDevice(uint8_t, uint8_t* value) override { return Answer(value, 1); }
    int32_t ReadEeprom(uint16_t, uint8_t* value) override { return Answer(value, 1); }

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

// The sensor of class byte data[0] (bit 7: timestamped capture) on the
// controller.
inline std::unique_ptr<CSensorBase> MakeFuzzSensor(uint8_t classByte, CControllerBase& controller)
{
    auto sensor = CreateSensor(SENSORCLASS(classByte % SENSOR_CLASS_COUNT), &controller, 0x48);
    if (classByte & 0x80)
        sensor->SetTriggerState(0x10000);
    return sensor;
}
