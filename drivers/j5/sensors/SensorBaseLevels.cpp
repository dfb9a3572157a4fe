// The signal-level controls every class runs through its form
// (SensorGainTables): global gain, MT9 colour gains, the KAI front end's
// channel gains and offsets, black level and conversion gain.
#include "drivers/j5/sensors/SensorBase.h"
#include "drivers/j5/sensors/SensorGainTables.h"

#include "platform/Sleep.h"

#include <algorithm>

namespace {

// RunInStandby writes 1 here before its body runs and 0 afterwards, ahead of the second register
// that the caller names.
constexpr uint32_t kStandbyRegister = 0x200;
constexpr uint32_t kStandbyPauseMs = 50;
constexpr uint32_t kSensorBaseLevelsLoggedPauseMs = 10;
constexpr uint32_t kImx273GainPauseMs = 50;
constexpr uint32_t kRk94GainPauseMs = 100;
// Caps only the low eleven bits of the IMX183 gain; the two bits above them are a separate field.
constexpr uint32_t kImx183GainLimit = 1957;
constexpr uint32_t kImx487LowGain = 120;
constexpr uint32_t kImx487GainBit = 1u << 3;

// The class value is used directly as the table index, so every class that reaches these controls
// needs its row in g_SensorLevelForms.
const SENSORLEVELFORM& LevelFormOf(const CSensorBase& s)
{
    return g_SensorLevelForms[s.Class()];
}

// Applies the upper bound only. The comparison is unsigned, so a negative request counts as a huge
// one: with a Max of 480, both 500 and -1 become 480.
uint32_t ToMax(const SENSORRANGE& range, int32_t value)
{
    return std::min(uint32_t(value), uint32_t(range.Max));
}

// Unsigned like ToMax, so a negative request ends at Max, not at Min. The inner std::max keeps the
// upper bound from falling below the lower one, which std::clamp does not allow; if Max is below
// Min, Min is the result.
uint32_t ToRange(const SENSORRANGE& range, int32_t value)
{
    return std::clamp(uint32_t(value), uint32_t(range.Min), std::max(uint32_t(range.Min), uint32_t(range.Max)));
}

// Splits a value over two registers: the low byte goes to one, the bits above it, cut by highMask,
// to the other. With mask 1, 0x1A5 is written as 0xA5 and 1.
bool WriteBoth(CSensorBase& s, uint32_t low, uint32_t high, uint32_t value, uint32_t highMask, bool checked)
{
    const auto write = [&](uint32_t reg, uint32_t v) {
        return (checked ? s.WriteSensorRegisterChecked(reg, v) : s.WriteSensorRegister(reg, v)) != 0;
    };
    // Each result is stored before the two are combined, so the high register is still written
    // when the low one fails.
    const bool first = write(low, value & 0xFF);
    const bool second = write(high, (value >> 8) & highMask);
    return first && second;
}

// Touches no register. It answers 1 so that a form can end with it as its success result.
int32_t Record(SENSORRANGE& range, uint32_t value)
{
    range.Value = int32_t(value);
    return 1;
}

// The low register must take its write; the high one is written and not checked.
int32_t LowThenHigh(CSensorBase& s, uint32_t low, uint32_t high, uint32_t value, uint32_t highMask, bool checked)
{
    // A failed low write ends the call here, with the high register untouched and the old gain
    // still recorded.
    const int32_t first = checked ? s.WriteSensorRegisterChecked(low, value & 0xFF) : s.WriteSensorRegister(low, value & 0xFF);
    if (!first)
        return 0;
    // The mask applies to the register only, and the record keeps the value as passed. The range a
    // form clamps to therefore has to fit the bits its mask lets through.
    const uint32_t rest = (value >> 8) & highMask;
    checked ? s.WriteSensorRegisterChecked(high, rest) : s.WriteSensorRegister(high, rest);
    return Record(s.m_Geometry.m_GlobalGain, value);
}

// "Nothing" refers to the record: the gain is recorded only if both writes succeed, but a single
// write that did succeed is not undone.
int32_t BothOrNothing(CSensorBase& s, uint32_t low, uint32_t high, uint32_t value, uint32_t highMask)
{
    return WriteBoth(s, low, high, value, highMask, true) ? Record(s.m_Geometry.m_GlobalGain, value) : 0;
}

// The same ten bits go to two registers, and both writes are tried before the answer is formed.
// The record holds the masked value, so a request of 0x405 is recorded as 5.
int32_t GainKaiSensor(CSensorBase& s, uint32_t g)
{
    const uint32_t v = g & 0x3FF;
    const bool first = s.WriteSensorRegister(0x8005, v) != 0;
    const bool second = s.WriteSensorRegister(5, v) != 0;
    return first && second ? Record(s.m_Geometry.m_GlobalGain, v) : 0;
}

// Places the ten-bit gain at the top of a sixteen-bit word spread over two byte registers: bits 0
// and 1 become the top of 0xA0, bits 2 to 9 fill 0xA1. A gain of 0x155 gives 0x40 and 0x55.
// Without a controller, or after a failed write, the call answers 0 and the record stays as it
// was.
int32_t GainKaiFpga(CSensorBase& s, uint32_t g)
{
    if (!s.m_Controller || !s.m_Controller->WriteFpgaRegister(0xA0, uint8_t(g << 6)) ||
        !s.m_Controller->WriteFpgaRegister(0xA1, uint8_t(g >> 2)))
        return 0;
    return Record(s.m_Geometry.m_GlobalGain, g);
}

// Multiplying by 257 repeats a byte-sized code in both halves of the word, so 0x12 becomes 0x1212.
// The record holds the requested gain, not the code, and the write results do not affect the
// answer.
int32_t GainRh24(CSensorBase& s, uint32_t g)
{
    const uint32_t code = Rh24GainCode(g) * 257;
    s.WriteSensorRegister(35, code);
    s.WriteSensorRegister(36, code);
    return Record(s.m_Geometry.m_GlobalGain, g);
}

// The mode register is brought to 7 before the gain bytes are written, and only if a successful
// read shows another value. The gain is recorded and the answer is 1 even without a controller.
int32_t GainKp73uv(CSensorBase& s, uint32_t g)
{
    constexpr uint8_t kGainMode = 136;
    constexpr uint8_t kGainModeValue = 7;
    if (CControllerBase* c = s.m_Controller) {
        uint8_t mode = 0;
        if (c->ReadFpgaRegister(kGainMode, &mode) && mode != kGainModeValue)
            c->WriteFpgaRegister(kGainMode, kGainModeValue);
        c->WriteFpgaRegister(138, uint8_t(g));
        c->WriteFpgaRegister(139, uint8_t(g >> 8));
    }
    return Record(s.m_Geometry.m_GlobalGain, g);
}

// Takes the signed request and refuses one outside the range, where most other forms clamp it or
// pass it on. Nothing is written or recorded on a refusal.
int32_t GainGlux(CSensorBase& s, int32_t g)
{
    const SENSORRANGE& range = s.m_Geometry.m_GlobalGain;
    if (g < range.Min || g > range.Max || !s.WriteSensorRegisterChecked(0x11F, uint32_t(g)))
        return 0;
    return Record(s.m_Geometry.m_GlobalGain, uint32_t(g));
}

// Writes the same twelve-bit gain to two register pairs, 0x275/0x276 and 0x277/0x278. For 0x2A5
// the high registers get 2 and the low ones 0xA5. Only the first write decides the answer; if it
// fails, the other three are skipped.
int32_t GainImx159(CSensorBase& s, uint32_t g)
{
    const uint32_t high = (g >> 8) & 0xF;
    if (!s.WriteSensorRegister(0x276, high))
        return 0;
    s.WriteSensorRegister(0x278, high);
    s.WriteSensorRegister(0x275, g & 0xFF);
    s.WriteSensorRegister(0x277, g & 0xFF);
    return Record(s.m_Geometry.m_GlobalGain, g);
}

// Unlike the other forms on 0x404 and 0x405, this one writes the high bit first and waits before
// the low byte. The wait and the second write happen even if the first write failed, but the gain
// is recorded only if both succeeded.
int32_t GainImx273(CSensorBase& s, uint32_t g)
{
    const bool high = s.WriteSensorRegisterChecked(0x405, (g >> 8) & 1) != 0;
    Sleep(kImx273GainPauseMs);
    const bool low = s.WriteSensorRegisterChecked(0x404, g & 0xFF) != 0;
    return high && low ? Record(s.m_Geometry.m_GlobalGain, g) : 0;
}

// The request packs two fields: bits 0 to 10 are a code, capped at 1957, and bits 11 and 12 go to
// register 17. A value of 4095 splits into 1 and 2047; the code drops to 1957 (0x7A5), so
// registers 10, 9 and 17 get 7, 0xA5 and 1.
int32_t GainImx183(CSensorBase& s, uint32_t g)
{
    const uint32_t code = std::min(g & 0x7FF, kImx183GainLimit);
    const uint32_t upper = (g >> 11) & 3;
    if (!s.WriteSensorRegister(10, code >> 8))
        return 0;
    s.WriteSensorRegister(9, code & 0xFF);
    s.WriteSensorRegister(17, upper);
    // Repacked from the capped fields, so the record shows what was sent: 4005 for a request of
    // 4095.
    return Record(s.m_Geometry.m_GlobalGain, upper << 11 | code);
}

// Only the low gain byte decides the answer. Once it is written the gain is recorded, and the
// results of the later writes are not looked at.
int32_t GainImx226(CSensorBase& s, uint32_t g)
{
    if (!s.WriteSensorRegisterChecked(9, g & 0xFF))
        return 0;
    s.WriteSensorRegisterChecked(10, (g >> 8) & 7);
    Record(s.m_Geometry.m_GlobalGain, g);
    // The companion code depends on the readout mode as well as the gain, so it fits the m_RoiMode
    // in force at this call. Register 0x352 takes one more than 0x356.
    const uint32_t code = Imx226CompanionCode(s.m_Geometry.m_RoiMode, g);
    s.WriteSensorRegisterChecked(0x352, code + 1);
    s.WriteSensorRegisterChecked(0x353, 0);
    s.WriteSensorRegisterChecked(0x356, code);
    s.WriteSensorRegisterChecked(0x357, 0);
    return 1;
}

// Bit 3 of 0x997 follows the gain (set up to 120); written only when it changes.
int32_t GainImx487(CSensorBase& s, uint32_t g)
{
    // If either gain register fails, 0x997 and the record are left alone.
    if (!WriteBoth(s, 0x714, 0x715, g, 1, true))
        return 0;
    int32_t read = 0;
    // If this read fails the bit is left as it is, but the gain still counts as set, since its own
    // registers were written.
    if (s.ReadSensorRegister(0x997, &read)) {
        const uint32_t old = uint32_t(read);
        // The other bits of the register are carried over. From an old value of 0, a gain of 120
        // gives 8, while 121 leaves 0 and causes no write.
        const uint32_t now = g <= kImx487LowGain ? old | kImx487GainBit : old & ~kImx487GainBit;
        if (now != old)
            s.WriteSensorRegisterChecked(0x997, now);
    }
    return Record(s.m_Geometry.m_GlobalGain, g);
}

// Register 48 is set to 0 first and to 1 last, enclosing the other three writes, so keep this
// order. Only the low three bits of the gain are sent, with 0x20 added: 5 goes out as 0x25.
// Without a controller the gain is still recorded.
int32_t GainKp76(CSensorBase& s, uint32_t g)
{
    if (CControllerBase* c = s.m_Controller) {
        c->WriteFpgaRegister(48, 0);
        c->WriteFpgaRegister(49, 33);
        c->WriteFpgaRegister(32, 0);
        c->WriteFpgaRegister(33, uint8_t((g & 7) | 0x20));
        c->WriteFpgaRegister(48, 1);
    }
    return Record(s.m_Geometry.m_GlobalGain, g);
}

// Refuses gains above 63, and negative ones too, as they arrive as large unsigned values. The
// register holds the two parts swapped: the low four bits move to bits 4 to 7, the upper two to
// bits 0 and 1. A gain of 37 (0x25) is written as 0x52.
int32_t GainQh62(CSensorBase& s, uint32_t g)
{
    constexpr uint32_t kLimit = 63;
    if (g > kLimit)
        return 0;
    s.WriteSensorRegister(66, (g & 0xF) << 4 | ((g >> 4) & 3));
    return Record(s.m_Geometry.m_GlobalGain, g);
}

// Bits 5 to 7 of the gain choose a table row, limited to the last row so that the index stays
// inside the table. The low six bits form the fine field in 0x307, so bit 5 counts in both: 0x25
// asks for row 1 and writes 0x94 combined with the row's LowField.
int32_t GainQp29(CSensorBase& s, uint32_t g)
{
    const QP29GAINROW& row = g_Qp29GainRows[std::min<uint32_t>((g >> 5) & 7, QP29_GAIN_ROWS - 1)];
    for (int32_t i = 0; i < 4; ++i)
        s.WriteSensorRegisterChecked(kQp29GainRegisters[i], row.Values[i]);
    s.WriteSensorRegisterChecked(0x307, (g & 0x3F) << 2 | row.LowField);
    return Record(s.m_Geometry.m_GlobalGain, g);
}

// Accepts 0 to 3 and refuses everything else, negatives included. The gain sits at bits 4 and 5 of
// a command word wider than 32 bits, hence the 64-bit arithmetic: a gain of 3 gives 0x660010031.
// The call blocks for the pause that follows the write.
int32_t GainRk94(CSensorBase& s, uint32_t g)
{
    constexpr uint32_t kLimit = 3;
    constexpr uint64_t kCommandBits = 0x660010001ull;
    if (g > kLimit)
        return 0;
    s.WriteSensorRegisterAlt(13, uint64_t(g) << 4 | kCommandBits);
    Sleep(kRk94GainPauseMs);
    return Record(s.m_Geometry.m_GlobalGain, g);
}

}  // namespace

