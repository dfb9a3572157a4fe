#pragma once
// Register programmes of the USB2 sensors: a fixed list of steps (register
// writes with their pauses, reads into a variable, branches on a variable,
// capability-table entries) run by one interpreter over a model's own
// register access. A programme's failures are not examined: it always runs
// to its end.
#include "drivers/usb2/link/RegisterCaps.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

enum class USB2OP : uint8_t {
    Write,        // reg := value through the model's write, then pause ms
    WriteRaw,     // reg := value past the table (the reset pulse), then pause ms
    Read,         // variable var := (reg >> shift) & value
    SkipUnless,   // unless variable var == value, skip the next `count` steps
    Pause,        // ms
    CapsClear,    // every entry {0, 0, 0}
    CapsFill,     // every entry {value, 1, 1}
    Caps,         // entry reg {value, 1, 1}
    CapsReadOnly, // entry reg {value, 1, 0}
    CapsWritable, // entry reg writable
};

struct USB2STEP {
    USB2OP op = USB2OP::Pause;
    uint16_t reg = 0;
    uint16_t value = 0;
    uint16_t ms = 0;     // pause after a write
    uint8_t var = 0;     // Read, SkipUnless
    uint8_t shift = 0;   // Read
    uint16_t count = 0;  // SkipUnless
};

constexpr size_t USB2_PROGRAMME_VARS = 3;
constexpr uint8_t USB2_VAR_CHIP = 0;      // chip version
constexpr uint8_t USB2_VAR_REVISION = 1;  // bits 5-10 of register 253
constexpr uint8_t USB2_VAR_RAW = 2;       // register 253 as read

// The model's register access a programme runs over.
struct USB2PROGRAMMEACCESS {
    std::function<int32_t(uint16_t reg, uint32_t value)> write;     // the model's own (checked) write
    std::function<int32_t(uint16_t reg, uint32_t value)> writeRaw;  // the plain write
    std::function<int32_t(uint16_t reg, uint32_t* value)> read;
    REGISTER_CAPS* caps = nullptr;  // REGISTER_CAPS_ENTRIES entries
};

// Runs the steps; vars gets the variables read (0 when unread). Returns 1.
int32_t RunUsb2Programme(std::span<const USB2STEP> steps, const USB2PROGRAMMEACCESS& access,
                         uint32_t vars[USB2_PROGRAMME_VARS]);

// ---- building step lists ----------------------------------------------------------------------
constexpr USB2STEP Usb2Write(uint16_t reg, uint16_t value, uint16_t ms = 0)
{
    return {USB2OP::Write, reg, value, ms};
}
constexpr USB2STEP Usb2WriteRaw(uint16_t reg, uint16_t value, uint16_t ms = 0)
{
    return {USB2OP::WriteRaw, reg, value, ms};
}
constexpr USB2STEP Usb2Read(uint8_t var, uint16_t reg, uint8_t shift = 0, uint16_t mask = 0xFFFF)
{
    return {USB2OP::Read, reg, mask, 0, var, shift};
}
constexpr USB2STEP Usb2SkipUnless(uint8_t var, uint16_t value, uint16_t count)
{
    return {USB2OP::SkipUnless, 0, value, 0, var, 0, count};
}
constexpr USB2STEP Usb2Pause(uint16_t ms) { return {USB2OP::Pause, 0, 0, ms}; }
constexpr USB2STEP Usb2Caps(uint16_t reg, uint16_t value) { return {USB2OP::Caps, reg, value}; }
constexpr USB2STEP Usb2CapsReadOnly(uint16_t reg, uint16_t value) { return {USB2OP::CapsReadOnly, reg, value}; }
constexpr USB2STEP Usb2CapsWritable(uint16_t reg) { return {USB2OP::CapsWritable, reg}; }
constexpr USB2STEP Usb2CapsClear() { return {USB2OP::CapsClear}; }
constexpr USB2STEP Usb2CapsFill(uint16_t value) { return {USB2OP::CapsFill, 0, value}; }

// The steps of several lists one after the other.
template <size_t... N>
constexpr auto Usb2Steps(const std::array<USB2STEP, N>&... lists)
{
    std::array<USB2STEP, (N + ... + 0)> steps{};
    size_t at = 0;
    ((std::copy(lists.begin(), lists.end(), steps.begin() + at), at += N), ...);
    return steps;
}
