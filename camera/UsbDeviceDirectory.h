#pragma once
// The USB devices that discovery asks about, as the USB backend lists them.
// A site's udev rules (tools/udev/) tag the USB2 driver cameras with the
// device base name of their model (ZM_DEVICE_BASE), their unit (ZM_UNIT) and
// a friendly name (ZM_FRIENDLY_NAME); the tags are read by the same rule the
// USB2 transport opens units by (drivers/usb2/link/Usb2Units). Tests
// install a directory of their own.
#include "drivers/usb2/link/Usb2Units.h"

#include <cstdint>
#include <string>
#include <vector>

struct USBDEVICEENTRY {
    std::string deviceBase;    // ZM_DEVICE_BASE; "" when untagged
    int32_t unit = -1;         // ZM_UNIT 0-7; -1 when missing or not a unit
    std::string friendlyName;  // ZM_FRIENDLY_NAME
    std::string product;       // the USB product string
    int32_t bus = 0;           // where the backend finds it
    int32_t address = 0;
    std::string path;          // what the USB backend opens
};

class CUsbDeviceDirectory {
public:
    virtual ~CUsbDeviceDirectory() = default;
    // Every USB device present.
    virtual std::vector<USBDEVICEENTRY> ListDevices() const;
    // True when the device can be opened now.
    virtual bool Opens(const USBDEVICEENTRY& device) const;
};

// The process-wide directory (the USB backend unless a test set another).
const CUsbDeviceDirectory& GetUsbDeviceDirectory();
// Tests: null restores the backend's directory. It must outlive its use.
void SetUsbDeviceDirectory(const CUsbDeviceDirectory* directory);
