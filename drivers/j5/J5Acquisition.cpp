/*
 * Holds two fixed tables keyed by product id, one for depth changes and one for triggers, and
 * answers a product's row, or a common row when it has none. The two lookups are independent:
 * 0x3030 has its own trigger row but takes the common depth row, and 0x3180 the reverse.
 */
#include "drivers/j5/J5Acquisition.h"

#include <climits>
#include <cstddef>

namespace {

constexpr J5DEPTHROW kCommonDepth{0, 0, J5_DEPTH_NO_REGISTER, 0, 0, INT32_MAX, J5_DEPTH_SENSOR_THEN_COMMON};

// Fills the sixth field with INT32_MAX; the 0x3130 row is written out because it needs 2 there.
constexpr J5DEPTHROW Depth(uint16_t productId, uint8_t reg, J5DEPTHVALUE value, uint8_t on, uint8_t off,
                           J5DEPTHFOLLOW follow)
{
    return {productId, reg, value, on, off, INT32_MAX, follow};
}

constexpr J5DEPTHROW kDepthRows[] = {
    {0x3130, 0x3D, J5_DEPTH_THE_MODE, 0, 0, 2, J5_DEPTH_REALLOCATE},
    Depth(0x3180, 0, J5_DEPTH_NO_REGISTER, 0, 0, J5_DEPTH_COMMON_16BIT),
    Depth(0x31E0, 0xA3, J5_DEPTH_ON_MODE_1, 2, 1, J5_DEPTH_REALLOCATE),
    Depth(0x32D0, 0xA3, J5_DEPTH_ON_MODE_1, 2, 1, J5_DEPTH_REALLOCATE),
    Depth(0x3310, 0x6E, J5_DEPTH_ON_NON_ZERO, 2, 0, J5_DEPTH_SENSOR_REALLOCATE),
    Depth(0x3320, 0x38, J5_DEPTH_ON_ZERO, 1, 0, J5_DEPTH_SENSOR_REALLOCATE),
    Depth(0x3330, 0, J5_DEPTH_NO_REGISTER, 0, 0, J5_DEPTH_SENSOR_REALLOCATE),
    Depth(0x3340, 0, J5_DEPTH_NO_REGISTER, 0, 0, J5_DEPTH_SENSOR_REALLOCATE),
};

constexpr J5TRIGGERROW kCommonTrigger{0, J5_TRIGGER_SENSOR, 0, 0, -1};

constexpr J5TRIGGERROW kTriggerRows[] = {
    {0x3030, J5_TRIGGER_ARMED, 36, 0, -1},
    {0x3050, J5_TRIGGER_ARMED, 36, 0, -1},
    {0x30F0, J5_TRIGGER_TOGGLED, 48, 0, -1},
    {0x3100, J5_TRIGGER_TOGGLED, 48, 0, -1},
    {0x3150, J5_TRIGGER_FPGA_MASKED, 36, 0x83, -1},
    {0x3170, J5_TRIGGER_FPGA_MASKED, 36, 0x83, -1},
    {0x3260, J5_TRIGGER_BY_BOARD, 0, 0, -1},
    {0x3270, J5_TRIGGER_BY_BOARD, 0, 0, -1},
    {0x3280, J5_TRIGGER_BY_BOARD, 0, 0, -1},
    {0x3290, J5_TRIGGER_BY_BOARD, 0, 0, -1},
    {0x3310, J5_TRIGGER_SENSOR_ANSWER_1, 0, 0, -1},
    {0x3320, J5_TRIGGER_SENSOR_ANSWER_1, 0, 0, 3},
    {0x3330, J5_TRIGGER_SENSOR_ANSWER_1, 0, 0, -1},
    {0x3340, J5_TRIGGER_SENSOR_ANSWER_1, 0, 0, -1},
};

// The first match wins, so a second row for the same product id would never be reached. The answer
// is a reference into rows or to common, so both must outlive its use, as the constants here do.
// An id wider than 16 bits, such as 0x13130, gets the common row.
template <typename ROW, size_t N>
const ROW& RowOf(const ROW (&rows)[N], const ROW& common, int32_t productId)
{
    for (const ROW& row : rows) {
        if (row.productId == productId)
            return row;
    }
    return common;
}

}  // namespace

const J5DEPTHROW& J5DepthRowOf(int32_t productId) { return RowOf(kDepthRows, kCommonDepth, productId); }

const J5TRIGGERROW& J5TriggerRowOf(int32_t productId) { return RowOf(kTriggerRows, kCommonTrigger, productId); }
