#pragma once
// The temperature formulas of the USB3-J5 heads, each from its raw reading
// to degrees Celsius, and the G1467x set point's thermistor code. A formula
// of a reading that cannot stand for a temperature answers NaN; callers
// report no temperature for a result that is not finite.
#include <cstdint>

namespace j5thermal {

// The mean of the Q57ZELT's 12-bit samples.
double Q57ZeltCelsius(double meanSample);
// The KP73UV head's 16-bit conversion result.
double Kp73Celsius(uint16_t raw);
// The KN58 head's 16-bit conversion result less the head's offset.
double Kn58Celsius(uint16_t raw, double offset);
// The G1467x thermistor code; NaN outside 1 to 1023.
double G1467xCelsius(uint16_t code);
// The thermistor code of a G1467x set point.
int32_t G1467xCode(int32_t celsius);
// The IMX99x 12-bit two's-complement code in eighths of a degree.
double SonyCelsius(uint16_t code);
double Glux9701Celsius(uint16_t raw);
double Imx535Celsius(int32_t value);
// The FPGA die temperature code.
double FpgaDieCelsius(uint16_t code);

}  // namespace j5thermal
