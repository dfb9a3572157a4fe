#pragma once
// Simulated KEZ-board cameras (kinds 75-84, 91, 92): the generic simulated USB2
// camera with a per-model profile. The profile gives the sensor's register
// layout (8-bit numbers, 16-bit addresses, or KP59's counted blocks that
// never answer), the sensor's and the FPGA's power-on registers (the chip
// version in sensor register 0), and the board's behaviour: the depth of a
// frame follows bit 0 of FPGA register 14 (the transfer-mode command always
// says 16 bits), the frame size follows FPGA registers 0-3, and a sensor
// register can be made to refuse its next writes (they are taken but do not
// hold).
#include "tests/support/SimUsb2Device.h"
#include "tests/support/SimUsbBackend.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace zmtest {

class CSimKezBehaviour;

struct SIMKEZPROFILE {
    int32_t kind = 0;
    SIMUSB2MODEL model;
    bool counted = false;  // sensor blocks {3, reg | 0x80, hi, lo}; reads {3, reg} answer nothing
    std::map<uint32_t, uint32_t> sensor;
    std::map<uint32_t, uint32_t> fpga;
    std::shared_ptr<CSimKezBehaviour> behaviour;  // a model's own decoding (null: the board's)
};

// The profile of a kind of 75-84, 91 or 92; chipVersion goes to sensor register 0.
SIMKEZPROFILE SimKezProfile(int32_t kind, uint32_t chipVersion = 0);

class CSimKezBehaviour : public CSimUsb2Behaviour {
public:
    CSimKezBehaviour(bool counted, bool wideAddress) : m_Counted(counted), m_WideAddress(wideAddress) {}
    // The next `times` writes of the sensor register do not hold (-1: none
    // ever does). Set before the device is used, or under its lock.
    void Refuse(uint32_t reg, int32_t times) { m_Refusals[reg] = times; }
    int32_t WritesSeen(uint32_t reg) const;

    bool Take(CSimUsb2Device& device, const uint8_t* block) override;
    void After(CSimUsb2Device& device, const uint8_t* block) override;

private:
    bool m_Counted;
    bool m_WideAddress;
    std::map<uint32_t, int32_t> m_Refusals;
    std::map<uint32_t, int32_t> m_Writes;
};

struct SIMKEZCAMERA {
    std::shared_ptr<CSimUsb2Device> device;
    std::shared_ptr<CSimKezBehaviour> behaviour;
};

// The profile's own behaviour, else the board's for its sensor's register layout.
std::shared_ptr<CSimKezBehaviour> SimKezBehaviourOf(const SIMKEZPROFILE& profile);

// A camera of the profile as unit `unit` on the simulated bus.
SIMKEZCAMERA AddSimKezCamera(CSimUsbBackend& usb, const SIMKEZPROFILE& profile, int32_t unit = 0);

}  // namespace zmtest
