#pragma once
// One USB2 camera unit as the process holds it: the device's shared handle
// on the USB seam, its three pipes, its transfer time-out and the lock that
// keeps a command and its reply reads together. Every handle of the unit
// (Usb2OpenDevice) and every camera object that has the unit selected holds
// a counted reference; the device is released once none remains.
#include "drivers/usb2/link/Usb2Protocol.h"
#include "platform/UsbDevice.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class CUsb2Link {
public:
    CUsb2Link(std::shared_ptr<CUsbDevice> device, const uint8_t pipes[3]);
    CUsb2Link(const CUsb2Link&) = delete;
    CUsb2Link& operator=(const CUsb2Link&) = delete;

    // The link of the device path "\\.\<base>-<n>": the one already held
    // while it is usable, else the tagged device opened anew; null when the
    // path names no present unit or the unit cannot be used.
    static std::shared_ptr<CUsb2Link> Acquire(const char* path);

    // One bulk transfer of size bytes on the pipe, its direction the pipe's,
    // ended within the unit's time-out. USB2_PRIM_OK when the transfer ended
    // (whole or short; moved says how much), else USB2_PRIM_FAILED.
    // Inline: every register write of a camera goes through it.
    int32_t Transfer(uint32_t pipe, uint8_t* data, uint32_t size, uint32_t* moved)
    {
        *moved = 0;
        if (pipe >= USB2_PIPE_COUNT || IsGone())
            return USB2_PRIM_FAILED;
        const USBRESULT result = m_Device->Bulk(m_Pipes[pipe], data, size, Timeout());
        *moved = result.bytes;
        if (result.status == USB_NO_DEVICE)
            m_Gone.store(true);
        return result.status == USB_COMPLETED || result.status == USB_SHORT ? USB2_PRIM_OK : USB2_PRIM_FAILED;
    }

    // Cancels every pending transfer of the pipe; each ends as failed.
    void Abort(uint32_t pipe);
    // Reads and drops what the pipe still holds of a transfer that did not
    // end where it should: up to size bytes a read, until a read ends short
    // (the transfer's end) or nothing comes within USB2_DRAIN_WAIT_MS, at
    // most USB2_DRAIN_READS reads.
    void Drain(uint32_t pipe, uint8_t* scratch, uint32_t size);

    void SetTimeout(uint32_t milliseconds) { m_TimeoutMs.store(milliseconds); }
    uint32_t Timeout() const { return m_TimeoutMs.load(); }
    // Held from a command's write to its last reply read.
    std::mutex& CommandLock() { return m_CommandLock; }
    // True once a transfer (this link's or another user's of the device)
    // found the device gone.
    bool IsGone() const { return m_Gone.load() || m_Device->IsGone(); }

private:
    static std::shared_ptr<CUsb2Link> Held(const char* path);

    std::shared_ptr<CUsbDevice> m_Device;
    uint8_t m_Pipes[USB2_PIPE_COUNT];
    std::atomic<uint32_t> m_TimeoutMs{USB2_DEFAULT_TIMEOUT_MS};
    std::atomic<bool> m_Gone{false};
    std::mutex m_CommandLock;
};
