#pragma once
// A USB3-J5 controller whose answers come from a fuzz input: each bus
// operation takes one byte (odd: the operation fails) and a read takes its
// data bytes after it; when the input runs out every operation fails. With
// a clock of its own that every sleep moves.
#include "drivers/j5/ControllerBase.h"
#include "platform/Sleep.h"
#include "platform/TickCount.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace zmfuzz {

inline std::atomic<uint32_t> g_Now{0};

inline void AdvanceClock(uint32_t ms) { g_Now.fetch_add(ms); }

inline uint32_t ReadClock() { return g_Now.load(); }

// Sleeps move the fuzz clock, and the tick count reads it, while it lives.
class CFuzzClockScope {
public:
    CFuzzClockScope()
    {
        SetSleepFunction(AdvanceClock);
        SetTickSource(ReadClock);
    }
    ~CFuzzClockScope()
    {
        SetTickSource(nullptr);
        SetSleepFunction(nullptr);
    }
    CFuzzClockScope(const CFuzzClockScope&) = delete;
    CFuzzClockScope& operator=(const CFuzzClockScope&) = delete;
};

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

}  // namespace zmfuzz
