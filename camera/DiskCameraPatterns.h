#pragma once
// How discovery recognises a USB3 disk-interface camera (kinds 33-48) among
// the unused USB disks: the string rule and the model patterns of the
// drivers' model table, with the name of each kind's list entry.
#include "drivers/disk/DiskCameraModels.h"
#include "drivers/disk/DiskEnumValue.h"

#include <cstdint>
#include <span>

struct DISKCAMERAPATTERN {
    int32_t kind;
    const char* pattern;   // looked for in the value, case-sensitive
    const char16_t* name;  // the list entry's name
};

// Kinds 33 to 48 in rising order.
std::span<const DISKCAMERAPATTERN> DiskCameraPatterns();
