/*
 * Joins a disk's identity fields into one text and judges it by case-sensitive search, so a match,
 * or the excluded "DS", may come from any field, the serial included.
 */
#include "drivers/disk/DiskEnumValue.h"

std::string DiskEnumValue(const BLOCKDEVICE& disk)
{
    return "USBSTOR\\Disk&Ven_" + disk.vendor + "&Prod_" + disk.model + "&Rev_" + disk.revision + "\\" +
           disk.serial + "&0";
}

bool IsDiskCameraValue(const std::string& value)
{
    // The longest value accepted has 255 characters.
    return value.size() < DISKCAMERA_VALUE_LIMIT && value.find("ZORVIK") != std::string::npos &&
           value.find("USB3.0") != std::string::npos && value.find("DS") == std::string::npos;
}

bool IsDiskCameraValue(const std::string& value, const char* pattern)
{
    return IsDiskCameraValue(value) && value.find(pattern) != std::string::npos;
}
