#pragma once
// The camera-level features of the USB3-J5 products, as data: where the
// head's defect-pixel correction is switched, how its threshold is written
// and how large it may be, which test-pattern generator the head has, and
// where the FPGA die temperature and the sensor temperature offset are kept.
// A product id without a row has none of them.
#include <cstdint>

enum J5CORRECTION : uint8_t {
    J5_CORRECTION_NONE = 0,
    J5_CORRECTION_MODE = 1,   // the register holds the on or the off code
    J5_CORRECTION_LEVEL = 2,  // the KP73UV head's level 0 to 8, through its sensor object
    J5_CORRECTION_BIT = 3,    // one bit of the register, read, changed and written back
};

enum J5THRESHOLD : uint8_t {
    J5_THRESHOLD_NONE = 0,
    J5_THRESHOLD_LOW_FIRST = 1,    // low byte, then high byte; offered when the correction is
    J5_THRESHOLD_HIGH_FIRST = 2,   // high byte, low byte, then the correction register = 1; always offered
};

enum J5PATTERN : uint8_t {
    J5_PATTERN_NONE = 0,
    J5_PATTERN_SENSOR = 1,  // the sensor's own generator, by pattern id
    J5_PATTERN_LINE = 2,    // the line head's generator, one command frame
};

struct J5FEATURES {
    uint16_t productId;
    J5CORRECTION correction;
    uint8_t correctionRegister;
    uint8_t correctionOn;   // J5_CORRECTION_MODE: the on code; J5_CORRECTION_BIT: the bit
    uint8_t correctionOff;  // J5_CORRECTION_MODE: the off code
    bool correctionWithoutSensor;  // offered from the product id alone
    J5THRESHOLD threshold;
    int32_t thresholdMax;
    J5PATTERN pattern;
    uint8_t fpgaTemperatureLow;  // the low byte's register (the high byte's follows), 0 without
    bool temperatureOffset;      // the sensor temperature offset is kept in the EEPROM
};

// FPGA registers of the threshold.
constexpr uint8_t J5_THRESHOLD_LOW_REGISTER = 208;
constexpr uint8_t J5_THRESHOLD_HIGH_REGISTER = 210;

// The row of a product id; a row of nothing for one without features.
const J5FEATURES& J5FeaturesOf(int32_t productId);
