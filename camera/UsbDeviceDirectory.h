#pragma once
// The USB devices that discovery asks about, as udev shows them. A site's
// udev rules (tools/udev/) tag the USB2 driver cameras with the device base
// name of their model (ZM_DEVICE_BASE), their unit (ZM_UNIT) and a friendly
// name (ZM_FRIENDLY_NAME). Tests install a directory of their own.
#include <cstdint>
#include <string>
#include <vector>

struct USBDEVICEENTRY {
    std::string deviceBase;    // ZM_DEVICE_BASE; "" when untagged
    int32_t unit = -1;         // ZM_UNIT 0-7; -1 when missing or not a unit
    std::string friendlyName;  // ZM_FRIENDLY_NAME
    std::string product;       // the USB product string
    int32_t bus = 0;           // where libusb finds it
    int32_t address = 0;
};

class CUsbDeviceDirectory {
public:
    virtual ~CUsbDeviceDirectory() = default;
    // Every USB device present.
    virtual std::vector<USBDEVICEENTRY> ListDevices() const;
    // True when the device can be opened now (libusb).
    virtual bool Opens(const USBDEVICEENTRY& device) const;
};

// ZM_UNIT as a unit: "0" to "7", else -1.
int32_t ParseUnitProperty(const std::string& text);

// The process-wide directory (udev and libusb unless a test set another).
const CUsbDeviceDirectory& GetUsbDeviceDirectory();
// Tests: null restores the udev directory. It must outlive its use.
void SetUsbDeviceDirectory(const CUsbDeviceDirectory* directory);
