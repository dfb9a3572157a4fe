// The camera-level features of the USB3-J5 camera, decided by product id
// (J5Features): the EEPROM user byte, the head's defect-pixel correction and
// its threshold, the test-pattern generator with its expected picture, and
// the thermal readings the camera answers itself (the sensor temperature
// offset in the EEPROM, the FPGA die temperature).
#include "drivers/j5/J5Features.h"
#include "drivers/j5/J5TestPattern.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "drivers/j5/sensors/HeadThermal.h"
#include "platform/Sleep.h"


namespace {

constexpr uint16_t kUserByteAddress = 0x1080;
// Used only when the correction is switched on and the EEPROM user byte can't be read; a byte that
// reads back is sent as it stands.
constexpr uint8_t kLevelWhenUnread = 5;
// Highest level accepted from the head or the user byte. The valid range is 1 to 8, and 0 stands
// for off.
constexpr int32_t kMaxLevel = 8;
constexpr uint8_t kLineArmValue = 1;  // 0x3310: the correction register after a threshold

// The sensor generator's registers, written checked, 10 ms apart.
constexpr uint32_t kPatternControl = 512;
constexpr uint32_t kPatternClock = 1824;
constexpr uint32_t kPatternClockValue = 31;
constexpr uint32_t kPatternOffset = 1856;
constexpr uint32_t kPatternMode = 1872;
// Bit 0 tells the two mode values apart: 5 has it set and 2 has it clear. GetPatternGenerator
// relies on this, so a new value must keep that bit's meaning.
constexpr uint32_t kPatternModeOn = 5;
constexpr uint32_t kPatternModeOff = 2;
constexpr uint32_t kPatternSelect = 1873;
constexpr uint32_t kPatternPauseMs = 10;
// The line head's generator: one command frame.
constexpr int32_t kLinePatternCode = 0xF1;
constexpr uint64_t kLinePatternPayload = 0x2000000000;

// Ids 2 to 9 select patterns 1 to 8, ids 10 and 11 themselves, others none.
uint32_t SelectorOf(int32_t patternId)
{
    if (patternId >= 2 && patternId <= 9)
        return uint32_t(patternId - 1);
    return patternId == 10 || patternId == 11 ? uint32_t(patternId) : 0;
}

}  // namespace

// The table entry is looked up from m_ProductId on each call, so every feature test in this file
// follows the current product id.
const J5FEATURES& CRadUvaU3J5Base::Features() const { return J5FeaturesOf(m_ProductId); }

// ---- EEPROM user byte -------------------------------------------------------------------------------

int32_t CRadUvaU3J5Base::WriteEepromUserByte(int32_t byte) { return WriteEeprom(kUserByteAddress, uint8_t(byte)); }

// A null pointer answers 0 without touching the EEPROM.
int32_t CRadUvaU3J5Base::ReadEepromUserByte(uint8_t* byte) { return byte ? ReadEeprom(kUserByteAddress, byte) : 0; }

// ---- defect-pixel correction ---------------------------------------------------------------------------

int32_t CRadUvaU3J5Base::IsDefectPixelCorrectionAvailable()
{
    // These products take the correction through FPGA registers named in the feature table, so
    // they report it as available even before a sensor object exists.
    if (Features().correctionWithoutSensor)
        return 1;
    return m_Sensor ? m_Sensor->IsDefectPixelCorrectionAvailable() : 0;
}

// The KP73UV head's level; a head level the user byte does not hold yet
// is kept there.
int32_t CRadUvaU3J5Base::ReadCorrectionLevel()
{
    // Reading the state can also write to the EEPROM. The caller must have checked m_Sensor, as
    // this method uses it directly.
    int32_t level = 0;
    // A failed read, level 0 and a level outside 1 to 8 all count as off, and none of them reaches
    // the EEPROM.
    if (!m_Sensor->GetDefectPixelCorrection(&level) || level < 1 || level > kMaxLevel)
        return 0;
    uint8_t stored = 0;
    // Only an unusable byte is replaced: with the head at level 3, a stored 0 or 255 becomes 3,
    // while a stored 6 stays. If the byte can't be read, nothing is written.
    if (ReadEepromUserByte(&stored) && (stored == 0 || stored > kMaxLevel))
        WriteEepromUserByte(level);
    return 1;
}

// Answers 1 for on and 0 for off; an unavailable correction, an absent sensor or a failed read
// also gives 0, so callers can't tell these from off.
int32_t CRadUvaU3J5Base::GetDefectPixelCorrection()
{
    if (!IsDefectPixelCorrectionAvailable() || !m_Sensor)
        return 0;
    const J5FEATURES& features = Features();
    int32_t ok = 0;
    switch (features.correction) {
    case J5_CORRECTION_MODE: {
        const int32_t mode = ReadFpgaRegister(features.correctionRegister, &ok);
        // The whole register must equal the on value here, whereas the bit variant below tests
        // only the bits of its mask.
        return ok && mode == features.correctionOn ? 1 : 0;
    }
    case J5_CORRECTION_LEVEL:
        return ReadCorrectionLevel();
    case J5_CORRECTION_BIT: {
        const int32_t value = ReadFpgaRegister(features.correctionRegister, &ok);
        return ok && (value & features.correctionOn) ? 1 : 0;
    }
    default:
        return 0;
    }
}

