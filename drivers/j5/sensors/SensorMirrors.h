#pragma once
// What a mirror request changes in each sensor class, as data: per direction
// the register kind, register, bit and inversion, how it is read and written,
// and the FPGA row or column offsets some heads move with it. Also the
// column codes of the horizontal mirror and the MT9 pixel-clock dividers.
#include "drivers/j5/sensors/SensorCatalogue.h"

#include <cstdint>

enum MIRRORKIND : uint8_t {
    MIRROR_BASE = 0,         // the base operation: 0, nothing recorded
    MIRROR_RECORD = 1,       // records only and answers `answer`
    MIRROR_ORIENTATION = 2,  // records; the readout orientation 2 when on, 1 when off
    MIRROR_BIT = 3,          // the register read, the bit set or cleared, written back
    MIRROR_COMBINED = 4,     // bit 0 vertical, bit 1 horizontal: the new value and the other's record
    MIRROR_VALUE = 5,        // the register = the on or the off value
};

enum MIRRORACCESS : uint8_t {
    MIRROR_SENSOR = 0,       // the plain sensor register paths
    MIRROR_CHECKED = 1,      // the checked sensor register paths
    MIRROR_FPGA = 2,         // the controller's FPGA registers
    MIRROR_FPGA_LOGGED = 3,  // an FPGA write told to the debug log, then 10 ms
};

// What follows the register write (FPGA writes only with a controller).
enum MIRROREXTRA : uint8_t {
    MIRROR_NO_EXTRA = 0,
    MIRROR_HEAD_BRACKET = 1,  // sensor register 1 = 1 before the write and 0 after it
    MIRROR_ROW_START = 2,     // before the read: sensor register 1 = m_RoiY + 48, + 4 when off
    MIRROR_FPGA_ROWS = 3,     // FPGA 72/73 = m_RoiY + 14, in ROI mode 0 + 41 when on, + 40 when off
    MIRROR_ROW_CODE = 4,      // FPGA 72 = the row code, 73 = 0
    MIRROR_COLUMN_CODE = 5,   // FPGA 76 = the column code
    MIRROR_COLUMN_WORD = 6,   // FPGA 76/77 = the column code, low byte first
    MIRROR_REAPPLY_V = 7,     // SetMirrorV(recorded), then FPGA 90 = 1 when off, 0 when on
};

constexpr uint8_t MIRROR_THE_ARGUMENT = 0xFF;  // MIRROR_VALUE writes the argument itself
constexpr uint8_t MIRROR_V_BIT = 0x01;
constexpr uint8_t MIRROR_H_BIT = 0x02;

struct MIRRORSIDE {
    MIRRORKIND kind;
    uint16_t reg;
    uint16_t mask;
    bool inverted;         // the bit set when off
    MIRRORACCESS read;
    MIRRORACCESS write;
    bool writeDecides;     // a failed write answers 0; else its result is ignored
    int8_t answer;         // on success; -1 the write's result
    MIRROREXTRA extra;
    uint8_t on;            // MIRROR_VALUE
    uint8_t off;
    bool recordsFirst;     // recorded before any register is touched
    bool recordsFlag;      // records 1 or 0 rather than the argument
};

struct MIRRORROW {
    SENSORCLASS sensorClass;
    MIRRORSIDE vertical;
    MIRRORSIDE horizontal;
    bool reportsV;  // GetMirrorV answers the record; else the base (0)
    bool reportsH;
};

const MIRRORROW& SensorMirrorsOf(SENSORCLASS sensorClass);

// The IMX273 head's FPGA row start for vertical mirroring in the window.
int32_t SensorRowCode(int32_t roiMode, bool fullWidth, bool fullHeight, bool on);
// The FPGA column start of horizontal mirroring: by class (the IMX991 by
// bit 14 of its board version), ROI mode and whether the window spans the
// full width; 0 for a class without codes.
int32_t SensorColumnCode(SENSORCLASS sensorClass, bool boardBit14, int32_t roiMode, bool fullWidth, bool on);

// ---- pixel clock ------------------------------------------------------------------------------------

enum CLOCKKIND : uint8_t {
    CLOCK_BASE = 0,
    CLOCK_DIVIDERS = 1,   // set and read back through the clock-divider registers
    CLOCK_FROM_RATE = 2,  // reported from the pixel clock alone
};

constexpr int32_t CLOCK_DIVIDER_COUNT = 6;
constexpr uint32_t CLOCK_DIVIDER_REGISTERS[CLOCK_DIVIDER_COUNT] = {0x300, 0x302, 0x304, 0x306, 0x308, 0x30A};
constexpr int32_t CLOCK_READ_DIVIDER = 1;  // 0x302 tells the mode

struct CLOCKROW {
    int32_t mode;  // the mode this row is reported as
    uint16_t dividers[CLOCK_DIVIDER_COUNT];
    int32_t kHz;
};

CLOCKKIND SensorClockKind(SENSORCLASS sensorClass);
// The row of a mode asked for (any other mode: the 32 MHz row, reported as 0).
const CLOCKROW& SensorClockOfMode(int32_t mode);
// The row whose read divider or pixel clock matches, or null.
const CLOCKROW* SensorClockOfDivider(int32_t divider);
const CLOCKROW& SensorClockOfRate(int32_t kHz);
