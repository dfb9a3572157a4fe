/*
 * Lists the USB devices present with their udev tags and tests whether one can be opened now. The
 * tags decide the route of that test: a device with a base name goes through the USB2 transport,
 * an untagged one straight to the backend by its path. Callers get the directory in force through
 * one atomic pointer, where null means the backend's own.
 */
#include "camera/UsbDeviceDirectory.h"

#include "drivers/usb2/link/Usb2Transport.h"

#include <atomic>

namespace {

std::atomic<const CUsbDeviceDirectory*> g_Directory{nullptr};

}  // namespace

std::vector<USBDEVICEENTRY> CUsbDeviceDirectory::ListDevices() const
{
    std::vector<USBDEVICEENTRY> devices;
    for (const USBDEVICEINFO& device : GetUsbBackend().ListDevices()) {
        USBDEVICEENTRY entry;
        entry.deviceBase = Usb2Property(device, "ZM_DEVICE_BASE");
        entry.unit = ParseUnitProperty(Usb2Property(device, "ZM_UNIT"));
        entry.friendlyName = Usb2Property(device, "ZM_FRIENDLY_NAME");
        entry.product = device.product;
        entry.bus = device.bus;
        entry.path = device.path;
        devices.push_back(std::move(entry));
    }
    return devices;
}

bool CUsbDeviceDirectory::Opens(const USBDEVICEENTRY& device) const
{
    // A camera opens only as the unit its tags name.
    if (!device.deviceBase.empty()) {
        // Without a valid unit there is no device path to try, and the camera does not fall back
        // to its backend path.
        if (device.unit < 0)
            return false;
        HUSB2 handle = nullptr;
        const std::string path = Usb2DevicePath(device.deviceBase, device.unit);
        const bool opened = Usb2OpenDevice(&handle, path.c_str()) != 0;
        // Only the outcome is wanted, so the probe does not keep the camera open.
        Usb2CloseDevice(&handle);
        return opened;
    }
    return GetUsbBackend().Open(device.path) != nullptr;
}

const CUsbDeviceDirectory& GetUsbDeviceDirectory()
{
    static const CUsbDeviceDirectory backendDirectory;
    const CUsbDeviceDirectory* directory = g_Directory.load();
    return directory ? *directory : backendDirectory;
}

void SetUsbDeviceDirectory(const CUsbDeviceDirectory* directory)
{
    g_Directory.store(directory);
}
