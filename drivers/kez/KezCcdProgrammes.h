#pragma once
// The start-up programmes of the KEZ-board CCD models as step lists: the
// structure, order, pauses and every value the design gives; the spans it
// leaves to the hardware owner are holes named by their address
// ("0x180"), filled from "<model>-timing.txt" with the given first entries
// checked.
#include "drivers/kez/KezCcdModelTable.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum KEZCCDOP : uint8_t {
    KEZCCD_SPAN = 0,  // registers first..last through the path: the listed values, 0 elsewhere
    KEZCCD_FILE,      // registers first..last through the path, values from the camera data file
    KEZCCD_WRITE,     // register first := last through the path
    KEZCCD_RESET,     // the reset pulse, then a wait of `first` ms
    KEZCCD_PAUSE,     // wait `first` ms
    KEZCCD_FPGA,      // FPGA register first := last
    KEZCCD_CLOCK_A,   // 25/26 (17/19) by the clock mode
    KEZCCD_CLOCK_B,   // 25 := v, 26 := 1, 25 := 0, 26 := 0
    KEZCCD_UNIT,      // the per-unit values of a tagged Y29UV-KEZ
    KEZCCD_EXPOSURE,  // the current exposure becomes `first`
};

struct KEZCCDSTEP {
    uint8_t op;
    uint16_t first;
    uint16_t last;
    const uint16_t (*values)[2] = nullptr;  // KEZCCD_SPAN: {register, value}
    size_t count = 0;
};

struct KEZCCDPROGRAMMEDATA {
    const KEZCCDSTEP* steps;
    size_t count;
    const uint32_t (*given)[2];  // {address, value} the file's holes are checked against
    size_t givenCount;
};

const KEZCCDPROGRAMMEDATA& KezCcdProgramme(KEZCCDPROGRAMME programme);

// The addresses of the file spans in programme order, and their values from
// the model's file ("<model>-timing.txt"); false (one debug-log line) when a
// programme with holes has no good file. A programme without holes needs none.
bool LoadKezCcdValues(const KEZCCDMODEL& model, const KEZCCDPROGRAMMEDATA& programme,
                      std::vector<uint32_t>& values);
