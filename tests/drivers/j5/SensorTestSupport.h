#pragma once
// The bench of the sensor driver tests: one simulated USB3-J5 camera with
// its controller, sensor chips plugged in by bus address, and the bridge's
// transcript written as short lines:
//   "W48 30 00 05"  I2C write to bus 0x48     "R49 07"    I2C read from 0x49
//   "F30=01"        FPGA register written      "F02?"      FPGA register read
//   "D0 8005=1234"  vendor 0xD0 (bit 15 from wValue)      "D1 8005"
//   "3E 3040=0241"  vendor 0x3E                 "3F 3040"   "CC"
//   "+10"           the test clock moved 10 ms since the transfer before
//   "> G"           a call of a sensor spy (SensorSpy) between the transfers
#include "drivers/j5/sensors/SensorFactory.h"
#include "tests/drivers/j5/Fx3TestSupport.h"
#include "tests/support/SensorSpy.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace zmtest {

inline std::string Hex(const std::vector<uint8_t>& bytes, size_t count)
{
    std::string text;
    char part[4];
    for (size_t i = 0; i < count && i < bytes.size(); ++i) {
        std::snprintf(part, sizeof part, " %02X", bytes[i]);
        text += part;
    }
    return text;
}

inline std::string RenderTransfer(const SIMFX3TRANSFER& t)
{
    char line[96] = {};
    const uint8_t bus = uint8_t(t.index);
    switch (t.request) {
    case 0x30:
        if (bus == 0x40 && t.value == 3)
            std::snprintf(line, sizeof line, "F%02X=%02X", t.data[0], t.data[2]);
        else if (bus == 0x40 && t.value == 1)
            std::snprintf(line, sizeof line, "F%02X?", t.data[0]);
        else {
            std::snprintf(line, sizeof line, "W%02X", bus);
            return line + Hex(t.data, t.value);
        }
        return line;
    case 0x31:
        std::snprintf(line, sizeof line, "R%02X", bus);
        return line + Hex(t.data, t.bytes);
    case 0xD0:
        std::snprintf(line, sizeof line, "D0 %04X=%08X", (t.value & 1) << 15 | t.index,
                      uint32_t(t.data[0] | t.data[1] << 8 | t.data[2] << 16 | uint32_t(t.data[3]) << 24));
        return line;
    case 0xD1:
        std::snprintf(line, sizeof line, "D1 %04X", t.index);
        return line;
    case 0x3E:
        std::snprintf(line, sizeof line, "3E %02X%02X=%02X%02X", t.data[0], t.data[1], t.data[2], t.data[3]);
        return line;
    case 0x3F:
        std::snprintf(line, sizeof line, "3F %04X", t.value);
        return line;
    default:
        std::snprintf(line, sizeof line, "%02X", t.request);
        return line;
    }
}

class CSensorBench : public CFx3Bench {
public:
    explicit CSensorBench(uint16_t productId = 0x3100) : m_Device(m_Usb.Add(productId, "J5"))
    {
        m_Camera = OpenCamera(m_Device);
        m_Mark = m_Clock.Now();
    }

    std::shared_ptr<CSimSensorChip> AddChip(uint8_t bus, int32_t addressBytes, int32_t valueBytes)
    {
        auto chip = std::make_shared<CSimSensorChip>(addressBytes, valueBytes);
        m_Device->AddI2cDevice(bus, chip);
        return chip;
    }

    std::unique_ptr<CSensorBase> Sensor(SENSORCLASS sensorClass, uint8_t bus)
    {
        return CreateSensor(sensorClass, m_Camera.get(), bus);
    }

    // The calls the spy log records go into the transcript where they were
    // made.
    void InterleaveCalls(SENSORSPYLOG& log)
    {
        log.m_OnCall = [this](const std::string& code) {
            m_Calls.push_back({m_Device->TranscriptSize(), m_Clock.Now(), "> " + code});
        };
    }

    // The transcript since the last call (or the start), FPGA reads folded
    // into one line, the pauses between transfers shown and the spy's calls
    // in their places.
    std::vector<std::string> Take()
    {
        std::vector<std::string> lines;
        const std::vector<SIMFX3TRANSFER> transfers = m_Device->Transcript();
        uint32_t last = m_Mark;
        const auto put = [&](uint32_t time, std::string line) {
            if (time != last)
                lines.push_back("+" + std::to_string(time - last));
            last = time;
            lines.push_back(std::move(line));
        };
        size_t call = 0;
        const auto putCallsBefore = [&](size_t index) {
            for (; call < m_Calls.size() && m_Calls[call].index <= index; ++call)
                put(m_Calls[call].time, m_Calls[call].line);
        };
        for (size_t i = 0; i < transfers.size(); ++i) {
            putCallsBefore(i);
            const SIMFX3TRANSFER& t = transfers[i];
            if (t.request == 0x31 && uint8_t(t.index) == 0x41) {
                last = t.time;
                continue;  // the data half of an FPGA read
            }
            put(t.time, RenderTransfer(t));
        }
        putCallsBefore(SIZE_MAX);
        if (m_Clock.Now() != last)
            lines.push_back("+" + std::to_string(m_Clock.Now() - last));
        m_Device->ClearTranscript();
        m_Calls.clear();
        m_Mark = m_Clock.Now();
        return lines;
    }

    CSimFpga& Fpga() { return m_Device->Fpga(); }

    std::shared_ptr<CSimFx3Device> m_Device;
    std::unique_ptr<CZorCy3Cam> m_Camera;
    uint32_t m_Mark = 0;

private:
    struct SPYCALL {
        size_t index;  // the transfers before it
        uint32_t time;
        std::string line;
    };
    std::vector<SPYCALL> m_Calls;
};

}  // namespace zmtest
