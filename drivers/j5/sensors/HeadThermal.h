#pragma once
// The cooler and temperature paths that several USB3-J5 sensor classes
// share: the cooler bits of FPGA register 151, the strobed conversion of the
// KP73UV and KN58 heads (strobe 0xA0, busy flag 0x20, result 0xA9/0xAA), and
// the IMX99x heads' cooler and temperature code. Each answers 0 and writes
// no temperature when a read it needs fails.
#include "drivers/j5/sensors/SensorBase.h"

#include <cstdint>

namespace j5thermal {

constexpr uint8_t COOLER_REGISTER = 151;
constexpr uint8_t COOLER_ON_BIT = 0x01;
constexpr uint8_t COOLER_AUX_BIT = 0x02;
constexpr uint8_t HEAD_STROBE_REGISTER = 0xA0;

// A temperature into *celsius when it is a number; 0 (nothing written) for
// NaN, an infinity or a null pointer.
int32_t AnswerCelsius(double value, double* celsius);

// Bit 0 of the cooler register; 0 when it cannot be read.
int32_t ReadCoolerBit(CControllerBase* controller);
// The bits of `mask` set (on) or cleared in the cooler register, read
// first; 0 when the read or the write fails.
int32_t ChangeCoolerBits(CControllerBase* controller, uint8_t mask, bool on);

// Strobe 1, then strobe 2: the head converts; 0 when a write fails.
int32_t StartConversion(CControllerBase* controller);
// The conversion's low and high byte; 1 with *raw written when both reads succeed.
int32_t ReadConversionResult(CControllerBase* controller, uint16_t* raw);

// The cooler and the temperature code of one IMX99x class.
struct SONYTHERMAL {
    uint32_t coolerModel;         // the camera model number of the cooled head
    uint16_t newBoardVersion;     // from this board version on the code is in FPGA 229/230
    bool coolerBits;              // the cooler register is changed bit by bit (else written whole)
};

int32_t SonyIsPeltierAvailable(const CSensorBase& sensor, const SONYTHERMAL& thermal);
int32_t SonyGetPeltier(const CSensorBase& sensor, const SONYTHERMAL& thermal);
int32_t SonySetPeltier(CSensorBase& sensor, const SONYTHERMAL& thermal, int32_t on);
int32_t SonySetPeltierAuxBit(CSensorBase& sensor, const SONYTHERMAL& thermal, int32_t on);
int32_t SonyGetTemperature(CSensorBase& sensor, const SONYTHERMAL& thermal, double* celsius);
// Bit 15 of the board version word; 0 when it cannot be read.
int32_t BoardOffersDefectCorrection(CSensorBase& sensor);

// The FPGA die temperature from the code in two FPGA registers, low byte
// first; 0 when either read fails.
int32_t ReadFpgaDieTemperature(CControllerBase* controller, uint8_t lowRegister, double* celsius);

// The sensor temperature offset: a float in EEPROM bytes 72 to 75, byte 72
// first; 0 when a byte cannot be read or the float is no number.
int32_t ReadEepromTempOffset(CControllerBase* controller, double* offset);

}  // namespace j5thermal