// ---- global gain --------------------------------------------------------------------------------

int32_t CSensorBase::SetGlobalGain(int32_t gain)
{
    // The form chosen for the class decides how the request is limited: by ToMax, by ToRange,
    // inside the helper, or not at all. A negative gain therefore turns into Max for the forms
    // that use the first two.
    SENSORRANGE& range = m_Geometry.m_GlobalGain;
    const uint32_t g = uint32_t(gain);
    switch (LevelFormOf(*this).Gain) {
    // No register is written and nothing is recorded for these three; the answer comes from
    // AnswerOf for this slot.
    case GAINFORM::Absent:
    case GAINFORM::Answer:
    case GAINFORM::Own: return AnswerOf(SLOT_SET_GLOBAL_GAIN, 0);
    case GAINFORM::Mt9:
        // Recorded before the write, so the record keeps the request even if the write fails; the
        // same holds for Mt9p below. The register gets only the low seven bits, with 0x1100 added:
        // 0x20 is sent as 0x1120.
        Record(range, g);
        return WriteSensorRegister(0x305E, (g & 0x7F) | 0x1100);
    case GAINFORM::Mt9p: Record(range, g); return WriteSensorRegister(0x35, g);
    case GAINFORM::Register5: return WriteSensorRegister(5, g) ? Record(range, g) : 0;
    case GAINFORM::KaiSensor: return GainKaiSensor(*this, g);
    case GAINFORM::KaiFpga: return GainKaiFpga(*this, g);
    case GAINFORM::Rh24: return GainRh24(*this, g);
    case GAINFORM::Head146: return WriteSensorRegister(146, g & 0xFF) ? Record(range, g & 0xFF) : 0;
    case GAINFORM::Kp73uv: return GainKp73uv(*this, g);
    case GAINFORM::Glux: return GainGlux(*this, gain);
    case GAINFORM::Pk92: return WriteFpgaRegisterLogged(225, uint8_t(ToMax(range, gain))) ? Record(range, ToMax(range, gain)) : 0;
    case GAINFORM::Imx159: return GainImx159(*this, ToRange(range, gain));
    case GAINFORM::Imx174: return BothOrNothing(*this, 0x404, 0x405, ToMax(range, gain), 1);
    case GAINFORM::Imx250: return LowThenHigh(*this, 0x404, 0x405, ToMax(range, gain), 1, true);
    case GAINFORM::Imx273: return GainImx273(*this, ToMax(range, gain));
    // The one LowThenHigh form that passes the request without clamping; it also uses a full high
    // byte and unchecked writes.
    case GAINFORM::Imx178: return LowThenHigh(*this, 0x21F, 0x220, g, 0xFF, false);
    case GAINFORM::Imx183: return GainImx183(*this, ToRange(range, gain));
    case GAINFORM::Imx226: return GainImx226(*this, ToMax(range, gain));
    case GAINFORM::Imx487: return GainImx487(*this, ToMax(range, gain));
    case GAINFORM::Sony714Both: return BothOrNothing(*this, 0x714, 0x715, ToMax(range, gain), 1);
    case GAINFORM::Sony714First: return LowThenHigh(*this, 0x714, 0x715, ToMax(range, gain), 1, true);
    case GAINFORM::RecordOnly: return Record(range, ToMax(range, gain));
    case GAINFORM::Kp76: return GainKp76(*this, ToRange(range, gain));
    case GAINFORM::Qh62: return GainQh62(*this, g);
    case GAINFORM::Qp29: return GainQp29(*this, ToMax(range, gain));
    case GAINFORM::Rk94: return GainRk94(*this, g);
    }
    return 0;
}

