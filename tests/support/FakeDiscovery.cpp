#include "tests/support/FakeDiscovery.h"

#include "platform/Sleep.h"
#include "tests/support/SimCameras.h"

#include <algorithm>
#include <cstring>

namespace zmtest {

namespace {

CFakeClock* g_SleepClock = nullptr;

void AdvanceClock(uint32_t ms)
{
    if (g_SleepClock)
        g_SleepClock->Advance(ms);
}

// The FX3 device object over the fake's table.
class CFakeFx3 : public CZorCy3Cam {
public:
    explicit CFakeFx3(CFakeDiscovery& fake) : m_Fake(fake) {}

    int32_t EnumerateDevices() override { return int32_t(m_Fake.m_Fx3Cameras.size()); }
    int32_t SelectDevice(int32_t n) override
    {
        m_Selected = n;
        return n >= 0 && size_t(n) < m_Fake.m_Fx3Cameras.size() ? 1 : 0;
    }
    int32_t AllocateTransferBuffer() override
    {
        ++m_Fake.m_Fx3Allocations;
        return 1;
    }
    int32_t ReadDeviceInfo(uint8_t* block) override
    {
        if (m_Selected < 0 || size_t(m_Selected) >= m_Fake.m_Fx3Cameras.size())
            return 0;
        const FAKEFX3CAMERA& camera = m_Fake.m_Fx3Cameras[size_t(m_Selected)];
        if (camera.silent)
            return 0;
        std::memset(block, 0, FX3_DEVICE_INFO_SIZE);
        block[2] = uint8_t(camera.productId);
        block[3] = uint8_t(camera.productId >> 8);
        std::memcpy(block + 8, camera.model.data(), std::min<size_t>(camera.model.size(), 16));
        return 1;
    }

private:
    CFakeDiscovery& m_Fake;
    int32_t m_Selected = -1;
};

}  // namespace

CFakeDiscovery::CFakeDiscovery() : m_Start(m_Clock.Now())
{
    SetRoicBoards(0);
    SetSdkObjectMaker(this);
    SetBlockDeviceLister(this);
    SetUsbDeviceDirectory(this);
    g_SleepClock = &m_Clock;
    SetSleepFunction(AdvanceClock);
}

CFakeDiscovery::~CFakeDiscovery()
{
    SetSleepFunction(nullptr);
    g_SleepClock = nullptr;
    SetUsbDeviceDirectory(nullptr);
    SetBlockDeviceLister(nullptr);
    SetSdkObjectMaker(nullptr);
}

void CFakeDiscovery::SetRoicBoards(int32_t count)
{
    std::vector<std::string> ports;
    for (int32_t i = 0; i < count; ++i)
        ports.push_back("/dev/fake-roic-" + std::to_string(i));
    m_RoicPorts.reset();
    m_RoicPorts = std::make_unique<CRoicPorts>(ports);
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

std::unique_ptr<CZorCy3Cam> CFakeDiscovery::MakeFx3Device()
{
    return std::make_unique<CFakeFx3>(*this);
}

}  // namespace zmtest
