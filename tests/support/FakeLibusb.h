#pragma once
// libusb as the USB backend sees it, played by the test: devices at bus
// and port paths that can be unplugged and plugged in again, handles that
// die with an unplug (a handle opened before stays dead after the replug,
// as the kernel's does), bulk transfers completed by the backend's event
// thread (whole at once, or held until cancelled or the device goes), and
// refused submissions. While it lives, its Calls() reach it.
#include "platform/LibusbCalls.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zmtest {

class CFakeLibusb {
public:
    CFakeLibusb();
    ~CFakeLibusb();
    CFakeLibusb(const CFakeLibusb&) = delete;
    CFakeLibusb& operator=(const CFakeLibusb&) = delete;

    const LIBUSBCALLS& Calls() const;

    // A device at bus 1, port `port` ("1-<port>"); its bulk endpoints are
    // 0x01, 0x81 and 0x82.
    std::string AddDevice(uint8_t port);
    void Unplug(const std::string& path);
    void Replug(const std::string& path);
    // The next submission answers this libusb error.
    void RefuseNextSubmission(int error);
    // Held transfers end only when cancelled or when their device goes.
    void HoldTransfers(bool hold);

    int32_t Opens() const;          // handles opened in all
    int32_t OpenHandles() const;    // handles not yet closed
    int32_t LiveTransfers() const;  // transfers allocated and not yet freed

private:
    struct DEVICE;
    struct HANDLE;
    struct ENDING {
        libusb_transfer* transfer;
        libusb_transfer_status status;
        int length;
    };
    static CFakeLibusb& Current();
    friend struct FakeLibusbCalls;

    // Under m_Lock.
    DEVICE* Find(const std::string& path);
    bool Alive(const HANDLE& handle) const;
    void End(libusb_transfer* transfer, libusb_transfer_status status, int length);

    mutable std::mutex m_Lock;
    std::condition_variable m_Endings;
    std::vector<std::unique_ptr<DEVICE>> m_Devices;
    std::vector<std::unique_ptr<HANDLE>> m_Handles;
    std::vector<libusb_transfer*> m_Held;
    std::deque<ENDING> m_Ending;
    int m_Refusal = 0;
    bool m_Hold = false;
    int32_t m_Opens = 0;
    int32_t m_LiveTransfers = 0;
};

}  // namespace zmtest