// Reports the recorded gain, which for most forms is the value left by the last successful set. A
// null pointer or an absent control answers 0.
int32_t CSensorBase::GetGlobalGain(int32_t* gain)
{
    const GAINFORM form = LevelFormOf(*this).Gain;
    if (!gain || form == GAINFORM::Absent)
        return 0;
    // This form asks the sensor and updates the record with what it read, so a get changes state
    // here. A failed read leaves both the record and the caller's value unchanged.
    if (form == GAINFORM::Head146) {
        int32_t read = 0;
        if (!ReadSensorRegister(146, &read))
            return 0;
        m_Geometry.m_GlobalGain.Value = read;
    }
    *gain = m_Geometry.m_GlobalGain.Value;
    return 1;
}

// ---- MT9 colour gains -----------------------------------------------------------------------------

namespace {

// These values index both register tables and the array in ColourRecord, so a change of order has
// to be made in all of them.
enum COLOURCHANNEL { COLOUR_R, COLOUR_G1, COLOUR_G2, COLOUR_B };

constexpr uint32_t kMt9ColourRegisters[4] = {0x305A, 0x3056, 0x305C, 0x3058};
constexpr uint32_t kMt9pColourRegisters[4] = {0x2D, 0x2B, 0x2E, 0x2C};

// Returns a reference into the sensor's geometry, so that SetColour can record through it and
// GetColour can read from it.
SENSORRANGE& ColourRecord(SENSORGEOMETRY& g, COLOURCHANNEL channel)
{
    SENSORRANGE* records[4] = {&g.m_ColorGainR, &g.m_ColorGainG1, &g.m_ColorGainG2, &g.m_ColorGainB};
    return *records[channel];
}

// The gain is recorded before the write and stays recorded if the write fails; the answer is the
// result of the write. In the Mt9 form the register gets seven bits while the record keeps the
// whole value: 0x85 is sent as 0x1105.
int32_t SetColour(CSensorBase& s, COLOURCHANNEL channel, int32_t value)
{
    const uint32_t v = uint32_t(value);
    switch (LevelFormOf(s).Colour) {
    case COLOURFORM::None: return 0;
    case COLOURFORM::Mt9:
        Record(ColourRecord(s.m_Geometry, channel), v);
        return s.WriteSensorRegister(kMt9ColourRegisters[channel], (v & 0x7F) | 0x1100);
    case COLOURFORM::Mt9p:
        Record(ColourRecord(s.m_Geometry, channel), v);
        return s.WriteSensorRegister(kMt9pColourRegisters[channel], v);
    }
    return 0;
}

// Answers from the record without reading the sensor. On a null pointer or a class without colour
// gains the caller's value is not touched.
int32_t GetColour(CSensorBase& s, COLOURCHANNEL channel, int32_t* value)
{
    if (!value || LevelFormOf(s).Colour == COLOURFORM::None)
        return 0;
    *value = ColourRecord(s.m_Geometry, channel).Value;
    return 1;
}

}  // namespace

