/*
 * Scripts an auxiliary bus device on top of the board's behaviour. Take counts requests, resets
 * and restarts and refreshes the register about to be read, then lets the base decide whether the
 * block is claimed. AddSimQN93Camera installs all this before the device joins the bus.
 */
#include "tests/support/SimQN93Board.h"

namespace zmtest {

namespace {

constexpr uint8_t kRequestFrame = 2;
constexpr uint8_t kSimQN93BoardFpgaWrite = 37;
constexpr uint8_t kBusWrite = 0x40;
constexpr uint8_t kSimQN93BoardBusRead = 0x41;
constexpr uint8_t kLock = 10;
constexpr uint8_t kFault = 17;
constexpr uint8_t kRestart = 40;
constexpr uint8_t kLockBit = 0x80;

}  // namespace

bool CSimQN93Behaviour::Take(CSimUsb2Device& device, const uint8_t* b)
{
    if (b[0] == kRequestFrame)
        ++m_Requests;
    if (b[0] == kSimQN93BoardFpgaWrite && b[1] == 0 && b[2] == 255)
        ++m_FrameLogicResets;
    const bool aux = b[1] == SIMQN93_AUX_DEVICE;
    if (aux && b[0] == kBusWrite && b[3] == kRestart && b[4] == 3)
        ++m_Restarts;
    if (aux && b[0] == kSimQN93BoardBusRead) {
        uint8_t& held = device.m_BusDevices[uint32_t(SIMQN93_AUX_DEVICE) * 256 + b[4]];
        // The script gets the count before this read, so the first read is 0. Only bit 7 changes:
        // a held 0x05 becomes 0x85 when locked.
        if (b[4] == kLock)
            held = m_Locked(m_LockReads++) ? uint8_t(held | kLockBit) : uint8_t(held & ~kLockBit);
        else if (b[4] == kFault)
            held = m_FaultRequests.count(m_Requests) ? 1 : 0;
    }
    return CSimKezBehaviour::Take(device, b);
}

std::shared_ptr<CSimQN93Behaviour> EquipSimQN93(CSimUsb2Device& device, uint32_t version, uint32_t revision)
{
    auto behaviour = std::make_shared<CSimQN93Behaviour>();
    {
        std::lock_guard<std::mutex> guard(device.Lock());
        device.m_Sensor[0] = version;
        device.m_Sensor[2] = revision;
    }
    device.SetBehaviour(behaviour);
    return behaviour;
}

SIMKEZCAMERA AddSimQN93Camera(CSimUsbBackend& usb, uint32_t version, uint32_t revision, int32_t unit)
{
    SIMKEZCAMERA camera;
    camera.device = std::make_shared<CSimUsb2Device>(SimKezProfile(83).model, unit);
    camera.behaviour = EquipSimQN93(*camera.device, version, revision);
    usb.AddPeripheral(camera.device);
    return camera;
}

CSimQN93Behaviour& QN93Board(const SIMKEZCAMERA& camera)
{
    // The cast is unchecked: the camera must hold a CSimQN93Behaviour, as those from
    // AddSimQN93Camera do.
    return static_cast<CSimQN93Behaviour&>(*camera.behaviour);
}

}  // namespace zmtest
