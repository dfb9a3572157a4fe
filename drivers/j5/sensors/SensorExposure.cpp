/*
 * Holds the exposure arithmetic and the per-class exposure table that the sensor classes share.
 * Clamp limits a request to a range, the To functions turn a computed double into an integer
 * without overflow, and the two order functions choose the sequence in which the bytes of a frame
 * length are written. RowOf hands out the constant row that says how a class writes an exposure
 * and converts a time. The functions keep no state: the frame length the sensor currently holds,
 * for instance, must be passed in by the caller.
 */
#include "drivers/j5/sensors/SensorExposure.h"

#include <cmath>
#include <limits>

namespace j5exposure {

// The upper bound is applied before the lower one, so Min wins if the bounds ever cross: with Min
// 10 and Max 5, a request of 7 becomes 5 and then 10. CLAMP_MIN_MAX and CLAMP_MAX_THEN_MIN
// therefore give the same result here, while CLAMP_TO_MAX lets a value below Min through.
uint32_t Clamp(uint32_t value, const SENSORRANGE& range, CLAMP clamp)
{
    // Both bounds are converted before comparing, so a Max with all 32 bits set acts as no upper
    // limit instead of as -1.
    const uint32_t low = uint32_t(range.Min);
    const uint32_t high = uint32_t(range.Max);
    if (clamp != CLAMP_NONE && value > high)
        value = high;
    if ((clamp == CLAMP_MIN_MAX || clamp == CLAMP_MAX_THEN_MIN) && value < low)
        value = low;
    return value;
}

namespace {

// Converting a double that does not fit the integer type is undefined behaviour in C++, so every
// such value is caught before the final cast.
template <class T>
T Saturate(double value)
{
    // NaN compares false with everything and would slip past both range tests below.
    if (std::isnan(value))
        return 0;
    // Truncating first makes the tests see the value that would be cast: -0.5 becomes zero and
    // 4294967295.7 becomes exactly the uint32_t maximum.
    const double truncated = std::trunc(value);
    if (truncated <= double(std::numeric_limits<T>::lowest()))
        return std::numeric_limits<T>::lowest();
    // The test must include equality: the uint64_t maximum has no exact double and rounds up to
    // 2^64, which already lies outside the type.
    if (truncated >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return T(truncated);
}

}  // namespace

// Negative input ends at 0 for the unsigned types, while ToI32(-2.9) gives -2.
uint32_t ToU32(double value) { return Saturate<uint32_t>(value); }
int32_t ToI32(double value) { return Saturate<int32_t>(value); }
uint64_t ToU64(double value) { return Saturate<uint64_t>(value); }

// Only the middle byte of the held length counts; its bits from 16 up are ignored. Frame 0x12FF
// against held 0x1300 compares 0x12 with 0x13 and gives M, H, L; frame 0x13FF has an equal middle
// byte and gives H, M, L. In both answers the low byte goes last.
FRAMEORDER DownSafeOrder(uint32_t frame, uint32_t held)
{
    const uint32_t high = frame >> 16;
    const uint32_t middle = (frame >> 8) & 0xFF;
    return high == 0 && middle < ((held >> 8) & 0xFF) ? ORDER_MHL : ORDER_HML;
}

// A frame of 0x010000 or more takes the caller's order whatever the sensor holds. Below that, H is
// 0, so the middle bytes alone decide between M, H, L and H, M, L.
FRAMEORDER LongOrder(uint32_t frame, uint32_t held, FRAMEORDER whenHigh)
{
    return (frame >> 16) != 0 ? whenHigh : DownSafeOrder(frame, held);
}

namespace {

// Class, direct writer, its clamp and answer, registers; time route, clamp
// of the time; line constants, offsets, margins.
constexpr EXPOSUREROW kExposureRows[SENSOR_CLASS_COUNT] = {
    {SENSOR_MT9F001, DIRECT_SENSOR, CLAMP_NONE, RESULT_RECORD_ONE, 0x3012, 0, 0, ROUTE_LINES, false, {}, {}, {}},
    {SENSOR_MT9F002, DIRECT_SENSOR, CLAMP_NONE, RESULT_RECORD_ONE, 0x3012, 0, 0, ROUTE_LINES, false, {}, {}, {}},
    {SENSOR_MT9P001, DIRECT_SENSOR, CLAMP_NONE, RESULT_RECORD_ONE, 0x09, 0, 0, ROUTE_LINES, false, {}, {}, {}},
    {SENSOR_MT9J001, DIRECT_SENSOR, CLAMP_NONE, RESULT_RECORD_ONE, 0x0202, 0, 0, ROUTE_LINES, false, {}, {}, {}},
    {SENSOR_ICX274, DIRECT_SENSOR_OK, CLAMP_NONE, RESULT_RECORD_ONE, 0x8003, 0, 0, ROUTE_PASS, false, {}, {}, {}},
    {SENSOR_NH32, DIRECT_FPGA_16, CLAMP_NONE, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_KAI, true, {15470}, {902}, {}},
    {SENSOR_QP34, DIRECT_FPGA_16, CLAMP_NONE, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_KAI, true, {27260}, {1712}, {}},
    {SENSOR_NP48, DIRECT_FPGA_16, CLAMP_NONE, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_KAI, true, {40110}, {2228}, {}},
    {SENSOR_IMX178, DIRECT_NONE, CLAMP_NONE, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_LINES, false, {}, {}, {0, 0}},
    {SENSOR_IMX174, DIRECT_NONE, CLAMP_MIN_MAX, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_US, true, {9.697}, {13.73}, {10, 10}},
    {SENSOR_IMX183, DIRECT_SPLIT_12, CLAMP_MIN_MAX, RESULT_RECORD_ONE, 11, 12, 0xFF, ROUTE_OWN, true, {7200}, {},
     {}},
    {SENSOR_IMX159, DIRECT_SPLIT_12, CLAMP_MIN_MAX, RESULT_RECORD_ONE, 0x206, 0x207, 0x0F, ROUTE_PASS, false, {}, {},
     {}},
    {SENSOR_PK28, DIRECT_NONE, CLAMP_NONE, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_NONE, false, {}, {}, {}},
    {SENSOR_RH24, DIRECT_SENSOR_OK, CLAMP_TO_MAX, RESULT_RECORD_ONE, 15, 0, 0, ROUTE_LINES, false, {}, {}, {}},
    {SENSOR_Y54ZELT, DIRECT_HEAD_24, CLAMP_TO_MAX, RESULT_RECORD_ONE, 226, 0, 0, ROUTE_US, true, {}, {6.25}, {}},
    {SENSOR_Q87ZELT, DIRECT_HEAD_24, CLAMP_NONE, RESULT_NO_RECORD_OK, 226, 0, 0, ROUTE_CLOCK, true, {}, {}, {}},
    {SENSOR_Y87REDE, DIRECT_NONE, CLAMP_TO_MAX, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_SCALE, false, {4000, 70}, {},
     {}},
    {SENSOR_YH43, DIRECT_HEAD_24, CLAMP_NONE, RESULT_NO_RECORD_ONE, 226, 0, 0, ROUTE_SCALE, true, {1, 1}, {}, {}},
    {SENSOR_RK43, DIRECT_HEAD_24, CLAMP_NONE, RESULT_NO_RECORD_ONE, 226, 0, 0, ROUTE_SCALE, true, {1, 1}, {}, {}},
    {SENSOR_YN59, DIRECT_HEAD_24, CLAMP_NONE, RESULT_NO_RECORD_ONE, 226, 0, 0, ROUTE_SCALE, true, {1, 1}, {}, {}},
    {SENSOR_IMX264, DIRECT_NONE, CLAMP_TO_MAX, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_FIXED, true,
     {0.13235880398671096, 0}, {}, {10, 10}},
    {SENSOR_IMX252, DIRECT_NONE, CLAMP_TO_MAX, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_OWN, true,
     {0.05921716014300119, 0.052800440003666696}, {}, {10, 10}},
    {SENSOR_IMX265, DIRECT_NONE, CLAMP_TO_MAX, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_OWN, true,
     {0.11280594004950041, 0.10560088000733339}, {}, {8, 8}},
    {SENSOR_KP73UV, DIRECT_FPGA_32_PACED, CLAMP_TO_MAX, RESULT_RECORD_ONE, 226, 0, 0, ROUTE_US, true, {}, {}, {}},
    {SENSOR_IMX226, DIRECT_NONE, CLAMP_MIN_MAX, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_IMX226, false, {825, 528},
     {201, 149}, {3079, 2275}},
    {SENSOR_Q57ZELT, DIRECT_FPGA_Q57, CLAMP_TO_MAX, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_Q57, true, {0.0625}, {26},
     {}},
    {SENSOR_HN93, DIRECT_HEAD_24, CLAMP_MIN_MAX, RESULT_RECORD_ONE, 226, 0, 0, ROUTE_SCALE, true, {1, 1}, {}, {}},
    {SENSOR_G1467X, DIRECT_HEAD_24, CLAMP_TO_MAX, RESULT_NO_RECORD_ONE, 226, 0, 0, ROUTE_G1467X, false, {}, {}, {}},
    {SENSOR_IMX990, DIRECT_NONE, CLAMP_NONE, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_NS, true,
     {6880.557337977816, 12959.94133284444, 12961.774681455678}, {7372}, {15, 15}},
    {SENSOR_IMX991, DIRECT_NONE, CLAMP_NONE, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_NS, true,
     {6880.557337977816, 12961.774681455678, 12961.774681455678}, {7372}, {15, 15}},
    {SENSOR_IMX250, DIRECT_NONE, CLAMP_TO_MAX, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_FIXED, true,
     {0.013289036544850499, 100}, {}, {10, 10}},
    {SENSOR_QP29, DIRECT_NONE, CLAMP_TO_MAX, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_US, true, {}, {}, {}},
    {SENSOR_GLUX9701, DIRECT_NONE, CLAMP_NONE, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_NS, true, {}, {}, {}},
    {SENSOR_KN58, DIRECT_FPGA_32, CLAMP_MAX_THEN_MIN, RESULT_RECORD_ONE, 226, 0, 0, ROUTE_US, true, {}, {}, {}},
    {SENSOR_IMX536, DIRECT_NONE, CLAMP_MIN_MAX, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_US, true, {443, 248.8}, {2.47},
     {80, 48}},
    {SENSOR_IMX487, DIRECT_NONE, CLAMP_MIN_MAX, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_NS, true, {443, 248.8},
     {2470, 2530}, {28, 56}},
    {SENSOR_IMX273, DIRECT_NONE, CLAMP_MIN_MAX, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_US, true, {208, 173.1, 158.5},
     {14.26}, {14, 14}},
    {SENSOR_RK94, DIRECT_NONE, CLAMP_NONE, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_US, true, {2008000}, {}, {14, 14}},
    {SENSOR_QH62, DIRECT_NONE, CLAMP_NONE, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_US, true, {12}, {}, {}},
    {SENSOR_KP76, DIRECT_NONE, CLAMP_MIN_MAX, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_US, true, {628}, {}, {557, 557}},
    {SENSOR_NP62, DIRECT_NONE, CLAMP_NONE, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_US, true, {603000}, {}, {2, 2}},
    {SENSOR_IMX675, DIRECT_NONE, CLAMP_NONE, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_US, true, {1125000}, {}, {}},
    {SENSOR_IMX992, DIRECT_NONE, CLAMP_MIN_MAX, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_US, true, {489, 355.7}, {14.802},
     {52, 52}},
    {SENSOR_PK92, DIRECT_NONE, CLAMP_NONE, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_US, true, {}, {}, {}},
    {SENSOR_IMX993, DIRECT_NONE, CLAMP_MIN_MAX, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_US, true, {489, 355.7}, {14.802},
     {52, 52}},
    {SENSOR_IMX535, DIRECT_NONE, CLAMP_MIN_MAX, RESULT_RECORD_ONE, 0, 0, 0, ROUTE_NS, true, {612.4, 331},
     {2470, 2530}, {24, 36}},
};

// The table has a fixed size, so a missing row would not fail by itself: the tail would be filled
// with zeroed rows. Their Class of 0 does not match their index, which this loop detects. The same
// zero filling is relied on inside a row, where {15470} sets Line[0] and leaves Line[1] and
// Line[2] at 0.
constexpr bool RowsInClassOrder()
{
    for (int32_t i = 0; i < SENSOR_CLASS_COUNT; ++i)
        if (kExposureRows[i].Class != SENSORCLASS(i))
            return false;
    return true;
}
static_assert(RowsInClassOrder(), "one exposure row per sensor class, in class order");

}  // namespace

// The class value is the index itself, so the caller must pass a value from 0 up to but not
// including SENSOR_CLASS_COUNT. The reference points into constant static data and needs no
// release.
const EXPOSUREROW& RowOf(SENSORCLASS sensorClass)
{
    return kExposureRows[sensorClass];
}

}  // namespace j5exposure
