#pragma once
// The long initialisation sequences of a few sensors as data: sensor and
// FPGA register writes, pauses and reads in their order. Values (and table
// addresses) the camera maker has not released are SENSOR_WITHHELD: the
// holes of the programme, filled from the head's camera data file
// "<model>-init.txt". A sequence with a hole left is never sent, as a wrong
// value could misprogram a head.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CSensorBase;

constexpr uint32_t SENSOR_WITHHELD = 0xFFFFFFFFu;

enum class SENSOROP : uint8_t {
    Write,  // WriteSensorRegister(reg, value)
    Read,   // ReadSensorRegister(reg), the value not used
    Fpga,   // the FPGA register reg := value
    Pause,  // value milliseconds
};

struct SENSORSTEP {
    SENSOROP op;
    uint32_t reg;
    uint32_t value;
};

constexpr SENSORSTEP SensorWrite(uint32_t reg, uint32_t value = SENSOR_WITHHELD)
{
    return {SENSOROP::Write, reg, value};
}
constexpr SENSORSTEP SensorRead(uint32_t reg)
{
    return {SENSOROP::Read, reg, 0};
}
constexpr SENSORSTEP SensorFpga(uint32_t reg, uint32_t value)
{
    return {SENSOROP::Fpga, reg, value};
}
constexpr SENSORSTEP SensorPause(uint32_t ms)
{
    return {SENSOROP::Pause, 0, ms};
}

// The largest register address and value a head's write path carries; a
// file row wider than them refuses the whole programme.
struct SENSORREGISTERWIDTH {
    uint32_t RegMax;
    uint32_t ValueMax;
};
// I2C with 16-bit addresses and values (MT9F001, RH24).
inline constexpr SENSORREGISTERWIDTH kSensorI2c16x16{0xFFFF, 0xFFFF};
// The vendor requests 0xD0/0xD1 of the KAI heads: 16-bit addresses, 32-bit values.
inline constexpr SENSORREGISTERWIDTH kSensorVendorD{0xFFFF, 0xFFFFFFFF};

// The file's programme name.
inline constexpr std::string_view kSensorInitProgramme = "init";

// Fills the holes of `steps` from "<model>-init.txt". A withheld value of a
// register the sequence writes once is named by the register ("0x3d08");
// any other hole by its step ("step12", "step12.reg" for a withheld
// address). False, with one debug line, when the file is missing or refused
// or a row is wider than `width`.
bool FillSensorProgramme(std::string_view model, SENSORREGISTERWIDTH width, std::vector<SENSORSTEP>& steps);

// The names of the holes of `steps`, in order, as the camera data file
// gives them.
std::vector<std::string> SensorProgrammeHoles(std::span<const SENSORSTEP> steps);

// Sends the steps in order; no write result is checked.
void RunSensorProgramme(CSensorBase& sensor, std::span<const SENSORSTEP> steps);

// Fills and sends the sequence; false (nothing sent) while a hole is open.
bool SendSensorProgramme(CSensorBase& sensor, std::string_view model, SENSORREGISTERWIDTH width,
                         std::span<const SENSORSTEP> steps);
