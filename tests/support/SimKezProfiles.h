#pragma once
// Simulated KEZ-board cameras (kinds 3-6, 17, 22, 75-84, 91, 92): the generic simulated USB2
// camera with a per-model profile. The profile gives the sensor's register
// layout (8-bit numbers, 16-bit addresses, or KP59's counted blocks that
// never answer), the sensor's and the FPGA's power-on registers (the chip
// version in sensor register 0), and the board's behaviour: the depth of a
// frame follows bit 0 of FPGA register 14 (the transfer-mode command always
// says 16 bits), the frame size follows FPGA registers 0-3, and a sensor
// register can be made to refuse its next writes (they are taken but do not
// hold), and a register's reads can be left unanswered. Kind 22's sensor
// latches its temperature word into 0x690-0x691 when bit 0 of 0x788 is set.
#include "tests/support/SimUsb2Device.h"
#include "tests/support/SimUsbBackend.h"

#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <string>
#include <unordered_map>
#include <vector>

namespace zmtest {

class CSimKezBehaviour;

struct SIMKEZPROFILE {
    int32_t kind = 0;
    SIMUSB2MODEL model;
    bool counted = false;  // sensor blocks {3, reg | 0x80, hi, lo}; reads {3, reg} answer nothing
    std::map<uint32_t, uint32_t> sensor;
    std::map<uint32_t, uint32_t> fpga;
    std::shared_ptr<CSimKezBehaviour> behaviour;  // a model's own decoding (null: the board's)
    bool temperatureLatch = false;  // kind 22's sensor temperature behind 0x788
};

// The profile of a kind of 3-6, 17, 22, 75-84, 91 or 92; chipVersion goes to sensor register 0.
SIMKEZPROFILE SimKezProfile(int32_t kind, uint32_t chipVersion = 0);

class CSimKezBehaviour : public CSimUsb2Behaviour {
public:
    CSimKezBehaviour(bool counted, bool wideAddress) : m_Counted(counted), m_WideAddress(wideAddress) {}
    // The next `times` writes of the sensor register do not hold (-1: none
    // ever does). Set before the device is used, or under its lock.
    void Refuse(uint32_t reg, int32_t times) { m_Refusals[reg] = times; }
    int32_t WritesSeen(uint32_t reg) const;
    // Reads with command `code` of the register or address (sensor reads
    // {12, ...}, FPGA reads {38, reg}, bus reads {0x41, device, 2, 1, hi, lo})
    // get no reply. Set before the device is used, or under its lock.
    void Mute(uint8_t code, uint32_t address) { m_Muted[code].push_back(address); }
    // The sensor's temperature word, latched by 0x788 bit 0 (kind 22).
    void SetTemperatureWord(uint16_t word) { m_TemperatureWord = word; }
    void LatchTemperature(bool on) { m_TemperatureLatch = on; }

    bool Take(CSimUsb2Device& device, const uint8_t* block) override;
    void After(CSimUsb2Device& device, const uint8_t* block) override;

private:
    bool m_Counted;
    bool m_WideAddress;
    std::pmr::unsynchronized_pool_resource m_CountPool;  // a camera's open writes hundreds of registers
    std::map<uint32_t, int32_t> m_Refusals;
    std::pmr::unordered_map<uint32_t, int32_t> m_Writes{&m_CountPool};
    std::map<uint8_t, std::vector<uint32_t>> m_Muted;
    bool m_TemperatureLatch = false;
    uint16_t m_TemperatureWord = 0;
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
