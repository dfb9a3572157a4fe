#pragma once
// Which USB device a USB2 camera unit is. A site's udev rules (tools/udev/)
// tag each camera with the device base name of its model (ZM_DEVICE_BASE),
// its unit (ZM_UNIT) and a friendly name (ZM_FRIENDLY_NAME); untagged
// devices are never a unit. The device path "\\.\<base>-<n>" names the
// device whose base and unit are those. Discovery, the device probe and the
// open all go through this rule. Pipes 0, 1 and 2 are the first bulk OUT
// endpoint and the first and second bulk IN endpoints of interface 0, unless
// ZM_PIPES names them ("01,81,82": three endpoint addresses in hex).
#include "platform/UsbDevice.h"

#include <cstdint>
#include <string>
#include <vector>

struct USB2UNIT {
    std::string deviceBase;
    int32_t unit = -1;
    std::string friendlyName;
    USBDEVICEINFO device;
};

// A site property of the device; "" when it has none.
std::string Usb2Property(const USBDEVICEINFO& device, const char* name);
// ZM_UNIT as a unit: "0" to "7", else -1.
int32_t ParseUnitProperty(const std::string& text);

// "\\.\<base>-<n>" into base and unit; false when it is not such a path.
bool Usb2ParseDevicePath(const char* path, std::string& base, int32_t& unit);
std::string Usb2DevicePath(const std::string& base, int32_t unit);

// The tagged units of the process's USB backend, in its order.
std::vector<USB2UNIT> Usb2ListUnits();
// The first unit tagged with base and unit; false when none.
bool Usb2FindUnit(const std::string& base, int32_t unit, USB2UNIT& found);

// The endpoint addresses of pipes 0-2 from ZM_PIPES or else the bulk
// endpoints in descriptor order; false when they cannot all be named.
bool Usb2ResolvePipes(const std::map<std::string, std::string>& properties, const std::vector<uint8_t>& bulkEndpoints,
                      uint8_t pipes[3]);
