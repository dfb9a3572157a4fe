/*
 * Turns raw readings into degrees Celsius by plain arithmetic: linear scales, a diode voltage
 * chain for the Q57ZELT and the thermistor beta equation for the G1467x, whose set-point function
 * runs the same equation backwards. The functions keep no state and do not call each other.
 * G1467xCelsius alone tests its input and can answer NaN by itself.
 */
#include "drivers/j5/sensors/ThermalFormulas.h"

#include <cmath>
#include <limits>

namespace j5thermal {

namespace {

constexpr double kZeroCelsiusKelvin = 273.15;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Q57ZELT: 12-bit converter on 3.3 V, amplifier of gain 20.1 after the 2.5 V
// reference and 0.07 V offset, then the diode's 0.75 V at 49.607 degrees
// falling 1.33 mV per degree.
constexpr double kQ57Reference = 3.3;
constexpr double kQ57Steps = 4096.0;
constexpr double kQ57Offset = 0.07;
constexpr double kQ57Bias = 2.5;
constexpr double kQ57Gain = 20.1;
constexpr double kQ57DiodeBase = 0.865;
constexpr double kQ57DiodeTrim = 0.015;
constexpr double kQ57DiodeAtBase = 0.75;
constexpr double kQ57Slope = 0.00133;
constexpr double kQ57BaseCelsius = 49.607;

constexpr double kKp73Scale = 0.2384;
constexpr double kKp73Offset = 300.91;
constexpr double kKn58Scale = 0.5031;
constexpr double kKn58Offset = 295.64;

// G1467x: a 10 kOhm NTC of B = 3950 at 25 degrees in a divider whose code
// gives R = 9994.24 / code - 9.76 (kOhm).
constexpr double kDividerScale = 9994.24;
constexpr double kDividerSeries = 9.76;
constexpr double kNtcOhms = 10.0;
constexpr double kNtcBeta = 3950.0;
constexpr double kInverse25Celsius = 0.0033540164346805303;  // 1 / 298.15
// The divider scale is 9.76 times 1024, so the computed resistance falls to zero at this code.
constexpr uint16_t kThermistorCodes = 1024;

constexpr uint16_t kSonySignBit = 0x800;
constexpr double kSonySteps = 8.0;

constexpr double kGluxScale = 0.3213;
constexpr double kGluxOffset = 287.09;
constexpr double kImx535Offset = 51.784;
constexpr double kImx535Scale = 1.13125;

constexpr double kDieScale = 503.975;
constexpr double kDieSteps = 65536.0;

}  // namespace

double Q57ZeltCelsius(double meanSample)
{
    const double v = meanSample * kQ57Reference / kQ57Steps;
    // Undoes offset, reference and gain to get back to the diode voltage. A mean of 1000 is 0.806
    // V, x = 0.792 and about 17.9 degrees; larger means are colder.
    const double x = (v - kQ57Offset - kQ57Bias) / kQ57Gain + kQ57DiodeBase + kQ57DiodeTrim;
    return (kQ57DiodeAtBase - x) / kQ57Slope + kQ57BaseCelsius;
}

double Kp73Celsius(uint16_t raw) { return raw * kKp73Scale - kKp73Offset; }

double Kn58Celsius(uint16_t raw, double offset) { return raw * kKn58Scale - kKn58Offset - offset; }

double G1467xCelsius(uint16_t code)
{
    // Code 0 would otherwise divide to infinity and come out as a finite -273.15, which a caller
    // would accept as a temperature.
    if (code == 0 || code >= kThermistorCodes)
        return kNaN;  // no resistance or a shorted divider
    // Code 506 gives 9.99 kOhm, almost the nominal resistance, and so about 25 degrees.
    const double r = kDividerScale / code - kDividerSeries;
    return 1.0 / (std::log(r / kNtcOhms) / kNtcBeta + kInverse25Celsius) - kZeroCelsiusKelvin;
}

int32_t G1467xCode(int32_t celsius)
{
    const double kelvin = celsius + kZeroCelsiusKelvin;
    // The ratio is 1 at 25 degrees, so that set point gives 9994.24 / 19.76 = 505.8, truncated to
    // 505.
    const double ratio = std::exp((1.0 / kelvin - kInverse25Celsius) * kNtcBeta);
    return int32_t(std::trunc(kDividerScale / (ratio * kNtcOhms + kDividerSeries)));
}

double SonyCelsius(uint16_t code)
{
    // Extends the sign from bit 11 and ignores the bits above it: 0xFF8 becomes 4088 - 4096 = -8,
    // which is -1 degree.
    const int32_t value = (code & kSonySignBit) ? int32_t(code & 0xFFF) - 0x1000 : int32_t(code & 0xFFF);
    return value / kSonySteps;
}

double Glux9701Celsius(uint16_t raw) { return raw * kGluxScale - kGluxOffset; }

double Imx535Celsius(int32_t value) { return (value - kImx535Offset) / kImx535Scale; }

// Code 38800 is 298.37 kelvin, about 25.2 degrees.
double FpgaDieCelsius(uint16_t code) { return code * kDieScale / kDieSteps - kZeroCelsiusKelvin; }

}  // namespace j5thermal