int32_t CRadUvaU3J5Base::SetDefectPixelCorrection(int32_t on)
{
    if (!IsDefectPixelCorrectionAvailable())
        return 0;
    // Skips the write when the state already matches. For level heads this call does more: it
    // saves the running level before an off request sends 0. With level 3 running and 0 stored,
    // switching off first stores 3, and the next switch-on reads 3 back. Removing the check would
    // lose that level.
    if (GetDefectPixelCorrection() == on)
        return 1;
    const J5FEATURES& features = Features();
    switch (features.correction) {
    case J5_CORRECTION_MODE:
        return WriteFpgaRegister(features.correctionRegister, on ? features.correctionOn : features.correctionOff);
    case J5_CORRECTION_LEVEL: {
        if (!m_Sensor)
            return 0;
        // Stays 0 for an off request, which is the level that turns the head's correction off. The
        // user byte is read only when switching on.
        uint8_t level = 0;
        if (on && !ReadEepromUserByte(&level))
            level = kLevelWhenUnread;
        return m_Sensor->SetDefectPixelCorrection(level);
    }
    case J5_CORRECTION_BIT: {
        int32_t ok = 0;
        int32_t value = ReadFpgaRegister(features.correctionRegister, &ok);
        // correctionOn serves as a mask so that the register's other bits survive. With mask 0x04,
        // 0x11 becomes 0x15 when switched on and 0x11 again when switched off.
        value = on ? (value | features.correctionOn) : (value & ~features.correctionOn);
        return WriteFpgaRegister(features.correctionRegister, value);
    }
    default:
        return 0;
    }
}

// ---- threshold -------------------------------------------------------------------------------------------

int32_t CRadUvaU3J5Base::IsDefectPixelThresholdAvailable()
{
    // High-first products have the threshold whether or not a sensor is present; low-first
    // products have it only where the correction itself is available.
    switch (Features().threshold) {
    case J5_THRESHOLD_HIGH_FIRST:
        return 1;
    case J5_THRESHOLD_LOW_FIRST:
        return IsDefectPixelCorrectionAvailable();
    default:
        return 0;
    }
}

int32_t CRadUvaU3J5Base::SetDefectPixelThreshold(int32_t threshold)
{
    if (!IsDefectPixelThresholdAvailable())
        return 0;
    // The threshold is split over two byte registers, so only its low 16 bits are kept: 0x0123
    // (291) gives low 0x23 and high 0x01.
    const int32_t low = threshold & 0xFF;
    const int32_t high = (threshold >> 8) & 0xFF;
    // The byte order differs by product and must be kept. The && chain stops at the first failed
    // write, so the later registers are then left as they were.
    if (Features().threshold == J5_THRESHOLD_LOW_FIRST)
        return WriteFpgaRegister(J5_THRESHOLD_LOW_REGISTER, low) && WriteFpgaRegister(J5_THRESHOLD_HIGH_REGISTER, high)
                   ? 1
                   : 0;
    // The last write also switches the correction on and clears the register's other bits.
    return WriteFpgaRegister(J5_THRESHOLD_HIGH_REGISTER, high) && WriteFpgaRegister(J5_THRESHOLD_LOW_REGISTER, low) &&
                   WriteFpgaRegister(Features().correctionRegister, kLineArmValue)
               ? 1
               : 0;
}

int32_t CRadUvaU3J5Base::GetDefectPixelThreshold(int32_t* threshold)
{
    if (!threshold || !IsDefectPixelThresholdAvailable())
        return 0;
    // Each byte has its own success flag, and the output is written only if both reads worked, so
    // a caller never gets half a threshold. High 1 and low 35 give 1 * 256 + 35 = 291.
    int32_t lowOk = 0;
    int32_t highOk = 0;
    const int32_t low = ReadFpgaRegister(J5_THRESHOLD_LOW_REGISTER, &lowOk);
    const int32_t high = ReadFpgaRegister(J5_THRESHOLD_HIGH_REGISTER, &highOk);
    if (!lowOk || !highOk)
        return 0;
    *threshold = high * 256 + low;
    return 1;
}

int32_t CRadUvaU3J5Base::GetDefectPixelThresholdMin(int32_t*)
{
    IsDefectPixelThresholdAvailable();
    return 0;
}

int32_t CRadUvaU3J5Base::GetDefectPixelThresholdMax(int32_t*)
{
    // The maximum comes back as the return value, with 0 for products without a threshold; the
    // pointer argument is not written.
    return IsDefectPixelThresholdAvailable() ? Features().thresholdMax : 0;
}

// ---- test-pattern generator ------------------------------------------------------------------------------

