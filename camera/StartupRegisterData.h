#pragma once
// The register programmes that ten USB2 camera kinds get at every start of
// live capture, as data: the steps before the register list, the list as
// runs of registers, the values known for them, and the steps after it.
//
// Values the camera maker has not released are STARTUP_WITHHELD, and so are
// the addresses of the kind 104 and 114 lists between their known ends: the
// holes of the programme. They are filled from the model's camera data file
// (StartupRegisters.h); a programme whose file is missing or refused is
// never sent, as a wrong value could misprogram a real camera.
#include "camera/CameraKind.h"

#include <cstdint>
#include <span>

// A value or address still to be supplied.
constexpr uint32_t STARTUP_WITHHELD = 0xFFFFFFFFu;

enum class STARTUPOP : uint8_t {
    Reset,       // PrepareStartupRegisters
    Write,       // register `reg` := `value`
    Pause,       // `value` milliseconds
    Transfer16,  // Set16BitMode(`value`)
};

struct STARTUPSTEP {
    STARTUPOP op;
    uint32_t reg;
    uint32_t value;
};

// Registers `first` to `last` of the list, in rising order, each written
// `fill` unless the programme knows its value. A segment whose `first` is
// STARTUP_WITHHELD stands for `last` pairs whose addresses are withheld.
struct STARTUPSEGMENT {
    uint32_t first;
    uint32_t last;
    uint32_t fill;
};

// The value of a register wherever the list writes it with a withheld value.
struct STARTUPKNOWN {
    uint32_t reg;
    uint32_t value;
};

struct STARTUPDATA {
    const char* run;  // the run that sends it
    KindSet kinds;
    std::span<const STARTUPSTEP> before;
    std::span<const STARTUPSEGMENT> list;
    std::span<const STARTUPKNOWN> known;
    std::span<const STARTUPSTEP> after;
};

// The nine programmes in the order capture start calls their runs.
std::span<const STARTUPDATA> StartupRegisterData();
