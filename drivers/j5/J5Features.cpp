/*
 * Answers which camera-level features a product id has by walking a constant table and returning a
 * reference to the matching row. Helper functions build the rows of heads that share one shape,
 * and the remaining rows are spelled out field by field. The rows live in static storage, so a
 * returned reference stays valid, and a miss yields an empty row that callers can read like the
 * others.
 */
#include "drivers/j5/J5Features.h"

namespace {

constexpr uint8_t kModeRegister = 144;
constexpr uint8_t kModeOn = 15;
constexpr uint8_t kModeOff = 8;
constexpr uint8_t kBitRegister = 209;
constexpr uint8_t kLineBitRegister = 98;
constexpr uint8_t kDieTemperatureLine = 142;
constexpr uint8_t kDieTemperatureKn58 = 171;
constexpr int32_t kThresholdMaxLine = 4095;
constexpr int32_t kThresholdMaxSony = 0xFFFF;

// Its product id 0 matches no head, and its zero registers and NONE kinds read as "feature not
// there".
constexpr J5FEATURES kNothing{0, J5_CORRECTION_NONE, 0, 0, 0, false, J5_THRESHOLD_NONE, 0, J5_PATTERN_NONE, 0, false};

constexpr J5FEATURES Mode(uint16_t productId)
{
    return {productId, J5_CORRECTION_MODE, kModeRegister, kModeOn, kModeOff, true, J5_THRESHOLD_NONE, 0,
            J5_PATTERN_NONE, 0, false};
}

// The IMX99x heads: bit 0 of 209, the threshold low byte first.
constexpr J5FEATURES Sony(uint16_t productId)
{
    return {productId, J5_CORRECTION_BIT, kBitRegister, 0x01, 0, false, J5_THRESHOLD_LOW_FIRST, kThresholdMaxSony,
            J5_PATTERN_NONE, 0, false};
}

constexpr J5FEATURES Pattern(uint16_t productId)
{
    return {productId, J5_CORRECTION_NONE, 0, 0, 0, false, J5_THRESHOLD_NONE, 0, J5_PATTERN_SENSOR, 0, false};
}

constexpr J5FEATURES DieTemperature(uint16_t productId)
{
    return {productId, J5_CORRECTION_NONE, 0, 0, 0, false, J5_THRESHOLD_NONE, 0, J5_PATTERN_NONE,
            kDieTemperatureLine, false};
}

// Values follow the field order of J5FEATURES, so a field added to the struct must be placed in
// the helpers and in the written-out rows alike.
constexpr J5FEATURES kFeatures[] = {
    Mode(0x3150),
    Mode(0x3170),
    {0x31E0, J5_CORRECTION_LEVEL, kModeRegister, 0, 0, true, J5_THRESHOLD_NONE, 0, J5_PATTERN_NONE, 0, false},
    Mode(0x3220),
    Sony(0x3260),
    Sony(0x3270),
    Sony(0x3280),
    Sony(0x3290),
    {0x32D0, J5_CORRECTION_NONE, 0, 0, 0, false, J5_THRESHOLD_NONE, 0, J5_PATTERN_NONE, kDieTemperatureKn58, true},
    Pattern(0x32E0),
    {0x3310, J5_CORRECTION_BIT, kBitRegister, 0x01, 0, false, J5_THRESHOLD_HIGH_FIRST, kThresholdMaxLine,
     J5_PATTERN_LINE, kDieTemperatureLine, false},
    DieTemperature(0x3320),
    {0x3330, J5_CORRECTION_BIT, kLineBitRegister, 0x01, 0, false, J5_THRESHOLD_NONE, 0, J5_PATTERN_NONE,
     kDieTemperatureLine, false},
    DieTemperature(0x3340),
    Sony(0x3370),
    Sony(0x3380),
    Sony(0x33C0),
    Sony(0x33D0),
    Pattern(0x33E0),
};

}  // namespace

const J5FEATURES& J5FeaturesOf(int32_t productId)
{
    for (const J5FEATURES& row : kFeatures) {
        // The 16-bit id is widened before the compare, so a productId of -1 does not match 0xFFFF
        // and ends at the empty row.
        if (row.productId == productId)
            return row;
    }
    return kNothing;
}
