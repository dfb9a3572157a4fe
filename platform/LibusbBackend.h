#pragma once
// The program's USB backend: udev lists the devices, libusb opens and drives
// them. One event thread serves every transfer; each device has one shared
// handle, and interface 0 is claimed at its first bulk transfer.
#include "platform/UsbDevice.h"

CUsbBackend& GetLibusbBackend();

// The udev properties that the site's rules set on a camera (ZM_*).
bool IsSiteProperty(const std::string& name);