int32_t CSensorBase::SetColorGainR(int32_t v) { return SetColour(*this, COLOUR_R, v); }
int32_t CSensorBase::GetColorGainR(int32_t* v) { return GetColour(*this, COLOUR_R, v); }
int32_t CSensorBase::SetColorGainG1(int32_t v) { return SetColour(*this, COLOUR_G1, v); }
int32_t CSensorBase::GetColorGainG1(int32_t* v) { return GetColour(*this, COLOUR_G1, v); }
int32_t CSensorBase::SetColorGainG2(int32_t v) { return SetColour(*this, COLOUR_G2, v); }
int32_t CSensorBase::GetColorGainG2(int32_t* v) { return GetColour(*this, COLOUR_G2, v); }
int32_t CSensorBase::SetColorGainB(int32_t v) { return SetColour(*this, COLOUR_B, v); }
int32_t CSensorBase::GetColorGainB(int32_t* v) { return GetColour(*this, COLOUR_B, v); }

// ---- KAI channel gains and offsets ------------------------------------------------------------------

namespace {

constexpr int32_t kChannelGainDefault = 4096;
constexpr int32_t kChannelMax = 0xFFFF;

// Channels count from 1 to 4. The check also covers the class's Channels flag and the controller,
// so callers may index the register table and use m_Controller once it passes.
bool IsChannel(const CSensorBase& s, int32_t channel)
{
    return LevelFormOf(s).Channels && s.m_Controller && channel >= 1 && channel <= 4;
}

// The table gives the register of the low byte, and the high byte goes to the next one: 4096 is
// written as 0x00, then 0x10. An answer of 1 means the request was accepted, as the results of the
// two writes are not looked at.
int32_t WriteChannel(CSensorBase& s, const uint8_t (&registers)[4], int32_t channel, int32_t value)
{
    if (!IsChannel(s, channel))
        return 0;
    const uint8_t low = registers[channel - 1];
    s.m_Controller->WriteFpgaRegister(low, uint8_t(value));
    s.m_Controller->WriteFpgaRegister(uint8_t(low + 1), uint8_t(value >> 8));
    return 1;
}

// Reads the value back from the controller, as WriteChannel keeps no record. Both bytes must
// arrive before the caller's value is set, so a failed read never leaves half a value there.
int32_t ReadChannel(CSensorBase& s, const uint8_t (&registers)[4], int32_t channel, int32_t* value)
{
    if (!value || !IsChannel(s, channel))
        return 0;
    const uint8_t low = registers[channel - 1];
    uint8_t bytes[2] = {};
    if (!s.m_Controller->ReadFpgaRegister(low, &bytes[0]) || !s.m_Controller->ReadFpgaRegister(uint8_t(low + 1), &bytes[1]))
        return 0;
    *value = bytes[0] | bytes[1] << 8;
    return 1;
}

// Needs the class's Channels flag but no controller, so limits and defaults can be queried without
// one.
int32_t ChannelConstant(const CSensorBase& s, int32_t constant, int32_t* value)
{
    if (!value || !LevelFormOf(s).Channels)
        return 0;
    *value = constant;
    return 1;
}

}  // namespace

