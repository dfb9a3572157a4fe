#pragma once
// The texts of the cooler and temperature panels, and the reading of a
// typed temperature offset, without a window.
#include <QString>
#include <cstdint>

// The cooler monitor: "<m>mV", and for the kind-17 head, whose thermistor
// sits in a divider on the monitor line, "<m>mV <t>C" with the temperature
// it gives. A reading outside the divider's range (m <= 0 or m >= 3255,
// -1 when the monitor could not be read) gives no temperature.
QString CoolerMonitorText(int32_t kind, int32_t millivolts);
// The kind-17 thermistor's temperature in degrees Celsius at a monitor
// reading inside the divider's range.
double ThermistorCelsius(int32_t millivolts);
// A finite decimal number, read in the C locale, surrounded by blanks at
// most; false (value unchanged) for anything else.
bool ParseOffsetText(const QString& text, double* value);
