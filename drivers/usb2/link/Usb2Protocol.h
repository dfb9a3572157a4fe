#pragma once
// The USB2 cameras' wire protocol: result codes, command codes, the 64-byte
// command and reply blocks, the time-out record and the driver's control
// codes (kept as names: on libusb every one of them is a bulk transfer).
#include <cstddef>
#include <cstdint>

enum USB2_ERROR : int32_t {
    USB2_OK = 0,
    USB2_ERR_GEOMETRY = 1,
    USB2_ERR_WIDTH = 3,
    USB2_ERR_LINES = 4,
    USB2_ERR_REGION = 5,
    USB2_ERR_MEMORY = 7,
    USB2_ERR_NO_HANDLE = 10,
    USB2_ERR_TRANSFER = 12,
    USB2_ERR_NULL_BUFFER = 14,
    USB2_ERR_FRAME = 19,
    USB2_ERR_RUNNING = 21,
    USB2_ERR_UNIT = 22,
};

// Results of the transfer primitives.
constexpr int32_t USB2_PRIM_OK = 0;
constexpr int32_t USB2_PRIM_FAILED = -1;
constexpr int32_t USB2_PRIM_NULL_BUFFER = -2;
constexpr int32_t USB2_PRIM_NULL_HANDLE = -3;

enum USB2_COMMAND : uint8_t {
    USB2_CMD_START = 1,
    USB2_CMD_REQUEST_FRAME = 2,
    USB2_CMD_SERIAL_WRITE = 4,
    USB2_CMD_RESET = 6,
    USB2_CMD_FRAME_SIZE = 9,
    USB2_CMD_TRANSFER_MODE = 10,
    USB2_CMD_READ_REGISTER = 12,
    USB2_CMD_CONTROL_WRITE = 14,
    USB2_CMD_CONTROL_READ = 15,
    USB2_CMD_WRITE_IO = 32,
    USB2_CMD_READ_IO = 33,
    USB2_CMD_SET_CLOCK = 35,
    USB2_CMD_GET_CLOCK = 36,
    USB2_CMD_WRITE_FPGA = 37,
    USB2_CMD_READ_FPGA = 38,
    USB2_CMD_SET_MODE = 40,
    USB2_CMD_GET_MODE = 41,
    USB2_CMD_SENSOR_WORD = 49,
    USB2_CMD_CONTROL_WORD = 50,
    USB2_CMD_BUS_WRITE = 0x40,
    USB2_CMD_BUS_READ = 0x41,
};

// The driver's control codes (USB2_IOCTL).
constexpr uint32_t IOCTL_USB2_PIPE_WRITE = 0x222051;
constexpr uint32_t IOCTL_USB2_PIPE_READ = 0x22204E;
constexpr uint32_t IOCTL_USB2_PIPE_WRITE_ALT = 0x2220A9;
constexpr uint32_t IOCTL_USB2_PIPE_READ_ALT = 0x2220A6;
constexpr uint32_t IOCTL_USB2_SET_TIMEOUT = 0x2220A0;

constexpr uint32_t USB2_PIPE_COMMAND = 0;
constexpr uint32_t USB2_PIPE_REPLY = 1;
constexpr uint32_t USB2_PIPE_IMAGE = 2;
constexpr uint32_t USB2_PIPE_COUNT = 3;

constexpr size_t USB2_BLOCK_BYTES = 64;
constexpr uint32_t USB2_DEFAULT_TIMEOUT_MS = 3000;
// Dropping the rest of a frame that did not come whole: how long a read
// waits for more, and how many reads at most.
constexpr uint32_t USB2_DRAIN_WAIT_MS = 50;
constexpr int32_t USB2_DRAIN_READS = 4;
constexpr int32_t USB2_MAX_UNIT = 8;     // SetDeviceIndex accepts 0 to 8
constexpr int32_t USB2_PROBED_UNITS = 8;  // units 0 to 7 are probed
constexpr size_t USB2_BASE_NAME_CHARS = 16;
constexpr size_t USB2_PATH_CHARS = 128;

// The command block written to pipe 0; the reply block read from pipe 1
// lands in the same bytes. Unlisted bytes are sent as zero.
struct USB2_COMMAND_BLOCK {
    uint8_t bytes[USB2_BLOCK_BYTES] = {};
};
static_assert(sizeof(USB2_COMMAND_BLOCK) == 64);
using USB2_REPLY_BLOCK = USB2_COMMAND_BLOCK;

#pragma pack(push, 1)
struct USB2_TIMEOUT_RECORD {
    uint32_t kind = 1;          // always 1
    uint32_t milliseconds = 0;  // the transfer time-out
    uint8_t unused[36] = {};
};
#pragma pack(pop)
static_assert(sizeof(USB2_TIMEOUT_RECORD) == 44);
