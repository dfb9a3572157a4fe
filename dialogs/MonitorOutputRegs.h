#pragma once
// The monitor-output registers of the USB2 cameras that drive a monitor
// themselves, as plain functions: the two overlay figures of the first
// register layout packed into six 16-bit registers each, and the colour
// cells of the second layout's palette fields.
#include <cstdint>

// Six registers of one figure, the first at the lowest number.
constexpr int32_t kFigureRegisters = 6;
// Figure 0 ("ライン1") at registers 80..90, figure 1 ("ライン2") at 64..74.
constexpr uint32_t kFigureFirstRegister[2] = {80, 64};
constexpr int32_t kFigureValueMax = 2047;  // 11-bit centres and radii
constexpr int32_t kPaletteCells = 16;

enum FIGUREFIELD : int32_t {
    FIG_CENTREX = 0,
    FIG_CENTREY,
    FIG_RADIUSX,
    FIG_RADIUSY,
    FIG_RED,
    FIG_GREEN,
    FIG_BLUE,
    FIG_ON,
    FIG_FIELDS,
};

// A field of figure 0 or 1 from its registers.
uint32_t FigureField(const uint16_t regs[kFigureRegisters], int32_t figure, FIGUREFIELD field);
// Puts the value's low bits (11 for centres and radii, 8 for colours, 1 for
// on) into the field; every other bit stays. Returns what the field holds.
uint32_t SetFigureField(uint16_t regs[kFigureRegisters], int32_t figure, FIGUREFIELD field, uint32_t value);
// The registers (bit i: register index i) the field lies in.
uint32_t FigureFieldRegisters(int32_t figure, FIGUREFIELD field);
// The register number of index i of a figure.
constexpr uint32_t FigureRegister(int32_t figure, int32_t index)
{
    return kFigureFirstRegister[figure & 1] + 2 * uint32_t(index);
}

// The palette colours (0x00BBGGRR) of the second layout.
extern const uint32_t kMonitorPalette[kPaletteCells];
// The left edge of cell i of a field whose inner part starts at left and is
// width wide; cell kPaletteCells is the right edge.
int32_t PaletteCellLeft(int32_t left, int32_t width, int32_t cell);
// The cell under x, or -1 outside the inner part.
int32_t PaletteCellAt(int32_t left, int32_t width, int32_t x);