int32_t CSensorBase::SetChannelGain(int32_t c, int32_t v) { return WriteChannel(*this, kKaiGainRegisters, c, v); }
int32_t CSensorBase::GetChannelGain(int32_t c, int32_t* v) { return ReadChannel(*this, kKaiGainRegisters, c, v); }
int32_t CSensorBase::GetChannelGainMin(int32_t* v) { return ChannelConstant(*this, 0, v); }
int32_t CSensorBase::GetChannelGainMax(int32_t* v) { return ChannelConstant(*this, kChannelMax, v); }
int32_t CSensorBase::GetChannelGainDefault(int32_t* v) { return ChannelConstant(*this, kChannelGainDefault, v); }
int32_t CSensorBase::SetChannelOffset(int32_t c, int32_t v) { return WriteChannel(*this, kKaiOffsetRegisters, c, v); }
int32_t CSensorBase::GetChannelOffset(int32_t c, int32_t* v) { return ReadChannel(*this, kKaiOffsetRegisters, c, v); }
int32_t CSensorBase::GetChannelOffsetMin(int32_t* v) { return ChannelConstant(*this, 0, v); }
int32_t CSensorBase::GetChannelOffsetMax(int32_t* v) { return ChannelConstant(*this, kChannelMax, v); }
int32_t CSensorBase::GetChannelOffsetDefault(int32_t* v) { return ChannelConstant(*this, 0, v); }