int32_t CRadUvaU3J5Base::IsPatternGeneratorAvailable() { return Features().pattern != J5_PATTERN_NONE ? 1 : 0; }

int32_t CRadUvaU3J5Base::SetPatternId(int32_t patternId)
{
    if (!IsPatternGeneratorAvailable())
        return 0;
    // Only remembers the id. The sensor gets it at the next EnablePatternGenerator call, while
    // MakeTestPattern uses it at once, so enable the generator again after a change before
    // comparing pictures.
    m_PatternId = patternId;
    return 1;
}

// Conversion gain and black level to their lowest before the pattern, so
// that the picture holds the generator's values.
void CRadUvaU3J5Base::SendSensorPattern(int32_t on)
{
    // Gain and black level are changed only when switching on; switching off does not restore the
    // earlier values.
    if (on) {
        if (IsConversionGainAvailable())
            SetConversionGain(0);
        if (IsBlackLevelAvailable())
            SetBlackLevel(GetBlackLevelMin());
    }
    // The order matters: the control register is set to 1 first and back to 0 last, with the
    // generator's settings in between. Switching off sends the same sequence with selector 0 and
    // the off mode.
    const uint32_t writes[][2] = {
        {kPatternControl, 1},
        {kPatternClock, kPatternClockValue},
        {kPatternOffset, 0},
        {kPatternSelect, on ? SelectorOf(m_PatternId.load()) : 0},
        {kPatternMode, on ? kPatternModeOn : kPatternModeOff},
        {kPatternControl, 0},
    };
    // Each write is followed by its pause, so the six writes hold the caller for about 60 ms or
    // more.
    for (const auto& write : writes) {
        WriteSensorRegisterChecked(0, int32_t(write[0]), int32_t(write[1]));
        Sleep(kPatternPauseMs);
    }
}

int32_t CRadUvaU3J5Base::EnablePatternGenerator(int32_t on)
{
    const J5PATTERN pattern = Features().pattern;
    if (pattern == J5_PATTERN_NONE)
        return 0;
    if (pattern == J5_PATTERN_SENSOR) {
        SendSensorPattern(on);
    } else {
        WriteSensorRegisterAlt(kLinePatternCode, kLinePatternPayload);
        Sleep(kPatternPauseMs);
    }
    // Kept because the line head's state is not read back: GetPatternGenerator answers from this
    // value for such products.
    m_TestPattern = on;
    CSensorBase::WriteDebugLog("EnablePatternGenerator(%s)", on ? "TRUE" : "FALSE");
    return 1;
}

int32_t CRadUvaU3J5Base::GetPatternGenerator(int32_t* on)
{
    const J5PATTERN pattern = Features().pattern;
    if (pattern == J5_PATTERN_NONE || !on)
        return 0;
    if (pattern == J5_PATTERN_LINE) {
        *on = m_TestPattern.load();
        return 1;
    }
    int32_t ok = 0;
    // The sensor's own mode register decides, not m_TestPattern: mode 5 gives 1 and mode 2 gives
    // 0. A failed read is reported as off, still with return value 1.
    const int32_t mode = ReadSensorRegister(0, int32_t(kPatternMode), &ok);
    *on = ok ? (mode & 1) : 0;
    return 1;
}

int32_t CRadUvaU3J5Base::MakeTestPattern(void* buffer, uint64_t bytes)
{
    if (Features().pattern != J5_PATTERN_SENSOR || !m_Sensor)
        return 0;
    // The expected picture takes the sensor's current region size, so it matches only frames
    // captured with that same region, pattern id and pixel format.
    const SENSORGEOMETRY& geometry = m_Sensor->m_Geometry;
    // Pixel formats 1 and 2 take two bytes per pixel, all others one.
    const int32_t bytesPerPixel = m_PixelFormat == 1 || m_PixelFormat == 2 ? 2 : 1;
    return MakeJ5TestPattern(m_PatternId.load(), geometry.m_RoiWidth, geometry.m_RoiHeight, bytesPerPixel, buffer,
                             bytes);
}

// ---- thermal readings of the camera ---------------------------------------------------------------------

int32_t CRadUvaU3J5Base::IsSensorTempOffsetAvailable() { return Features().temperatureOffset ? 1 : 0; }

int32_t CRadUvaU3J5Base::GetSensorTempOffset(double* offset)
{
    return IsSensorTempOffsetAvailable() ? j5thermal::ReadEepromTempOffset(m_Device.get(), offset) : 0;
}

int32_t CRadUvaU3J5Base::IsFpgaTemperatureAvailable() { return Features().fpgaTemperatureLow ? 1 : 0; }

int32_t CRadUvaU3J5Base::GetFpgaTemperature(double* celsius)
{
    // Register number 0 marks a product without this reading, the same test as in
    // IsFpgaTemperatureAvailable; the device is then not asked and celsius is not written.
    const uint8_t low = Features().fpgaTemperatureLow;
    return low ? j5thermal::ReadFpgaDieTemperature(m_Device.get(), low, celsius) : 0;
}
