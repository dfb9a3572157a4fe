#pragma once
// The window rules the four MT9 sensor classes share: the refusals and
// alignment by mode, the delivered size in the subsampling modes and the
// read-mode register 0x3040.
#include "drivers/j5/sensors/SensorBase.h"

#include <cstdint>

enum class MT9FAMILY : uint8_t {
    F,  // MT9F001, MT9F002: halves and quarters rounded up, rows by 4 and 8
    J,  // MT9J001, MT9P001: halves and quarters aligned down, rows by 8 and 16
};

struct MT9SIZE {
    int32_t Width, Height;
};

// Mode 0-2, x and y at least 0, width at least 320, height at least 8,
// aligned for the mode and inside the array.
bool Mt9WindowAccepted(const CSensorBase& s, MT9FAMILY family, int32_t x, int32_t width, int32_t y, int32_t height,
                       int32_t mode);
MT9SIZE Mt9OutputSize(MT9FAMILY family, int32_t width, int32_t height, int32_t mode);
// Where a class's window registers count from: 0x344 = x + Left,
// 0x348 = x + width + Left - 1, 0x346 = y + Top, 0x34A = y + height + Bottom;
// 0x400 takes the scaling.
struct MT9EDGES {
    int32_t Left, Top, Bottom;
    uint32_t Scaling;
};

// 0x344-0x34A, 0x400, 0x404 = 16, the output size into 0x34C/0x34E, the
// line and frame lengths into 0x342/0x340 (kept in the geometry when written).
void WriteMt9Window(CSensorBase& s, const MT9EDGES& edges, int32_t x, int32_t width, int32_t y, int32_t height,
                    MT9SIZE out, int32_t lineLength, int32_t frameLength);

// 0x3040 read (the kept value when the read fails) and changed for the mode;
// `setBit9` first sets bit 9 (MT9F001). The caller writes it and keeps it.
uint32_t Mt9ReadMode(CSensorBase& s, MT9FAMILY family, int32_t kept, int32_t mode, bool setBit9);