// ---- black level -------------------------------------------------------------------------------------

namespace {

constexpr uint32_t kGluxBracketRegister = 2;
constexpr uint32_t kGluxBracketBit = 1u << 6;
// Ordered from the lowest bits of the level to the highest; SetGluxLevel and GetGluxLevel rely on
// this when they index the values read.
constexpr uint32_t kGluxLevelRegisters[3] = {0x16F, 0x170, 0x171};

// Both ends belong to the range, and the comparison is signed, so a negative level is judged as
// negative.
bool InRange(const SENSORRANGE& range, int32_t value)
{
    return value >= range.Min && value <= range.Max;
}

int32_t RecordLevel(CSensorBase& s, int32_t value)
{
    s.m_Geometry.m_BlackLevel.Value = value;
    return 1;
}

// Register 2 read checked, bit 6 set or cleared, written back.
void GluxBracket(CSensorBase& s, bool open)
{
    // If the read fails, register 2 is not written at all, and the caller is not told.
    int32_t value = 0;
    if (!s.ReadSensorRegisterChecked(kGluxBracketRegister, &value))
        return;
    const uint32_t v = open ? uint32_t(value) | kGluxBracketBit : uint32_t(value) & ~kGluxBracketBit;
    s.WriteSensorRegisterChecked(kGluxBracketRegister, v);
}

// Stops at the first failed read, so the array may be partly filled when the answer is false.
bool ReadGluxLevelRegisters(CSensorBase& s, int32_t (&values)[3])
{
    bool read = true;
    for (int32_t i = 0; i < 3 && read; ++i)
        read = s.ReadSensorRegister(kGluxLevelRegisters[i], &values[i]) != 0;
    return read;
}

int32_t SetGluxLevel(CSensorBase& s, int32_t level)
{
    // Checked before the bracket opens, so a refused level causes no register access.
    if (!InRange(s.m_Geometry.m_BlackLevel, level))
        return 0;
    const uint32_t v = uint32_t(level);
    GluxBracket(s, true);
    int32_t old[3] = {};
    bool written = false;
    if (ReadGluxLevelRegisters(s, old)) {
        // The fourteen-bit level is split three, eight and three, and the unrelated bits of the
        // outer registers are kept from the values just read. A level of 5005 puts 5 in the top
        // bits of 0x16F (0xA0), 0x71 in 0x170 and 2 in the low bits of 0x171.
        const bool a = s.WriteSensorRegisterChecked(0x16F, (uint32_t(old[0]) & 0x1F) | (v & 7) << 5) != 0;
        const bool b = s.WriteSensorRegisterChecked(0x170, (v >> 3) & 0xFF) != 0;
        const bool c = s.WriteSensorRegisterChecked(0x171, (uint32_t(old[2]) & 0xF8) | ((v >> 11) & 7)) != 0;
        written = a && b && c;
    }
    // Reached after a failed read or write as well, so that the bracket is closed again on each
    // path that opened it.
    GluxBracket(s, false);
    return written ? RecordLevel(s, level) : 0;
}

// Reverses the split made by SetGluxLevel: 5, 0x71 and 2 come back as 5005. Reading also needs the
// bracket, so this get writes register 2, and it updates the recorded level on success.
int32_t GetGluxLevel(CSensorBase& s, int32_t* level)
{
    GluxBracket(s, true);
    int32_t r[3] = {};
    const bool read = ReadGluxLevelRegisters(s, r);
    GluxBracket(s, false);
    if (!read)
        return 0;
    *level = int32_t((uint32_t(r[2]) & 7) << 11 | (uint32_t(r[1]) & 0xFF) << 3 | (uint32_t(r[0]) >> 5 & 7));
    return RecordLevel(s, *level);
}

// The controller gets the low sixteen bits of the level, the sensor only ten. The two sensor
// writes alone decide the answer, and the ten-bit value is the one recorded.
int32_t SetKaiLevel(CSensorBase& s, int32_t level)
{
    if (s.m_Controller) {
        s.m_Controller->WriteFpgaRegister(0xA2, uint8_t(level));
        s.m_Controller->WriteFpgaRegister(0xA3, uint8_t(level >> 8));
    }
    const uint32_t v = uint32_t(level) & 0x3FF;
    const bool first = s.WriteSensorRegister(0x8006, v) != 0;
    const bool second = s.WriteSensorRegister(6, v) != 0;
    return first && second ? RecordLevel(s, int32_t(v)) : 0;
}

// Twelve bits in a low register and the next one.
int32_t SetSonyLevel(CSensorBase& s, uint32_t low, int32_t level, bool clamp, bool checked)
{
    const SENSORRANGE& range = s.m_Geometry.m_BlackLevel;
    // With clamp set, an out-of-range level moves to the nearest end; without it the level is
    // refused. The comparison is signed, so a negative level goes to Min, unlike a negative gain
    // in ToMax.
    if (clamp)
        level = std::clamp(level, range.Min, std::max(range.Min, range.Max));
    else if (!InRange(range, level))
        return 0;
    // A level of 300 (0x12C) is written as 0x2C and then 1. It is recorded only when both writes
    // succeed.
    return WriteBoth(s, low, low + 1, uint32_t(level), 0xF, checked) ? RecordLevel(s, level) : 0;
}

// Joins the two registers back into twelve bits and refreshes the record, so later readers of the
// record see what the sensor holds.
int32_t GetSonyLevel(CSensorBase& s, uint32_t low, int32_t* level)
{
    int32_t lo = 0;
    int32_t hi = 0;
    if (!s.ReadSensorRegister(low, &lo) || !s.ReadSensorRegister(low + 1, &hi))
        return 0;
    *level = int32_t((uint32_t(hi) & 0xF) << 8 | (uint32_t(lo) & 0xFF));
    return RecordLevel(s, *level);
}

}  // namespace

