#include "camera/UsbDeviceDirectory.h"

#include "platform/UdevList.h"

#include <atomic>
#include <cstdlib>
#include <libudev.h>
#include <libusb.h>

namespace {

std::atomic<const CUsbDeviceDirectory*> g_Directory{nullptr};

int32_t NumberProperty(udev_device* device, const char* name)
{
    const std::string text = UdevProperty(device, name);
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return text.empty() || *end || value < 0 || value > 255 ? 0 : int32_t(value);
}

}  // namespace

int32_t ParseUnitProperty(const std::string& text)
{
    return text.size() == 1 && text[0] >= '0' && text[0] <= '7' ? text[0] - '0' : -1;
}

std::vector<USBDEVICEENTRY> CUsbDeviceDirectory::ListDevices() const
{
    std::vector<USBDEVICEENTRY> devices;
    ForEachUdevDevice("usb", [&](udev_device* device) {
        const char* type = udev_device_get_devtype(device);
        if (!type || std::string(type) != "usb_device")
            return;
        USBDEVICEENTRY entry;
        entry.deviceBase = UdevProperty(device, "ZM_DEVICE_BASE");
        entry.unit = ParseUnitProperty(UdevProperty(device, "ZM_UNIT"));
        entry.friendlyName = UdevProperty(device, "ZM_FRIENDLY_NAME");
        entry.product = UdevProperty(device, "product");
        entry.bus = NumberProperty(device, "busnum");
        entry.address = NumberProperty(device, "devnum");
        devices.push_back(std::move(entry));
    });
    return devices;
}

bool CUsbDeviceDirectory::Opens(const USBDEVICEENTRY& device) const
{
    libusb_context* context = nullptr;
    if (libusb_init(&context) != 0)
        return false;
    bool opened = false;
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(context, &list);
    for (ssize_t i = 0; i < count && !opened; ++i) {
        if (libusb_get_bus_number(list[i]) != device.bus || libusb_get_device_address(list[i]) != device.address)
            continue;
        libusb_device_handle* handle = nullptr;
        if (libusb_open(list[i], &handle) == 0) {
            libusb_close(handle);
            opened = true;
        }
    }
    if (count >= 0)
        libusb_free_device_list(list, 1);
    libusb_exit(context);
    return opened;
}

const CUsbDeviceDirectory& GetUsbDeviceDirectory()
{
    static const CUsbDeviceDirectory udevDirectory;
    const CUsbDeviceDirectory* directory = g_Directory.load();
    return directory ? *directory : udevDirectory;
}

void SetUsbDeviceDirectory(const CUsbDeviceDirectory* directory)
{
    g_Directory.store(directory);
}
