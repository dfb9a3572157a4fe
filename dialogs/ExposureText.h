#pragma once
// The exposure of a camera counted in steps of 100 microseconds, written as
// the shutter speed and the time it lasts: "1/<r><seconds word>\t<t><unit>",
// where r is the reciprocal of the time in seconds (0 for no exposure) and t
// the time in seconds above 0.9 s, else in milliseconds.
#include <QString>
#include <cstdint>

// In the language in effect.
QString ExposureSecondsText(double steps);
// In Japanese (english false) or English.
QString ExposureSecondsText(double steps, bool english);