int32_t CSensorBase::SetBlackLevel(int32_t level)
{
    switch (LevelFormOf(*this).Black) {
    // Both answer 0 here without touching the record.
    case BLACKFORM::None:
    case BLACKFORM::Own: return 0;
    case BLACKFORM::Kai: return SetKaiLevel(*this, level);
    case BLACKFORM::Glux: return SetGluxLevel(*this, level);
    // This form and Imx487 refuse an out-of-range level; Imx535 and Imx99x clamp it and use
    // checked writes.
    case BLACKFORM::Imx273: return SetSonyLevel(*this, 0x454, level, false, false);
    case BLACKFORM::Imx487: return SetSonyLevel(*this, 0x7B4, level, false, false);
    case BLACKFORM::Imx535: return SetSonyLevel(*this, 0x7B4, level, true, true);
    case BLACKFORM::Imx99x: return SetSonyLevel(*this, 0x7C0, level, true, true);
    }
    return 0;
}

int32_t CSensorBase::GetBlackLevel(int32_t* level)
{
    if (!level)
        return 0;
    switch (LevelFormOf(*this).Black) {
    case BLACKFORM::Glux: return GetGluxLevel(*this, level);
    case BLACKFORM::Imx273: return GetSonyLevel(*this, 0x454, level);
    case BLACKFORM::Imx487: return GetSonyLevel(*this, 0x7B4, level);
    default: break;
    }
    *level = m_Geometry.m_BlackLevel.Value;
    // Forms without a read-back report the record. The caller's value is filled in even when
    // Available makes the answer 0.
    return m_Geometry.m_BlackLevel.Available;
}

