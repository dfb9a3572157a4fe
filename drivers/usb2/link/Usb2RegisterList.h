#pragma once
// Register lists that a programme holds only in part. The code keeps each
// list's shape: how many writes it has, the rows it is given and where they
// stand, its read-modify-writes and its pauses. The list itself comes whole
// from the model's camera data file ("<model>-<list>.txt"), in sending
// order, one row a step:
//   <address> <value>       a write
//   set<address> <bits>     a read-modify-write that sets bits
// A file that is missing or does not fit the shape is refused (one debug
// line) and the list is not sent: a wrong value can misprogram a sensor.
#include "drivers/usb2/link/Usb2Programme.h"
#include "platform/CameraDataFile.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

struct USB2LISTROW {
    uint16_t address = 0;
    uint16_t value = 0;
    bool setBits = false;  // read, OR value in, write back
    friend bool operator==(const USB2LISTROW&, const USB2LISTROW&) = default;
};

constexpr USB2LISTROW Usb2Row(uint16_t address, uint16_t value) { return {address, value, false}; }
constexpr USB2LISTROW Usb2SetBits(uint16_t address, uint16_t bits) { return {address, bits, true}; }

struct USB2LISTSHAPE {
    const char* list = "";                     // the file's "<list>" part
    uint16_t addressMax = 0xFFFF;
    uint16_t valueMax = 0xFFFF;
    size_t minWrites = 1, maxWrites = 4096;  // rows that are writes
    std::span<const USB2LISTROW> head = {};       // the list begins with these rows
    std::span<const USB2LISTROW> inOrder = {};    // then holds these, in this order
    std::span<const USB2LISTROW> anywhere = {};   // and these, somewhere
    std::span<const USB2LISTROW> tail = {};       // and ends with these
    std::span<const USB2LISTROW> setBits = {};    // its read-modify-writes: each once, no others
    uint16_t pauseMs = 0;                    // after each write
    int32_t slowAddress = -1;                // writes of this address pause slowPauseMs
    uint16_t slowPauseMs = 0;
};

// The rows of a parsed file as list rows; Syntax for a name that is neither
// an address nor set<address>, or a value or address too wide.
CameraDataError Usb2ListRows(const std::vector<CAMERADATAROW>& rows, const USB2LISTSHAPE& shape,
                             std::vector<USB2LISTROW>& list);
// None when the rows fit the shape, else Shape.
CameraDataError CheckUsb2List(std::span<const USB2LISTROW> list, const USB2LISTSHAPE& shape);

// The model's list from its file; false (one debug line, list empty) when
// the file is missing or refused.
bool LoadUsb2List(std::string_view model, const USB2LISTSHAPE& shape, std::vector<USB2LISTROW>& list);

// Sends the rows through the model's access with the shape's pauses. Write
// and read failures are not examined.
void RunUsb2List(std::span<const USB2LISTROW> list, const USB2LISTSHAPE& shape, const USB2PROGRAMMEACCESS& access);

// Loads the model's list and sends it; false (nothing sent) when its file is
// missing or refused.
bool SendUsb2List(std::string_view model, const USB2LISTSHAPE& shape, const USB2PROGRAMMEACCESS& access);
