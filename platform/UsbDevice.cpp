#include "platform/UsbDevice.h"

#include "platform/LibusbBackend.h"
#include "platform/TickCount.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<CUsbBackend*> g_Backend{nullptr};

bool Waited(CUsbBulkTransfer::PIECE& piece, uint32_t ms)
{
    return !piece.urb || piece.urb->Wait(ms);
}

USBRESULT PieceResult(const CUsbBulkTransfer::PIECE& piece)
{
    return piece.urb ? piece.urb->Result() : piece.ended;
}

bool EndedWithError(CUsbBulkTransfer::PIECE& piece)
{
    return Waited(piece, 0) && PieceResult(piece).status != USB_COMPLETED;
}

}  // namespace

CUsbBulkTransfer::~CUsbBulkTransfer()
{
    Cancel();
    // Each URB's destructor waits for its end.
}

void CUsbBulkTransfer::Add(PIECE piece)
{
    if (m_Count == 0)
        m_First = std::move(piece);
    else
        m_More.push_back(std::move(piece));
    ++m_Count;
    m_Ended = false;
}

bool CUsbBulkTransfer::Wait(uint32_t ms)
{
    const uint32_t start = GetTickCount();
    while (!m_Ended) {
        const uint32_t spent = GetTickCount() - start;
        PIECE& piece = Piece(m_Next);
        if (!Waited(piece, spent >= ms ? 0 : ms - spent))
            return false;
        const USBRESULT result = PieceResult(piece);
        m_Result.bytes += result.bytes;
        if (result.status != USB_COMPLETED || result.bytes < piece.length) {
            m_Result.status = result.status != USB_COMPLETED ? result.status : USB_SHORT;
            Finish(m_Next + 1);
            break;
        }
        if (++m_Next == m_Count)
            m_Ended = true;
    }
    return true;
}

// The URBs queued behind one that ended early would take the bytes of what
// comes next: they are cancelled and waited for.
void CUsbBulkTransfer::Finish(size_t failed)
{
    Cancel(failed);
    for (size_t i = failed; i < m_Count; ++i)
        Waited(Piece(i), USB_CANCEL_GRACE_MS);
    m_Next = m_Count;
    m_Ended = true;
}

void CUsbBulkTransfer::Cancel()
{
    Cancel(m_Next);
}

void CUsbBulkTransfer::Cancel(size_t from)
{
    for (size_t i = from; i < m_Count; ++i) {
        if (Piece(i).urb)
            Piece(i).urb->Cancel();
    }
}

void CUsbDevice::SubmitPieces(CUsbBulkTransfer& transfer, uint8_t endpoint, uint8_t* data, size_t length)
{
    size_t offset = 0;
    do {
        CUsbBulkTransfer::PIECE piece;
        piece.length = std::min(length - offset, USB_MAX_URB_BYTES);
        piece.urb = SubmitUrb(endpoint, data + offset, piece.length, piece.ended);
        // A refused piece ends the transfer; nothing more is queued.
        const bool refused = EndedWithError(piece);
        offset += piece.length;
        transfer.Add(std::move(piece));
        if (refused)
            break;
    } while (offset < length);
}

std::unique_ptr<CUsbBulkTransfer> CUsbDevice::SubmitBulk(uint8_t endpoint, uint8_t* data, size_t length)
{
    auto transfer = std::make_unique<CUsbBulkTransfer>();
    SubmitPieces(*transfer, endpoint, data, length);
    return transfer;
}

bool CancelAndWait(CUsbBulkTransfer& transfer)
{
    transfer.Cancel();
    if (transfer.Wait(USB_CANCEL_WAIT_MS))
        return true;
    transfer.Cancel();
    return transfer.Wait(USB_CANCEL_GRACE_MS);
}

// Every register write of a camera is one: the transfer lives on the stack
// with its first URB's place; the URBs still pending after their
// submission are all it allocates.
USBRESULT CUsbDevice::Bulk(uint8_t endpoint, uint8_t* data, size_t length, uint32_t timeoutMs)
{
    CUsbBulkTransfer transfer;
    SubmitPieces(transfer, endpoint, data, length);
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
