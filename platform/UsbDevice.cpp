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

CUsbBulkTransfer::CUsbBulkTransfer(std::vector<PIECE> pieces) : m_Pieces(std::move(pieces))
{
    m_Ended = m_Pieces.empty();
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
        const PIECE& piece = m_Pieces[m_Next];
        if (!piece.urb->Wait(spent >= ms ? 0 : ms - spent))
            return false;
        const USBRESULT result = piece.urb->Result();
        m_Result.bytes += result.bytes;
        if (result.status != USB_COMPLETED || result.bytes < piece.length) {
            m_Result.status = result.status != USB_COMPLETED ? result.status : USB_SHORT;
            Finish(m_Next + 1);
            break;
        }
        if (++m_Next == m_Pieces.size())
            m_Ended = true;
    }
    return true;
}

// The URBs queued behind one that ended early would take the bytes of what
// comes next: they are cancelled and waited for.
void CUsbBulkTransfer::Finish(size_t failed)
{
    for (size_t i = failed; i < m_Pieces.size(); ++i)
        m_Pieces[i].urb->Cancel();
    for (size_t i = failed; i < m_Pieces.size(); ++i)
        m_Pieces[i].urb->Wait(USB_CANCEL_GRACE_MS);
    m_Next = m_Pieces.size();
    m_Ended = true;
}

void CUsbBulkTransfer::Cancel()
{
    for (size_t i = m_Next; i < m_Pieces.size(); ++i)
        m_Pieces[i].urb->Cancel();
}

std::vector<CUsbBulkTransfer::PIECE> CUsbDevice::SubmitPieces(uint8_t endpoint, uint8_t* data, size_t length)
{
    std::vector<CUsbBulkTransfer::PIECE> pieces;
    size_t offset = 0;
    do {
        const size_t piece = std::min(length - offset, USB_MAX_URB_BYTES);
        pieces.push_back({SubmitUrb(endpoint, data + offset, piece), piece});
        offset += piece;
        // A refused piece ends the transfer; nothing more is queued.
        if (EndedWithError(*pieces.back().urb))
            break;
    } while (offset < length);
    return pieces;
}

std::unique_ptr<CUsbBulkTransfer> CUsbDevice::SubmitBulk(uint8_t endpoint, uint8_t* data, size_t length)
{
    return std::make_unique<CUsbBulkTransfer>(SubmitPieces(endpoint, data, length));
}

bool CancelAndWait(CUsbBulkTransfer& transfer)
{
    transfer.Cancel();
    if (transfer.Wait(USB_CANCEL_WAIT_MS))
        return true;
    transfer.Cancel();
    return transfer.Wait(USB_CANCEL_GRACE_MS);
}

// Every register write of a camera is one: the transfer lives on the stack,
// and its list of URBs (one but for frames) and the URBs are all it allocates.
USBRESULT CUsbDevice::Bulk(uint8_t endpoint, uint8_t* data, size_t length, uint32_t timeoutMs)
{
    CUsbBulkTransfer transfer(SubmitPieces(endpoint, data, length));
    if (transfer.Wait(timeoutMs))
        return transfer.Result();
    CancelAndWait(transfer);
    USBRESULT result = transfer.Result();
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
