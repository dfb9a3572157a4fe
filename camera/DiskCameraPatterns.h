#pragma once
// How discovery recognises a USB3 disk-interface camera (kinds 33-48) among
// the unused USB disks: the disk's identity as one text in the form of the
// Windows disk enumeration value, the words every camera of ours shows, and
// a model pattern per kind.
#include "platform/BlockDeviceList.h"

#include <cstdint>
#include <span>
#include <string>

constexpr int32_t DISKCAMERA_FIRST_KIND = 33;
constexpr int32_t DISKCAMERA_KIND_COUNT = 16;
// Longer values do not fit the enumeration's buffer and are skipped.
constexpr size_t DISKCAMERA_VALUE_LIMIT = 256;

struct DISKCAMERAPATTERN {
    int32_t kind;
    const char* pattern;  // looked for in the value, case-sensitive
    const char16_t* name;  // the list entry's name
};

// Kinds 33 to 48 in rising order.
std::span<const DISKCAMERAPATTERN> DiskCameraPatterns();

// "USBSTOR\Disk&Ven_<vendor>&Prod_<model>&Rev_<revision>\<serial>&0".
std::string DiskEnumValue(const BLOCKDEVICE& disk);
// The value fits, holds "ZORVIK" and "USB3.0", and does not hold "DS".
bool IsDiskCameraValue(const std::string& value);