// ---- conversion gain ------------------------------------------------------------------------------------

int32_t CSensorBase::SetConversionGain(int32_t on)
{
    const CONVERSIONFORM form = LevelFormOf(*this).Conversion;
    if (form == CONVERSIONFORM::None)
        return 0;
    // Any nonzero request selects the high code. Imx535 has its own pair of codes, and the
    // remaining forms share the other pair.
    const uint32_t high = form == CONVERSIONFORM::Imx535 ? 16 : 80;
    const uint32_t low = form == CONVERSIONFORM::Imx535 ? 31 : 95;
    // Kept as a callable so that the same two writes can run directly or inside RunInStandby. Both
    // are tried even if the first fails.
    const auto write = [&]() -> int32_t {
        const bool first = WriteSensorRegisterChecked(0x720, on ? high : low) != 0;
        const bool second = WriteSensorRegisterChecked(0x740, on ? 1 : 0) != 0;
        return first && second;
    };
    constexpr uint32_t kImx992Standby = 0x20C;
    // Only the Imx992 form goes through standby; the others write at once.
    const int32_t written = form == CONVERSIONFORM::Imx992 ? RunInStandby(kImx992Standby, write) : write();
    if (!written)
        return 0;
    m_Geometry.m_ConversionGainValue = on;
    return 1;
}

// ---- shared helpers --------------------------------------------------------------------------------------

int32_t CSensorBase::RunInStandby(uint32_t second, const std::function<int32_t()>& body)
{
    // The body runs between setting and clearing both standby registers, which are cleared in the
    // order they were set. The results of these four writes are not looked at, and standby is left
    // whatever the body answers. The pauses alone block the caller for 200 ms.
    WriteSensorRegisterChecked(kStandbyRegister, 1);
    Sleep(kStandbyPauseMs);
    WriteSensorRegisterChecked(second, 1);
    Sleep(kStandbyPauseMs);
    const int32_t answer = body();
    WriteSensorRegisterChecked(kStandbyRegister, 0);
    Sleep(kStandbyPauseMs);
    WriteSensorRegisterChecked(second, 0);
    Sleep(kStandbyPauseMs);
    return answer;
}

// Without a controller it answers 0 with no log line and no pause. Otherwise it logs and waits
// after a failed write as well.
int32_t CSensorBase::WriteFpgaRegisterLogged(uint8_t reg, uint8_t value)
{
    if (!m_Controller)
        return 0;
    const int32_t written = m_Controller->WriteFpgaRegister(reg, value) ? 1 : 0;
    WriteDebugLog("FPGA reg0x%X=0x%X write %s.", reg, value, written ? "OK" : "NG");
    Sleep(kSensorBaseLevelsLoggedPauseMs);
    return written;
}
