#pragma once
// The simulated kind-83 board of the newer revision: the QH28-KEZ profile
// with the sensor's revision registers (0 = 0x2E01, 2 = 0x3006) and the
// auxiliary device at bus address 0x2D. The device's register file is the
// simulator's bus-device file; its lock bit (bit 7 of register 10) is
// scripted per read, its fault register 17 per frame request (the n-th
// request {2} since the start), and each write of 3 to register 40 counts
// as a restart; each write of 255 to FPGA register 0 as a reset of the
// frame logic.
#include "tests/support/SimKezProfiles.h"

#include <cstdint>
#include <functional>
#include <set>

namespace zmtest {

constexpr uint8_t SIMQN93_AUX_DEVICE = 0x2D;

class CSimQN93Behaviour : public CSimKezBehaviour {
public:
    CSimQN93Behaviour() : CSimKezBehaviour(false, true) {}

    // Set before the device is used, or under its lock.
    std::function<bool(int32_t read)> m_Locked = [](int32_t) { return true; };  // read counts from 0
    std::set<uint32_t> m_FaultRequests;  // requests whose frame the device reports as faulty

    // Read under the device's lock.
    int32_t m_Restarts = 0;
    int32_t m_FrameLogicResets = 0;  // FPGA 0 := 255
    int32_t m_LockReads = 0;
    uint32_t m_Requests = 0;

    bool Take(CSimUsb2Device& device, const uint8_t* block) override;
};

// Sensor registers 0 and 2 as given (the newer revision by default); the
// camera's behaviour is a CSimQN93Behaviour (QN93Board).
SIMKEZCAMERA AddSimQN93Camera(CSimUsbBackend& usb, uint32_t version = 0x2E01, uint32_t revision = 0x3006,
                              int32_t unit = 0);
CSimQN93Behaviour& QN93Board(const SIMKEZCAMERA& camera);
// Makes a simulated device of kind 83 this board (before it is used).
std::shared_ptr<CSimQN93Behaviour> EquipSimQN93(CSimUsb2Device& device, uint32_t version = 0x2E01,
                                                uint32_t revision = 0x3006);

}  // namespace zmtest
