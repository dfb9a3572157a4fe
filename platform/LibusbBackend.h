#pragma once
// The program's USB backend: udev lists the devices, libusb opens and drives
// them. One event thread serves every transfer; each device has one shared
// handle, and interface 0 is claimed at its first bulk transfer. A handle
// that answered "no device" once is never handed out again.
#include "platform/UsbDevice.h"

#include <memory>

struct LIBUSBCALLS;

CUsbBackend& GetLibusbBackend();
// A backend of its own on the given libusb functions (tests play the
// devices with them); devices it opened must not outlive it.
std::unique_ptr<CUsbBackend> MakeLibusbBackend(const LIBUSBCALLS& calls);

// The udev properties that the site's rules set on a camera (ZM_*).
bool IsSiteProperty(const std::string& name);
