/*
 * Stands in for the process's USB backend with two lists of simulated devices, FX3 bridges and
 * other peripherals. Construction installs the backend and a sleep function that moves the test
 * clock; destruction takes both out again. Adding a device gives it a port and the clock,
 * ListDevices reports the port as the path, and Open looks that path up. m_Lock guards the lists
 * and the port counter, and is let go before a device is opened or asked for its listing.
 */
#include "tests/support/SimUsbBackend.h"

#include "platform/Sleep.h"

#include <atomic>

namespace zmtest {

namespace {

// AdvanceSleep is handed only the milliseconds, so the clock reaches it through this global; while
// it is null a sleep does nothing.
std::atomic<CFakeClock*> g_SleepClock{nullptr};

void AdvanceSleep(uint32_t ms)
{
    if (CFakeClock* clock = g_SleepClock.load())
        clock->Advance(ms);
}

}  // namespace

CSimUsbBackend::CSimUsbBackend(CFakeClock& clock) : m_Clock(clock)
{
    g_SleepClock.store(&clock);
    SetSleepFunction(AdvanceSleep);
    SetUsbBackend(this);
}

CSimUsbBackend::~CSimUsbBackend()
{
    // The hooks come out before the clock pointer is cleared, the reverse of the constructor's
    // order for the pointer and the sleep function.
    SetUsbBackend(nullptr);
    SetSleepFunction(nullptr);
    g_SleepClock.store(nullptr);
}

std::shared_ptr<CSimFx3Device> CSimUsbBackend::Add(std::shared_ptr<CSimFx3Device> device)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    // Only a device without a port uses up a number: after "2-1", a device that brings its own
    // port leaves the counter alone, and the next one without gets "2-2".
    if (device->m_Ports.empty())
        device->m_Ports = "2-" + std::to_string(m_NextPort++);
    device->SetClock(&m_Clock);
    m_Devices.push_back(device);
    return device;
}

std::shared_ptr<CSimFx3Device> CSimUsbBackend::Add(uint16_t productId, const std::string& model,
                                                   const std::string& serial)
{
    return Add(std::make_shared<CSimFx3Device>(productId, model, serial));
}

std::vector<std::shared_ptr<CSimFx3Device>> CSimUsbBackend::Devices() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Devices;
}

void CSimUsbBackend::Plug(std::shared_ptr<CSimUsbPeripheral> device)
{
    std::lock_guard<std::mutex> guard(m_Lock);
    if (device->m_Ports.empty())
        device->m_Ports = "2-" + std::to_string(m_NextPort++);
    device->SetClock(&m_Clock);
    m_Peripherals.push_back(std::move(device));
}

std::vector<std::shared_ptr<CSimUsbPeripheral>> CSimUsbBackend::Peripherals() const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    return m_Peripherals;
}

std::vector<USBDEVICEINFO> CSimUsbBackend::ListDevices()
{
    std::vector<USBDEVICEINFO> list;
    for (const auto& device : Devices()) {
        if (device->IsUnplugged())
            continue;
        USBDEVICEINFO info;
        info.vendorId = device->m_VendorId;
        info.productId = device->m_ProductId;
        info.bus = 2;
        info.ports = device->m_Ports;
        info.serial = device->m_Serial;
        if (device->m_Tagged)
            info.properties.emplace("ZM_FX3", "1");
        info.path = device->m_Ports;
        list.push_back(std::move(info));
    }
    for (const auto& device : Peripherals()) {
        if (device->IsUnplugged())
            continue;
        USBDEVICEINFO info = device->Info();
        info.bus = 2;
        info.ports = device->m_Ports;
        info.path = device->m_Ports;
        list.push_back(std::move(info));
    }
    return list;
}

std::shared_ptr<CUsbDevice> CSimUsbBackend::Open(const std::string& path)
{
    // Bridges are searched first. Find returns a shared pointer, so the device outlives the lock
    // that Find has already released.
    if (const auto device = Find(m_Devices, path))
        return device->Open();
    if (const auto device = Find(m_Peripherals, path))
        return device->Open();
    return nullptr;
}

// The device plugged in at `path`, looked for without copying the list: a
// camera opens its device for every request it makes.
template <class DEVICE>
std::shared_ptr<DEVICE> CSimUsbBackend::Find(const std::vector<std::shared_ptr<DEVICE>>& devices,
                                             const std::string& path) const
{
    std::lock_guard<std::mutex> guard(m_Lock);
    for (const auto& device : devices) {
        if (device->m_Ports == path && !device->IsUnplugged())
            return device;
    }
    return nullptr;
}

}  // namespace zmtest
