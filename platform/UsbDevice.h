#pragma once
// The USB seam of the camera transports. A process-wide backend lists the USB
// devices (ids, bus and port path, serial, the site's ZM_* udev properties)
// and opens one by its path. An open device offers control transfers, bulk
// transfers that are submitted, waited for with a time-out and cancelled,
// halt clearing, port reset and the link speed. The program's backend is
// libusb; tests install a simulated one. Time-outs run on the millisecond
// clock of GetTickCount, which tests replace.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// How a transfer ended. The byte count is reported with every status.
enum USBSTATUS : int32_t {
    USB_COMPLETED = 0,  // all bytes asked for moved
    USB_SHORT = 1,      // fewer bytes than asked for (a short packet ended it)
    USB_TIMED_OUT = 2,  // the wait ran out; the transfer was cancelled
    USB_CANCELLED = 3,
    USB_STALL = 4,      // the endpoint (or the control request) stalled
    USB_NO_DEVICE = 5,  // the device is gone
    USB_REFUSED = 6,    // the submission was refused, or any other error
};

struct USBRESULT {
    int32_t status = USB_REFUSED;
    uint32_t bytes = 0;
    bool Ok() const { return status == USB_COMPLETED; }
};

// Link speeds, slowest first.
enum USBSPEED : int32_t {
    USB_SPEED_UNKNOWN = 0,
    USB_SPEED_LOW = 1,
    USB_SPEED_FULL = 2,
    USB_SPEED_HIGH = 3,
    USB_SPEED_SUPER = 4,
    USB_SPEED_SUPER_PLUS = 5,
};

// The largest piece in which a bulk transfer reaches the kernel: usbfs
// limits one request to 16 MB, so longer transfers go as several.
constexpr size_t USB_MAX_URB_BYTES = size_t(4) << 20;
// How long a cancelled transfer is given to end after a time-out.
constexpr uint32_t USB_CANCEL_WAIT_MS = 50;
constexpr uint32_t USB_CANCEL_GRACE_MS = 2000;

struct USBDEVICEINFO {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    int32_t bus = 0;
    std::string ports;   // bus and port chain as sysfs names it, e.g. "2-1.4"
    std::string serial;  // the serial number string; "" when none
    std::string product;  // the product string; "" when none
    std::map<std::string, std::string> properties;  // the ZM_* udev properties
    std::string path;    // what CUsbBackend::Open takes
};

// One request to the kernel (at most USB_MAX_URB_BYTES) of a backend. Its
// destructor returns only once the transfer has ended (cancelling it when
// needed), so the caller's buffer and the request stay valid until then.
class CUsbUrb {
public:
    virtual ~CUsbUrb() = default;
    // Waits up to ms for the end; true when the transfer has ended.
    virtual bool Wait(uint32_t ms) = 0;
    // Asks for the end of a pending transfer; it ends as USB_CANCELLED.
    virtual void Cancel() = 0;
    // Valid once Wait answered true: the status (USB_COMPLETED for any
    // completion, the caller compares the bytes) and the bytes moved.
    virtual USBRESULT Result() const = 0;
};

// A bulk transfer as submitted: one or more URBs queued in order on one
// endpoint. A URB that ends short or with an error ends the transfer; the
// URBs after it are cancelled. Destroying it cancels what is still pending
// and waits for it.
class CUsbBulkTransfer {
public:
    // One URB and the bytes it was asked to move; a URB that ended at its
    // submission (refused, device gone, or moved at once) is only its result.
    struct PIECE {
        std::unique_ptr<CUsbUrb> urb;
        size_t length = 0;
        USBRESULT ended;
    };
    CUsbBulkTransfer() = default;
    ~CUsbBulkTransfer();
    CUsbBulkTransfer(const CUsbBulkTransfer&) = delete;
    CUsbBulkTransfer& operator=(const CUsbBulkTransfer&) = delete;

    // Queues the next piece behind the others.
    void Add(PIECE piece);
    // Waits up to ms for the end of the whole transfer; true when ended.
    bool Wait(uint32_t ms);
    void Cancel();
    bool Ended() const { return m_Ended; }
    // The status and the bytes moved in order until the end.
    USBRESULT Result() const { return m_Result; }

private:
    // The first piece is kept in place: most transfers are one piece.
    PIECE& Piece(size_t index) { return index == 0 ? m_First : m_More[index - 1]; }
    void Cancel(size_t from);
    void Finish(size_t failed);

    std::vector<PIECE> m_More;
    PIECE m_First;  // declared last: its URB goes first, as it was queued first
    size_t m_Count = 0;
    size_t m_Next = 0;  // the first URB not yet ended
    bool m_Ended = true;
    USBRESULT m_Result{USB_COMPLETED, 0};
};

class CUsbDevice {
public:
    virtual ~CUsbDevice() = default;

    // A control transfer with the setup fields; data holds length bytes to
    // send (bit 7 of requestType clear) or receives up to length bytes.
    virtual USBRESULT Control(uint8_t requestType, uint8_t request, uint16_t value, uint16_t index, uint8_t* data,
                              uint16_t length, uint32_t timeoutMs) = 0;

    // Submits a bulk transfer; bit 7 of the endpoint address tells the
    // direction. The buffer must stay valid until the transfer has ended or
    // was destroyed. A refused submission gives a transfer that has ended.
    std::unique_ptr<CUsbBulkTransfer> SubmitBulk(uint8_t endpoint, uint8_t* data, size_t length);
    // Submits, waits up to timeoutMs and cancels the transfer on a time-out,
    // waiting a bounded time for the cancel; USB_TIMED_OUT then.
    USBRESULT Bulk(uint8_t endpoint, uint8_t* data, size_t length, uint32_t timeoutMs);

    // Cancels every pending transfer of the endpoint; 1 when asked.
    virtual int32_t AbortEndpoint(uint8_t endpoint) = 0;
    virtual int32_t ClearHalt(uint8_t endpoint) = 0;
    // Resets the port; the device may come back as another device.
    virtual int32_t Reset() = 0;
    virtual int32_t Speed() = 0;  // USBSPEED
    // True once the device answered that it is gone: the handle stays dead
    // even when the device comes back.
    virtual bool IsGone() const { return false; }
    // The bulk endpoint addresses of interface 0 in descriptor order; empty
    // when they cannot be read.
    virtual std::vector<uint8_t> BulkEndpoints() { return {}; }

protected:
    // Submits one URB. Null when the submission ended it at once (refused,
    // device gone, or all moved): ended then says how.
    virtual std::unique_ptr<CUsbUrb> SubmitUrb(uint8_t endpoint, uint8_t* data, size_t length, USBRESULT& ended) = 0;

private:
    // Queues the URBs of a bulk transfer in order up to the first that a
    // submission refused.
    void SubmitPieces(CUsbBulkTransfer& transfer, uint8_t endpoint, uint8_t* data, size_t length);
};

// Ends a transfer that outlived its wait: cancel, a short wait, cancel again
// and a longer bounded wait. True when it has ended.
bool CancelAndWait(CUsbBulkTransfer& transfer);

class CUsbBackend {
public:
    virtual ~CUsbBackend() = default;
    virtual std::vector<USBDEVICEINFO> ListDevices() = 0;
    // The open device at path, shared by every opener; null when it cannot
    // be opened (gone, no access).
    virtual std::shared_ptr<CUsbDevice> Open(const std::string& path) = 0;
};

// The process-wide backend: libusb unless a test set another.
CUsbBackend& GetUsbBackend();
// Tests: null restores libusb. The backend must outlive its use.
void SetUsbBackend(CUsbBackend* backend);
