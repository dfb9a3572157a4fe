#pragma once
// The capability tables the design gives only in part (the timing-generator
// models' tables, which send nothing at opening, and the YP34's): the table
// is cleared and its entries come from the model's camera data file
// "<model>-<list>.txt", one row an entry:
//   <register> <power-on value>     write-only (readable 0, writable 1)
//   rw<register> <power-on value>   readable and writable
// each register (0-255) at most once. Without a good file the table stays
// cleared, so every checked access is refused.
#include "drivers/usb2/link/RegisterCaps.h"

#include <string_view>

// False (one debug line, table cleared) when the file is missing or refused.
bool LoadUsb2CapsTable(std::string_view model, std::string_view list, REGISTER_CAPS* caps);
