/*
 * Drives the cooler bits and turns raw temperature codes into Celsius for several sensor classes.
 * Register and EEPROM bytes are first joined into a word or float, then converted, and pass
 * through AnswerCelsius, which is the one place a temperature reaches the caller. For the IMX99x
 * heads the board version picks between an FPGA read and a latched sensor read. A conversion has
 * to be started before its result registers are read.
 */
#include "drivers/j5/sensors/HeadThermal.h"

#include "drivers/j5/sensors/ThermalFormulas.h"

#include <cmath>
#include <cstring>

namespace j5thermal {

namespace {

constexpr uint8_t kResultLow = 0xA9;
constexpr uint8_t kResultHigh = 0xAA;
constexpr uint8_t kStartConversion = 1;
constexpr uint8_t kFetchResult = 2;

constexpr uint16_t kDefectCorrectionBoardBit = 0x8000;
constexpr uint8_t kSonyCodeLow = 229;
constexpr int32_t kSonyCodeAttempts = 5;
constexpr uint32_t kSonyLatch = 1928;
constexpr uint32_t kSonyCodeLowRegister = 1680;
constexpr uint32_t kSonyCodeHighRegister = 1681;
constexpr uint16_t kTempOffsetAddress = 72;

// Two FPGA registers, low byte first, into a word; false when either read fails.
bool ReadWord(CControllerBase* controller, uint8_t lowRegister, uint16_t* word)
{
    uint8_t low = 0;
    uint8_t high = 0;
    // The null controller test here serves the callers that pass theirs on unchecked. The word is
    // written only after both reads succeed.
    if (!controller || !controller->ReadFpgaRegister(lowRegister, &low) ||
        !controller->ReadFpgaRegister(uint8_t(lowRegister + 1), &high))
        return false;
    *word = uint16_t(high << 8 | low);
    return true;
}

// The newer boards' code: up to 5 reads of FPGA 229/230 until one is not 0.
bool ReadSonyCodeFromFpga(CControllerBase* controller, uint16_t* code)
{
    bool read = false;
    for (int32_t attempt = 0; attempt < kSonyCodeAttempts; ++attempt) {
        // A zero is retried at once, without a pause. The last attempt decides the answer, so five
        // successful reads of 0 return true with a code of 0.
        read = ReadWord(controller, kSonyCodeLow, code);
        if (read && *code != 0)
            break;
    }
    return read;
}

// The older boards' code: latched by bit 0 of sensor register 1928.
bool ReadSonyCodeFromSensor(CSensorBase& sensor, uint16_t* code)
{
    int32_t latch = 0;
    if (!sensor.ReadSensorRegister(kSonyLatch, &latch))
        return false;
    // Bit 0 is set before the two code bytes are read, so that both come from the latched value.
    sensor.WriteSensorRegister(kSonyLatch, uint32_t(latch | 1));
    int32_t low = 0;
    int32_t high = 0;
    const bool read = sensor.ReadSensorRegister(kSonyCodeLowRegister, &low) &&
                      sensor.ReadSensorRegister(kSonyCodeHighRegister, &high);
    // Runs whether or not the reads worked, so a failed read does not leave the latch bit set. The
    // other bits go back as they were first read.
    sensor.WriteSensorRegister(kSonyLatch, uint32_t(latch & ~1));
    *code = uint16_t((high & 0xFF) << 8 | (low & 0xFF));
    return read;
}

}  // namespace

int32_t AnswerCelsius(double value, double* celsius)
{
    if (!celsius || !std::isfinite(value))
        return 0;
    *celsius = value;
    return 1;
}

int32_t ReadCoolerBit(CControllerBase* controller)
{
    uint8_t value = 0;
    // An unreadable register gives the same 0 as a cooler that is off.
    return controller && controller->ReadFpgaRegister(COOLER_REGISTER, &value) ? (value & COOLER_ON_BIT) : 0;
}

int32_t ChangeCoolerBits(CControllerBase* controller, uint8_t mask, bool on)
{
    uint8_t value = 0;
    if (!controller || !controller->ReadFpgaRegister(COOLER_REGISTER, &value))
        return 0;
    // Only the mask bits change, so switching the cooler leaves the auxiliary bit alone and the
    // other way round.
    value = on ? uint8_t(value | mask) : uint8_t(value & ~mask);
    return controller->WriteFpgaRegister(COOLER_REGISTER, value) ? 1 : 0;
}

int32_t StartConversion(CControllerBase* controller)
{
    // The second strobe is sent only when the first was accepted. The call returns without polling
    // the busy flag.
    return controller && controller->WriteFpgaRegister(HEAD_STROBE_REGISTER, kStartConversion) &&
                   controller->WriteFpgaRegister(HEAD_STROBE_REGISTER, kFetchResult)
               ? 1
               : 0;
}

int32_t ReadConversionResult(CControllerBase* controller, uint16_t* raw)
{
    // The pointer is tested here because ReadWord writes through it unchecked.
    return raw && ReadWord(controller, kResultLow, raw) ? 1 : 0;
}

int32_t SonyIsPeltierAvailable(const CSensorBase& sensor, const SONYTHERMAL& thermal)
{
    return sensor.m_CameraModel == thermal.coolerModel ? 1 : 0;
}

int32_t SonyGetPeltier(const CSensorBase& sensor, const SONYTHERMAL& thermal)
{
    return SonyIsPeltierAvailable(sensor, thermal) ? ReadCoolerBit(sensor.m_Controller) : 0;
}

int32_t SonySetPeltier(CSensorBase& sensor, const SONYTHERMAL& thermal, int32_t on)
{
    CControllerBase* controller = sensor.m_Controller;
    if (!SonyIsPeltierAvailable(sensor, thermal) || !controller)
        return 0;
    // Bit by bit keeps COOLER_AUX_BIT. The whole write below stores 1 or 0 and so clears that bit
    // as well.
    if (thermal.coolerBits)
        return ChangeCoolerBits(controller, COOLER_ON_BIT, on >= 1);
    return controller->WriteFpgaRegister(COOLER_REGISTER, on > 0 ? COOLER_ON_BIT : 0) ? 1 : 0;
}

int32_t SonySetPeltierAuxBit(CSensorBase& sensor, const SONYTHERMAL& thermal, int32_t on)
{
    if (!SonyIsPeltierAvailable(sensor, thermal))
        return 0;
    return ChangeCoolerBits(sensor.m_Controller, COOLER_AUX_BIT, on >= 1);
}

int32_t SonyGetTemperature(CSensorBase& sensor, const SONYTHERMAL& thermal, double* celsius)
{
    if (!celsius || !sensor.m_Controller)
        return 0;
    uint16_t version = 0;
    // An unreadable board version counts as an older board and takes the sensor path.
    const bool newBoard = sensor.GetBoardVersion(&version) && version >= thermal.newBoardVersion;
    uint16_t code = 0;
    const bool read =
        newBoard ? ReadSonyCodeFromFpga(sensor.m_Controller, &code) : ReadSonyCodeFromSensor(sensor, &code);
    // Only the low 12 bits are the code: 0x1234 is converted as 0x234.
    return read ? AnswerCelsius(SonyCelsius(uint16_t(code & 0x0FFF)), celsius) : 0;
}

int32_t BoardOffersDefectCorrection(CSensorBase& sensor)
{
    uint16_t version = 0;
    return sensor.GetBoardVersion(&version) && (version & kDefectCorrectionBoardBit) ? 1 : 0;
}

int32_t ReadFpgaDieTemperature(CControllerBase* controller, uint8_t lowRegister, double* celsius)
{
    uint16_t code = 0;
    return ReadWord(controller, lowRegister, &code) ? AnswerCelsius(FpgaDieCelsius(code), celsius) : 0;
}

int32_t ReadEepromTempOffset(CControllerBase* controller, double* offset)
{
    uint8_t bytes[sizeof(float)] = {};
    for (uint16_t i = 0; i < sizeof bytes; ++i) {
        // One failed byte ends the read before the offset is touched, so no float is built from a
        // partial set.
        if (!controller || !controller->ReadEeprom(uint16_t(kTempOffsetAddress + i), &bytes[i]))
            return 0;
    }
    float value = 0.0f;
    // The bytes are copied in host order, so byte 72 is the least significant one on a
    // little-endian machine.
    std::memcpy(&value, bytes, sizeof value);
    return AnswerCelsius(value, offset);
}

}  // namespace j5thermal
