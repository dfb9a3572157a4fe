#include "platform/UsbDevice.h"

#include "platform/LibusbBackend.h"
#include "platform/TickCount.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<CUsbBackend*> g_Backend{nullptr};

// A URB that ended when it was submitted.
class CEndedUrb : public CUsbUrb {
public:
    explicit CEndedUrb(USBRESULT result) : m_Result(result) {}
    bool Wait(uint32_t) override { return true; }
    void Cancel() override {}
    USBRESULT Result() const override { return m_Result; }

private:
    USBRESULT m_Result;
};

bool EndedWithError(CUsbUrb& urb)
{
    return urb.Wait(0) && urb.Result().status != USB_COMPLETED;
}

}  // namespace

std::unique_ptr<CUsbUrb> MakeEndedUrb(USBRESULT result)
{
    return std::make_unique<CEndedUrb>(result);
}

CUsbBulkTransfer::CUsbBulkTransfer(std::vector<std::unique_ptr<CUsbUrb>> urbs, std::vector<size_t> lengths)
    : m_Urbs(std::move(urbs)), m_Lengths(std::move(lengths))
{
    m_Ended = m_Urbs.empty();
}

CUsbBulkTransfer::~CUsbBulkTransfer()
{
    Cancel();
    // Each URB's destructor waits for its end.
}

bool CUsbBulkTransfer::Wait(uint32_t ms)
{
    const uint32_t start = GetTickCount();
    while (!m_Ended) {
        const uint32_t spent = GetTickCount() - start;
        CUsbUrb& urb = *m_Urbs[m_Next];
        if (!urb.Wait(spent >= ms ? 0 : ms - spent))
            return false;
        const USBRESULT result = urb.Result();
        m_Result.bytes += result.bytes;
        if (result.status != USB_COMPLETED || result.bytes < m_Lengths[m_Next]) {
            m_Result.status = result.status != USB_COMPLETED ? result.status : USB_SHORT;
            Finish(m_Next + 1);
            break;
        }
        if (++m_Next == m_Urbs.size())
            m_Ended = true;
    }
    return true;
}

// The URBs queued behind one that ended early would take the bytes of what
// comes next: they are cancelled and waited for.
void CUsbBulkTransfer::Finish(size_t failed)
{
    for (size_t i = failed; i < m_Urbs.size(); ++i)
        m_Urbs[i]->Cancel();
    for (size_t i = failed; i < m_Urbs.size(); ++i)
        m_Urbs[i]->Wait(USB_CANCEL_GRACE_MS);
    m_Next = m_Urbs.size();
    m_Ended = true;
}

void CUsbBulkTransfer::Cancel()
{
    for (size_t i = m_Next; i < m_Urbs.size(); ++i)
        m_Urbs[i]->Cancel();
}

std::unique_ptr<CUsbBulkTransfer> CUsbDevice::SubmitBulk(uint8_t endpoint, uint8_t* data, size_t length)
{
    std::vector<std::unique_ptr<CUsbUrb>> urbs;
    std::vector<size_t> lengths;
    size_t offset = 0;
    do {
        const size_t piece = std::min(length - offset, USB_MAX_URB_BYTES);
        urbs.push_back(SubmitUrb(endpoint, data + offset, piece));
        lengths.push_back(piece);
        offset += piece;
        // A refused piece ends the transfer; nothing more is queued.
        if (EndedWithError(*urbs.back()))
            break;
    } while (offset < length);
    return std::make_unique<CUsbBulkTransfer>(std::move(urbs), std::move(lengths));
}

bool CancelAndWait(CUsbBulkTransfer& transfer)
{
    transfer.Cancel();
    if (transfer.Wait(USB_CANCEL_WAIT_MS))
        return true;
    transfer.Cancel();
    return transfer.Wait(USB_CANCEL_GRACE_MS);
}

USBRESULT CUsbDevice::Bulk(uint8_t endpoint, uint8_t* data, size_t length, uint32_t timeoutMs)
{
    std::unique_ptr<CUsbBulkTransfer> transfer = SubmitBulk(endpoint, data, length);
    if (transfer->Wait(timeoutMs))
        return transfer->Result();
    CancelAndWait(*transfer);
    USBRESULT result = transfer->Result();
    result.status = USB_TIMED_OUT;
    return result;
}

CUsbBackend& GetUsbBackend()
{
    CUsbBackend* backend = g_Backend.load();
    return backend ? *backend : GetLibusbBackend();
}

void SetUsbBackend(CUsbBackend* backend)
{
    g_Backend.store(backend);
}
