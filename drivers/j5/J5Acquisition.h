#pragma once
// The product-specific steps of the USB3-J5 acquisition settings, as data:
// for the bit depth, the FPGA register a product writes, the value of each
// mode and what follows the write; for the external trigger, which sequence
// a product runs with its register and values. A product id without a row
// takes the common steps.
#include <cstdint>

// When the bit-depth row's `on` value is written (else its `off` value).
enum J5DEPTHVALUE : uint8_t {
    J5_DEPTH_NO_REGISTER = 0,
    J5_DEPTH_THE_MODE = 1,  // the mode itself
    J5_DEPTH_ON_MODE_1 = 2,
    J5_DEPTH_ON_NON_ZERO = 3,
    J5_DEPTH_ON_ZERO = 4,
};

// What follows a successful product write (or comes first without one).
enum J5DEPTHFOLLOW : uint8_t {
    J5_DEPTH_SENSOR_THEN_COMMON = 0,  // the sensor's SetBitDepth, then the common FPGA 60 step
    J5_DEPTH_REALLOCATE = 1,          // pixel format (mode != 0), then the buffers anew
    J5_DEPTH_SENSOR_REALLOCATE = 2,   // pixel format, the sensor's SetBitDepth, the buffers anew
    J5_DEPTH_COMMON_16BIT = 3,        // the common step in 16-bit mode whatever the mode
};

struct J5DEPTHROW {
    uint16_t productId;
    uint8_t reg;  // FPGA register of the product write
    J5DEPTHVALUE value;
    uint8_t on;
    uint8_t off;
    int32_t maxMode;  // a larger mode fails before anything is written
    J5DEPTHFOLLOW follow;
};

enum J5TRIGGERSTEPS : uint8_t {
    J5_TRIGGER_SENSOR = 0,           // the sensor's trigger; modes 1-3 must take, then the counter
    J5_TRIGGER_ARMED = 1,            // FPGA flag, sensor, then a counter capture and a triggered one
    J5_TRIGGER_TOGGLED = 2,          // sensor 1, FPGA 0, then FPGA 1 or sensor 0
    J5_TRIGGER_FPGA_MASKED = 3,      // FPGA = mode & mask, the stored mode masked too
    J5_TRIGGER_BY_BOARD = 4,         // by the board version: the sensor or a frame first
    J5_TRIGGER_SENSOR_ANSWER_1 = 5,  // the sensor's trigger, whatever it answers
};

struct J5TRIGGERROW {
    uint16_t productId;
    J5TRIGGERSTEPS steps;
    uint8_t reg;        // FPGA register of the steps, 0 without
    uint8_t mask;       // J5_TRIGGER_FPGA_MASKED
    int32_t sensorOn;   // what the sensor gets for a non-zero mode; -1 the mode itself
};

// The board versions up to this one set the trigger through the sensor alone.
constexpr uint16_t J5_TRIGGER_LEGACY_BOARD = 272;

const J5DEPTHROW& J5DepthRowOf(int32_t productId);
const J5TRIGGERROW& J5TriggerRowOf(int32_t productId);
