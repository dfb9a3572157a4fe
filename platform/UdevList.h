#pragma once
// Small helpers over libudev's enumeration for the device finders.
#include <cstdint>
#include <functional>
#include <string>

struct udev_device;

// Calls visit for every device of the subsystem; the device is valid only
// during the call. Nothing is visited when udev cannot be reached.
void ForEachUdevDevice(const char* subsystem, const std::function<void(udev_device*)>& visit);

// A sysfs attribute read as a hexadecimal number (USB ids); -1 when the
// attribute is missing or not a whole hexadecimal number of 1 to 4 digits.
int32_t UdevHexAttribute(udev_device* device, const char* name);

// A property or attribute as text; "" when missing.
std::string UdevProperty(udev_device* device, const char* name);
