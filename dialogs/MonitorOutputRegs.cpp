/*
 * Reads and writes bit fields that may straddle 16-bit registers, and maps between palette cells
 * and x positions. The field functions get their place from PlaceOf and treat the six registers as
 * one run of 96 bits, where bit n lies in register n / 16 at position n % 16.
 */
#include "dialogs/MonitorOutputRegs.h"

#include <algorithm>

namespace {

// Field positions in the 96-bit block of figure 1 (register 64 first);
// figure 0's fields lie one byte further.
struct FIELDPLACE {
    int32_t Bit;
    int32_t Width;
};
// In the order of FIGUREFIELD, which indexes it.
constexpr FIELDPLACE kPlaces[FIG_FIELDS] = {
    {0, 11}, {16, 11}, {32, 11}, {48, 11}, {64, 8}, {72, 8}, {80, 8}, {15, 1},
};
constexpr int32_t kFigure0Shift = 8;
constexpr int32_t kRegisterBits = 16;

// Any even figure counts as figure 0. Its centre x takes bits 8 to 18: the upper byte of register
// 0 and the low three bits of register 1, so FigureFieldRegisters returns 3 for it.
FIELDPLACE PlaceOf(int32_t figure, FIGUREFIELD field)
{
    FIELDPLACE place = kPlaces[field];
    if ((figure & 1) == 0)
        place.Bit += kFigure0Shift;
    return place;
}

}  // namespace

const uint32_t kMonitorPalette[kPaletteCells] = {
    0xFFFFFF, 0x000000, 0x00FFFF, 0x0000FF, 0xFF0000, 0x00FF00, 0x004080, 0x808080,
    0xFF8000, 0xFF0080, 0xFF80FF, 0x008080, 0x400080, 0xFFFF80, 0x0080FF, 0x808040,
};

uint32_t FigureField(const uint16_t regs[kFigureRegisters], int32_t figure, FIGUREFIELD field)
{
    const FIELDPLACE place = PlaceOf(figure, field);
    uint32_t value = 0;
    for (int32_t i = 0; i < place.Width; ++i) {
        const int32_t bit = place.Bit + i;
        value |= uint32_t((regs[bit / kRegisterBits] >> (bit % kRegisterBits)) & 1) << i;
    }
    return value;
}

// Bits above the field's width are dropped, not clamped: 2048 written to an 11-bit field stores
// and returns 0.
uint32_t SetFigureField(uint16_t regs[kFigureRegisters], int32_t figure, FIGUREFIELD field, uint32_t value)
{
    const FIELDPLACE place = PlaceOf(figure, field);
    for (int32_t i = 0; i < place.Width; ++i) {
        const int32_t bit = place.Bit + i;
        const auto mask = uint16_t(1u << (bit % kRegisterBits));
        uint16_t& reg = regs[bit / kRegisterBits];
        reg = uint16_t((value >> i) & 1 ? reg | mask : reg & ~mask);
    }
    return FigureField(regs, figure, field);
}

uint32_t FigureFieldRegisters(int32_t figure, FIGUREFIELD field)
{
    const FIELDPLACE place = PlaceOf(figure, field);
    const int32_t first = place.Bit / kRegisterBits;
    const int32_t last = (place.Bit + place.Width - 1) / kRegisterBits;
    uint32_t set = 0;
    for (int32_t i = first; i <= last; ++i)
        set |= 1u << i;
    return set;
}

int32_t PaletteCellLeft(int32_t left, int32_t width, int32_t cell)
{
    if (cell >= kPaletteCells)
        return left + width;
    // Cells have a whole-number width and the last one takes the remainder: at width 100 they are
    // 6 wide, and cell 15 runs from 90 to 100.
    return left + cell * (width / kPaletteCells);
}

int32_t PaletteCellAt(int32_t left, int32_t width, int32_t x)
{
    if (x < left || x >= left + width)
        return -1;
    const int32_t cellWidth = width / kPaletteCells;
    if (cellWidth == 0)
        return kPaletteCells - 1;  // the last cell is the whole field
    // The limit gives the remainder to the last cell: at width 100, offset 97 divides to 16 and
    // becomes 15.
    return std::min((x - left) / cellWidth, kPaletteCells - 1);
}
