#pragma once
// A sensor of one class on the simulated camera, with a register chip of
// the given address and value widths at its bus address; the writes of the
// sensor's construction are dropped.
#include "tests/drivers/j5/SensorTestSupport.h"
#include "tests/drivers/j5/SensorWrites.h"

#include <memory>

namespace zmtest {

struct CChipSensorBench : CSensorBench {
    static constexpr uint8_t kBus = 0x48;

    explicit CChipSensorBench(SENSORCLASS sensorClass, int32_t addressBytes = 2, int32_t valueBytes = 1,
                              uint16_t productId = 0x3100)
        : CSensorBench(productId)
    {
        m_Chip = AddChip(kBus, addressBytes, valueBytes);
        m_Sensor = Sensor(sensorClass, kBus);
        Clear();
    }
    void Clear()
    {
        m_Chip->m_Writes.clear();
        Fpga().m_Writes.clear();
        Take();
    }
    // A board version word in FPGA 0x10/0x11.
    void Board(uint16_t version)
    {
        Fpga().m_Registers[0x10] = uint8_t(version);
        Fpga().m_Registers[0x11] = uint8_t(version >> 8);
    }
    // The FPGA writes without the bracket register 159.
    FpgaWrites FpgaOnly() const
    {
        FpgaWrites writes;
        for (const auto& w : m_Device->Fpga().m_Writes)
            if (w.first != 159)
                writes.push_back(w);
        return writes;
    }
    template <typename T>
    T& As()
    {
        return static_cast<T&>(*m_Sensor);
    }

    std::shared_ptr<CSimSensorChip> m_Chip;
    std::unique_ptr<CSensorBase> m_Sensor;
};

}  // namespace zmtest
