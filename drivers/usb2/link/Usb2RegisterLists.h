#pragma once
// The shapes of the sensor lists the USB2 models hold only in part (see
// Usb2RegisterList.h): what the code knows of each list, the rest of which
// comes from the model's camera data file.
#include "drivers/usb2/link/Usb2RegisterList.h"

#include <cstdint>
#include <span>

enum class USB2LIST : int32_t {
    E,                 // QP32: 43 writes (16-bit address and value), two read-modify-writes
    MirInitRegister,   // RK64: the start-up list of MIR_Initialize
    H0, H1, H2, H3, H4, H5, H6,  // NH82: the readout-mode lists (16-bit address, 8-bit value)
    J40, J41,          // YP34: the list of sensor revision 0x40 and of 0x41
    I,                 // PK65: the page-1 variables and two control registers
};

const USB2LISTSHAPE& Usb2ListShape(USB2LIST list);

// The NH82 readout mode's list (mode 0 to 6).
USB2LIST Usb2ModeList(int32_t mode);
// The block that the NH82 lists of modes 0 and 6 end with, sent after the
// file's rows; empty for the other modes.
std::span<const USB2LISTROW> Usb2ModeEndBlock(int32_t mode);
