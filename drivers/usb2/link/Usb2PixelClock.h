#pragma once
// The pixel clock of the plain USB2 models: command 35 sets it, command 36
// asks for it.
#include "drivers/usb2/link/Usb2Unit.h"

#include <cstdint>

// Sends {35, flag != 0}; 1 when the unit opened, else 0.
int32_t Usb2SetPixelClock(CUsb2Unit& unit, int32_t flag);
// Sends {36} and reads the reply twice: 1 and mode = (byte 0 != 0) when the
// send and the second read succeeded, else 0 with mode untouched.
int32_t Usb2GetPixelClock(CUsb2Unit& unit, int32_t* mode);
