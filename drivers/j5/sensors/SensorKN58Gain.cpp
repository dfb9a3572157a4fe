// The KN58 head's board bank A and the controls that live there: black
// level and the two PGA gain selectors.
#include "drivers/j5/sensors/SensorGainTables.h"
#include "drivers/j5/sensors/SensorKN58.h"

#include <algorithm>

namespace {

constexpr uint32_t kBankARead = 64;
constexpr uint32_t kBankAWrite = 192;
constexpr uint32_t kBankASize = 32;
constexpr uint8_t kCommitStrobe = 160;
constexpr uint32_t kLevelLow = 83;
constexpr uint32_t kLevelHigh = 84;
constexpr uint32_t kPgaEx = 89;
constexpr uint32_t kPga = 90;
// Distance from a register's read address to its write address: 128, so the low black level byte
// is read at 83 and written at 211.
constexpr uint32_t kToWrite = kBankAWrite - kBankARead;

// Sign-extended from bit 13.
int32_t LevelOf(uint8_t low, uint8_t high)
{
    // Six bits from high and eight from low: 0x3F and 0xFF make 0x3FFF, and 16383 - 16384 = -1.
    const int32_t raw = (high & 0x3F) << 8 | low;
    return raw >= 0x2000 ? raw - 0x4000 : raw;
}

}  // namespace

// The range is checked here because ReadSensorRegister also accepts the write addresses 192-223
// and maps them back to 64-95.
int32_t CSensorKN58::ReadBoardRegisterA(uint32_t reg, uint8_t* value)
{
    int32_t read = 0;
    if (!value || reg < kBankARead || reg >= kBankARead + kBankASize || !ReadSensorRegister(reg, &read))
        return 0;
    *value = uint8_t(read);
    return 1;
}

int32_t CSensorKN58::WriteBoardRegisterA(uint32_t reg, uint8_t value)
{
    if (reg < kBankAWrite || reg >= kBankAWrite + kBankASize)
        return 0;
    return WriteSensorRegister(reg, value);
}

// The high register is read first because its top two bits are not part of the level and must be
// written back unchanged. Both halves go straight to the controller under a single commit strobe;
// WriteBoardRegisterA would strobe after each half and could commit a mix of old and new level.
int32_t CSensorKN58::SetBlackLevel(int32_t level)
{
    const SENSORRANGE& range = m_Geometry.m_BlackLevel;
    uint8_t high = 0;
    if (level < range.Min || level > range.Max || !m_Controller || !ReadBoardRegisterA(kLevelHigh, &high))
        return 0;
    // Level -2 goes out as 0xFE here and 0x3F in the high register's low six bits, which LevelOf
    // turns back into -2.
    const bool low = m_Controller->WriteFpgaRegister(uint8_t(kLevelLow + kToWrite), uint8_t(level)) != 0;
    const bool upper =
        m_Controller->WriteFpgaRegister(uint8_t(kLevelHigh + kToWrite), uint8_t(((level >> 8) & 0x3F) | (high & 0xC0))) != 0;
    const bool commit = m_Controller->WriteFpgaRegister(kCommitStrobe, 1) != 0;
    if (!low || !upper || !commit)
        return 0;
    m_Geometry.m_BlackLevel.Value = level;
    return 1;
}

int32_t CSensorKN58::GetBlackLevel(int32_t* level)
{
    uint8_t low = 0;
    uint8_t high = 0;
    if (!level || !ReadBoardRegisterA(kLevelLow, &low) || !ReadBoardRegisterA(kLevelHigh, &high))
        return 0;
    *level = m_Geometry.m_BlackLevel.Value = LevelOf(low, high);
    return 1;
}

namespace {

bool IsPgaIndex(const SENSORGEOMETRY& g, int32_t index)
{
    return index >= g.m_PgaGainMin && index <= g.m_PgaGainMax;
}

}  // namespace

// The index occupies bits 2-4 of register 90, beside bits that SetPgaGainEx changes, so the old
// byte is merged in. Index 5 over an old 0x61 gives 0x14 | 0x61 = 0x75. The range in the geometry
// must stay within 0-7, or the shifted index would reach bit 5.
int32_t CSensorKN58::SetPgaGain(int32_t index)
{
    uint8_t old = 0;
    if (!IsPgaIndex(m_Geometry, index) || !ReadBoardRegisterA(kPga, &old) ||
        !WriteBoardRegisterA(kPga + kToWrite, uint8_t(index << 2 | (old & 0xE3))))
        return 0;
    m_Geometry.m_PgaGainValue = index;
    return 1;
}

// Bit 0 of the selector goes to bit 7 of register 89, bits 1-2 to bits 0-1
// of register 90; a register that could not be read is not written.
int32_t CSensorKN58::SetPgaGainEx(int32_t selector)
{
    if (!IsPgaIndex(m_Geometry, selector) || !m_Controller)
        return 0;
    uint8_t ex = 0;
    uint8_t pga = 0;
    const bool exRead = ReadBoardRegisterA(kPgaEx, &ex) != 0;
    const bool pgaRead = ReadBoardRegisterA(kPga, &pga) != 0;
    // Selector 5 (binary 101) sets bit 7 of register 89 and puts 2 into the low bits of register
    // 90, where the mask 0xFC keeps the index of SetPgaGain. The two writes are independent: one
    // may take effect although the other fails and the result is 0.
    const bool exWritten = exRead && WriteBoardRegisterA(kPgaEx + kToWrite, uint8_t((ex & 0x7F) | (selector & 1) << 7));
    const bool pgaWritten = pgaRead && WriteBoardRegisterA(kPga + kToWrite, uint8_t(((selector >> 1) & 3) | (pga & 0xFC)));
    if (!exWritten || !pgaWritten)
        return 0;
    m_Geometry.m_PgaGainExValue = selector;
    return 1;
}

int32_t CSensorKN58::GetPgaGain(int32_t* index)
{
    uint8_t pga = 0;
    if (!index || !ReadBoardRegisterA(kPga, &pga))
        return 0;
    *index = m_Geometry.m_PgaGainValue = (pga >> 2) & 7;
    return 1;
}

int32_t CSensorKN58::GetPgaGainEx(int32_t* selector)
{
    uint8_t ex = 0;
    uint8_t pga = 0;
    // Joins what SetPgaGainEx split: 2 in the low bits of register 90 and a set bit 7 in register
    // 89 give 2 << 1 | 1 = 5.
    if (!selector || !ReadBoardRegisterA(kPgaEx, &ex) || !ReadBoardRegisterA(kPga, &pga))
        return 0;
    *selector = m_Geometry.m_PgaGainExValue = (pga & 3) << 1 | ex >> 7;
    return 1;
}

int32_t CSensorKN58::GetPgaGainLabel(int32_t index, char16_t* label)
{
    if (!label || index < 0 || index >= KN58_PGA_LABELS)
        return 0;
    // Copies the whole table row, so label must have room for a full row, not just for the visible
    // text.
    std::copy(std::begin(g_Kn58PgaLabels[index]), std::end(g_Kn58PgaLabels[index]), label);
    return 1;
}
