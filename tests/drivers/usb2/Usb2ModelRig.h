#pragma once
// A plain USB2 model made by its class name against a simulated camera of
// its device base name (unit 0, sensor registers preset before the model
// opens it), on a test clock; the register writes it sent, with their times.
#include "drivers/usb2/PlainUsb2Models.h"
#include "drivers/usb2/link/Usb2Protocol.h"
#include "tests/support/FakeClock.h"
#include "tests/support/SimUsb2Device.h"
#include "tests/support/SimUsbBackend.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zmtest {

struct SENSORWRITE {
    uint32_t reg = 0;
    uint32_t value = 0;
    uint32_t time = 0;
    bool operator==(const SENSORWRITE& other) const { return reg == other.reg && value == other.value; }
};

template <class Model = CZCMSdkLib>
struct CUsb2ModelRig {
    CUsb2ModelRig(const std::string& base, const std::map<uint32_t, uint32_t>& sensor = {})
        : CUsb2ModelRig(SIMUSB2MODEL{base}, sensor)
    {
    }
    // A camera of another register scheme (the simulator's model).
    explicit CUsb2ModelRig(const SIMUSB2MODEL& scheme, const std::map<uint32_t, uint32_t>& sensor = {})
        : device(usb.AddPeripheral(std::make_shared<CSimUsb2Device>(scheme, 0)))
    {
        for (const auto& [reg, value] : sensor)
            device->m_Sensor[reg] = value;
    }
    // Makes the model of the class name (it opens unit 0).
    Model& Make(const char* className)
    {
        model = MakePlainUsb2Model(className);
        typed = dynamic_cast<Model*>(model.get());
        return *typed;
    }
    std::vector<SIMUSB2TRANSFER> Commands() const
    {
        std::vector<SIMUSB2TRANSFER> found;
        for (const SIMUSB2TRANSFER& transfer : device->Transcript()) {
            if (transfer.pipe == USB2_PIPE_COMMAND)
                found.push_back(transfer);
        }
        return found;
    }
    // The 8-bit sensor register writes (command 4: register, value high, low).
    std::vector<SENSORWRITE> Writes() const
    {
        std::vector<SENSORWRITE> writes;
        for (const SIMUSB2TRANSFER& transfer : Commands()) {
            if (transfer.code == USB2_CMD_SERIAL_WRITE)
                writes.push_back({transfer.data[1], uint32_t(transfer.data[2]) << 8 | transfer.data[3], transfer.time});
        }
        return writes;
    }
    // The command blocks of a code, cut after `bytes` bytes.
    std::vector<std::vector<uint8_t>> Blocks(uint8_t code, size_t bytes) const
    {
        std::vector<std::vector<uint8_t>> blocks;
        for (const SIMUSB2TRANSFER& transfer : Commands()) {
            if (transfer.code == code)
                blocks.emplace_back(transfer.data.begin(), transfer.data.begin() + bytes);
        }
        return blocks;
    }
    uint32_t Timing(uint32_t reg) const
    {
        std::lock_guard<std::mutex> lock(device->Lock());
        return device->m_Timing[reg];
    }
    uint32_t Sensor(uint32_t reg) const
    {
        std::lock_guard<std::mutex> lock(device->Lock());
        return device->m_Sensor[reg];
    }
    void SetSensor(uint32_t reg, uint32_t value) const
    {
        std::lock_guard<std::mutex> lock(device->Lock());
        device->m_Sensor[reg] = value;
    }

    CFakeClock clock;
    CSimUsbBackend usb{clock};
    std::shared_ptr<CSimUsb2Device> device;
    std::unique_ptr<CZCMSdkLib> model;
    Model* typed = nullptr;
};

}  // namespace zmtest
