#pragma once
// The USB backend of the tests: simulated devices on one bus, listed in the
// order added (FX3 bridges first, then other devices). While it lives it is
// the process's backend, and Sleep moves the test clock instead of waiting.
#include "platform/UsbDevice.h"
#include "tests/support/FakeClock.h"
#include "tests/support/SimFx3Device.h"

#include <memory>
#include <mutex>
#include <vector>

namespace zmtest {

// A simulated device other than an FX3 bridge, as the backend lists and
// opens it.
class CSimUsbPeripheral {
public:
    virtual ~CSimUsbPeripheral() = default;
    std::string m_Ports;  // set by the backend when "" ("2-<n>")
    virtual USBDEVICEINFO Info() const = 0;
    virtual bool IsUnplugged() const = 0;
    virtual std::shared_ptr<CUsbDevice> Open() = 0;
    virtual void SetClock(CFakeClock* clock) = 0;
};

class CSimUsbBackend : public CUsbBackend {
public:
    explicit CSimUsbBackend(CFakeClock& clock);
    ~CSimUsbBackend() override;
    CSimUsbBackend(const CSimUsbBackend&) = delete;
    CSimUsbBackend& operator=(const CSimUsbBackend&) = delete;

    // Plugs a device in at the next port ("2-1", "2-2" ...) unless it has one.
    std::shared_ptr<CSimFx3Device> Add(std::shared_ptr<CSimFx3Device> device);
    std::shared_ptr<CSimFx3Device> Add(uint16_t productId, const std::string& model, const std::string& serial = "");
    std::vector<std::shared_ptr<CSimFx3Device>> Devices() const;
    // Plugs another simulated device in.
    template <class Device>
    std::shared_ptr<Device> AddPeripheral(std::shared_ptr<Device> device)
    {
        Plug(device);
        return device;
    }
    std::vector<std::shared_ptr<CSimUsbPeripheral>> Peripherals() const;

    std::vector<USBDEVICEINFO> ListDevices() override;
    std::shared_ptr<CUsbDevice> Open(const std::string& path) override;

private:
    void Plug(std::shared_ptr<CSimUsbPeripheral> device);
    template <class DEVICE>
    std::shared_ptr<DEVICE> Find(const std::vector<std::shared_ptr<DEVICE>>& devices, const std::string& path) const;

    CFakeClock& m_Clock;
    mutable std::mutex m_Lock;
    std::vector<std::shared_ptr<CSimFx3Device>> m_Devices;
    std::vector<std::shared_ptr<CSimUsbPeripheral>> m_Peripherals;
    int32_t m_NextPort = 1;
};

}  // namespace zmtest
