/*
 * Puts one object in the place of the program's sources of disks, tagged USB devices, video
 * devices and FX3 device objects while it lives. Tests fill the public lists, and the overrides
 * answer from what the lists hold at the time of the call. FX3 cameras take one more step: their
 * entries become simulated bridges on the fake bus when a device object or a bridge is next asked
 * for.
 */
#include "tests/support/FakeDiscovery.h"

#include "tests/support/SimCameras.h"

#include <string>

namespace zmtest {

CFakeDiscovery::CFakeDiscovery()
    : m_Start(m_Clock.Now()), m_Usb(m_Clock), m_Table("zmtest-fx3-")
{
    // Creates m_RoicPorts with no boards, so that later calls change that list in place.
    SetRoicBoards(0);
    SetSdkObjectMaker(this);
    SetBlockDeviceLister(this);
    SetUsbDeviceDirectory(this);
}

CFakeDiscovery::~CFakeDiscovery()
{
    SetUsbDeviceDirectory(nullptr);
    SetBlockDeviceLister(nullptr);
    SetSdkObjectMaker(nullptr);
}

void CFakeDiscovery::SetRoicBoards(int32_t count)
{
    std::vector<std::string> ports;
    for (int32_t i = 0; i < count; ++i)
        ports.push_back("/dev/fake-roic-" + std::to_string(i));
    SetRoicPorts(std::move(ports));
}

void CFakeDiscovery::SetRoicPorts(std::vector<std::string> ports)
{
    // Changed in place: the program may be searching on another thread.
    if (m_RoicPorts)
        m_RoicPorts->SetPorts(std::move(ports));
    else
        m_RoicPorts = std::make_unique<CRoicPorts>(std::move(ports));
}

void CFakeDiscovery::AddUsb2Unit(const std::string& deviceBase, int32_t unit, bool opens)
{
    USBDEVICEENTRY device;
    device.deviceBase = deviceBase;
    device.unit = unit;
    device.product = "Zorvik USB2 camera";
    device.bus = 1;
    device.address = m_NextAddress++;
    if (!opens)
        m_Unopenable.insert({device.bus, device.address});
    m_UsbDevices.push_back(device);
}

void CFakeDiscovery::AddDiskCamera(const std::string& model, const std::string& serial)
{
    // The letter follows the number of disks already there: the first becomes sdb, the second sdc.
    const std::string name = "sd" + std::string(1, char('b' + m_Disks.size()));
    m_Disks.push_back({name, "/dev/" + name, "ZORVIK", "USB3.0_" + model, "1.00", serial});
}

bool CFakeDiscovery::Opens(const USBDEVICEENTRY& device) const
{
    return !m_Unopenable.count({device.bus, device.address});
}

std::unique_ptr<CCapture> CFakeDiscovery::MakeCapture()
{
    auto device = std::make_unique<CSimVideoDevice>();
    device->m_Names = m_VideoNames;
    return device;
}

void CFakeDiscovery::PlugFx3Cameras()
{
    // Starts after the cameras already plugged in, so repeated calls add just the new entries and
    // index i means the same camera in both lists. Append to m_Fx3Cameras; removing or reordering
    // entries breaks that match.
    for (size_t i = m_Fx3Devices.size(); i < m_Fx3Cameras.size(); ++i) {
        const FAKEFX3CAMERA& camera = m_Fx3Cameras[i];
        auto device = std::make_shared<CSimFx3Device>(camera.productId, camera.model, camera.serial);
        device->m_Silent = camera.silent;
        m_Fx3Devices.push_back(m_Usb.Add(device));
    }
}

std::shared_ptr<CSimFx3Device> CFakeDiscovery::Fx3Device(size_t i)
{
    PlugFx3Cameras();
    // Throws std::out_of_range for an index past the last camera.
    return m_Fx3Devices.at(i);
}

int32_t CFakeDiscovery::Fx3Resets() const
{
    int32_t resets = 0;
    for (const auto& device : m_Fx3Devices)
        resets += device->Resets();
    return resets;
}

std::unique_ptr<CZorCy3Cam> CFakeDiscovery::MakeFx3Device()
{
    PlugFx3Cameras();
    return std::make_unique<CZorCy3Cam>();
}

}  // namespace zmtest
