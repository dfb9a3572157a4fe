#pragma once
// The USB backend of the tests: simulated devices on one bus, listed in the
// order added. While it lives it is the process's backend, and Sleep moves
// the test clock instead of waiting.
#include "platform/UsbDevice.h"
#include "tests/support/FakeClock.h"
#include "tests/support/SimFx3Device.h"

#include <memory>
#include <mutex>
#include <vector>

namespace zmtest {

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

    std::vector<USBDEVICEINFO> ListDevices() override;
    std::shared_ptr<CUsbDevice> Open(const std::string& path) override;

private:
    CFakeClock& m_Clock;
    mutable std::mutex m_Lock;
    std::vector<std::shared_ptr<CSimFx3Device>> m_Devices;
    int32_t m_NextPort = 1;
};

}  // namespace zmtest
