/*
 * Turns a cooler monitor reading into text and a typed offset into a number. CoolerMonitorText
 * checks the range first, because ThermistorCelsius itself does not.
 */
#include "dialogs/ThermalTexts.h"

#include "camera/CameraKind.h"

#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <stdlib.h>

namespace {

// A 9000-ohm thermistor (B = 3410) under 7680 ohms from 3255 mV.
constexpr double kSupplyMv = 3255.0;
constexpr double kSeriesOhms = 7680.0;
constexpr double kThermistorOhms = 9000.0;
constexpr double kThermistorB = 3410.0;
constexpr double kInverseOf25C = 0.0033540164346805303;  // 1 / 298.15 K
constexpr double kZeroCelsius = 273.15;

}  // namespace

double ThermistorCelsius(int32_t millivolts)
{
    const double m = millivolts;
    // The voltage over the thermistor gives its resistance: 1756 mV makes about 8997 ohms and so
    // 25.0 C. At 3255 the divisor is zero, and at 0 the logarithm below has no finite value.
    const double ohms = m * kSeriesOhms / (kSupplyMv - m);
    return 1.0 / (std::log(ohms / kThermistorOhms) / kThermistorB + kInverseOf25C) - kZeroCelsius;
}

QString CoolerMonitorText(int32_t kind, int32_t millivolts)
{
    const bool inRange = millivolts > 0 && millivolts < int32_t(kSupplyMv);
    if (kind != CAMKIND_PK74ZELT_TEC || !inRange)
        return QString::asprintf("%dmV", millivolts);
    return QString::asprintf("%dmV %.1fC", millivolts, ThermistorCelsius(millivolts));
}

bool ParseOffsetText(const QString& text, double* value)
{
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    const QByteArray bytes = text.trimmed().toUtf8();
    const char* begin = bytes.constData();
    char* end = nullptr;
    const double number = strtod_l(begin, &end, cLocale);
    // Requiring the parse to end at the last byte rejects "1.5x" and "1,5"; isfinite rejects
    // "nan", "inf" and an overflow such as "1e999".
    if (bytes.isEmpty() || end != begin + bytes.size() || !std::isfinite(number))
        return false;
    *value = number;
    return true;
}
