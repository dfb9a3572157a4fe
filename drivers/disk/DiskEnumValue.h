#pragma once
// The rule by which a USB disk is taken for a disk-interface camera: the
// disk's identity as one text in the form of the Windows disk enumeration
// value, which must hold the maker's words and a model's pattern. Counting
// units and discovery both use it.
#include "platform/BlockDeviceList.h"

#include <cstddef>
#include <string>

// Longer values do not fit the enumeration's buffer and are skipped.
constexpr size_t DISKCAMERA_VALUE_LIMIT = 256;

// "USBSTOR\Disk&Ven_<vendor>&Prod_<model>&Rev_<revision>\<serial>&0".
std::string DiskEnumValue(const BLOCKDEVICE& disk);
// The value fits, holds "ZORVIK" and "USB3.0", and does not hold "DS".
bool IsDiskCameraValue(const std::string& value);
// The above, and the value holds pattern.
bool IsDiskCameraValue(const std::string& value, const char* pattern);
