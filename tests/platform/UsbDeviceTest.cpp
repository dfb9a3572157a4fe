// Bulk transfers on the USB seam: pieces of at most 4 MiB, a piece that ends
// early ends the transfer, and a time-out cancels only its own transfer.
#include "platform/UsbDevice.h"
#include "tests/support/SimUsbBackend.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace zmtest;

namespace {

// Picks the bulk transfers of one endpoint out of the device's transcript, in transcript order.
// The entries are copies, so a status that changes later shows only in a fresh call, as the
// time-out test makes after it drops its read.
std::vector<SIMFX3TRANSFER> BulkOn(const CSimFx3Device& device, uint8_t endpoint)
{
    std::vector<SIMFX3TRANSFER> found;
    for (const SIMFX3TRANSFER& t : device.Transcript()) {
        if (t.kind == SIMFX3_BULK && t.endpoint == endpoint)
            found.push_back(t);
    }
    return found;
}

// Members are made in the order they are declared, whatever the initializer list says: the clock
// before the backend that takes it, then the device added to that backend, and last the handle
// opened on it. Moving a declaration breaks this chain.
class UsbDevice : public ::testing::Test {
protected:
    UsbDevice() : m_Usb(m_Clock), m_Device(m_Usb.Add(0x3100, "Y54ZELT")), m_Open(GetUsbBackend().Open("2-1")) {}

    // Asks the simulated bridge for `length` bytes of its memory on 0x81.
    void RequestBytes(uint32_t length)
    {
        uint8_t header[32] = {'Z', 'U', '3', 'R', 2, 0, 0, 0, 0, 1};
        std::memcpy(header + 16, &length, 4);
        ASSERT_EQ(m_Open->Bulk(0x01, header, sizeof header, 1000).status, USB_COMPLETED);
        // Forgets the request's own transfer, so that a test sees only what it did after asking.
        m_Device->ClearTranscript();
    }

    CFakeClock m_Clock;
    CSimUsbBackend m_Usb;
    std::shared_ptr<CSimFx3Device> m_Device;
    std::shared_ptr<CUsbDevice> m_Open;
};

}  // namespace

TEST_F(UsbDevice, LongTransferGoesInPiecesOfFourMebibytes)
{
    RequestBytes(9 << 20);
    // The 9 MiB asked for split into 4 + 4 + 1 MiB.
    std::vector<uint8_t> buffer(9 << 20);
    const USBRESULT result = m_Open->Bulk(0x81, buffer.data(), buffer.size(), 1000);
    EXPECT_EQ(result.status, USB_COMPLETED);
    EXPECT_EQ(result.bytes, 9u << 20);
    std::vector<size_t> pieces;
    for (const SIMFX3TRANSFER& t : BulkOn(*m_Device, 0x81))
        pieces.push_back(t.length);
    EXPECT_EQ(pieces, (std::vector<size_t>{4 << 20, 4 << 20, 1 << 20}));
    // The sixth byte of the third piece: it is right only if that piece was written 8 MiB into the
    // buffer and carries on the device's memory where the second left off.
    EXPECT_EQ(buffer[(8 << 20) + 5], CSimFx3Device::MemoryPattern(0x100 + (8 << 20) + 5));
}

TEST_F(UsbDevice, ShortPieceEndsTheTransferAndCancelsTheRest)
{
    // The device has 5 MiB for a buffer of 9: the first piece fills its 4 MiB, the second gets 1
    // of its 4, and the third, already queued by then, must be cancelled. The bytes moved before
    // the short end still count.
    RequestBytes(5 << 20);
    std::vector<uint8_t> buffer(9 << 20);
    const USBRESULT result = m_Open->Bulk(0x81, buffer.data(), buffer.size(), 1000);
    EXPECT_EQ(result.status, USB_SHORT);
    EXPECT_EQ(result.bytes, 5u << 20);
    const auto pieces = BulkOn(*m_Device, 0x81);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[2].status, USB_CANCELLED);
}

TEST_F(UsbDevice, RefusedPieceQueuesNothingMore)
{
    // The refused submission is itself in the transcript, hence one entry and not none.
    m_Device->SetFault(0x81, SIMFX3_REFUSED, 1);
    std::vector<uint8_t> buffer(9 << 20);
    const USBRESULT result = m_Open->Bulk(0x81, buffer.data(), buffer.size(), 1000);
    EXPECT_EQ(result.status, USB_REFUSED);
    EXPECT_EQ(BulkOn(*m_Device, 0x81).size(), 1u);
}

TEST_F(UsbDevice, TimeOutCancelsOnlyItsOwnTransfer)
{
    // Nothing was asked of the device, so the read stays pending. The buffer is declared before
    // the transfer and so outlives it.
    std::vector<uint8_t> frame(64);
    std::unique_ptr<CUsbBulkTransfer> read = m_Open->SubmitBulk(0x81, frame.data(), frame.size());
    const uint32_t start = m_Clock.Now();
    EXPECT_FALSE(read->Wait(250));
    // Waiting moves the fake clock by exactly the time-out.
    EXPECT_EQ(m_Clock.Now() - start, 250u);

    m_Device->SetFault(0x01, SIMFX3_STUCK, 1);
    uint8_t header[32] = {};
    const USBRESULT sent = m_Open->Bulk(0x01, header, sizeof header, 3000);
    EXPECT_EQ(sent.status, USB_TIMED_OUT);
    EXPECT_EQ(BulkOn(*m_Device, 0x01).back().status, USB_CANCELLED);
    EXPECT_EQ(BulkOn(*m_Device, 0x81).back().status, -1);  // the read is still pending

    read.reset();  // a transfer ends before it goes
    EXPECT_EQ(BulkOn(*m_Device, 0x81).back().status, USB_CANCELLED);
}

TEST_F(UsbDevice, UnplugEndsPendingTransfersAndRefusesNewOnes)
{
    std::vector<uint8_t> frame(64);
    std::unique_ptr<CUsbBulkTransfer> read = m_Open->SubmitBulk(0x81, frame.data(), frame.size());
    m_Device->Unplug();
    // Waiting 0 ms suffices because the unplugging itself has ended the read.
    ASSERT_TRUE(read->Wait(0));
    EXPECT_EQ(read->Result().status, USB_NO_DEVICE);
    EXPECT_EQ(m_Open->Bulk(0x81, frame.data(), frame.size(), 100).status, USB_NO_DEVICE);
    uint8_t data[64] = {};
    EXPECT_EQ(m_Open->Control(0xC0, 0xB0, 0, 0, data, 64, 3000).status, USB_NO_DEVICE);
    EXPECT_EQ(GetUsbBackend().Open("2-1"), nullptr);
    EXPECT_TRUE(GetUsbBackend().ListDevices().empty());
}

namespace {

// A device whose every submission ends at once (as a refused one does, or
// a write that a fast device takes whole), with the answers given in turn;
// past the list every piece moves all its bytes.
class CAnsweringAtOnce : public CUsbDevice {
public:
    explicit CAnsweringAtOnce(std::vector<USBRESULT> answers) : m_Answers(std::move(answers)) {}
    USBRESULT Control(uint8_t, uint8_t, uint16_t, uint16_t, uint8_t*, uint16_t, uint32_t) override { return {}; }
    int32_t AbortEndpoint(uint8_t) override { return 0; }
    int32_t ClearHalt(uint8_t) override { return 0; }
    int32_t Reset() override { return 0; }
    int32_t Speed() override { return USB_SPEED_HIGH; }
    size_t m_Submitted = 0;

protected:
    // A null return with `ended` filled in stands for a submission that is already over, leaving
    // nothing to wait for. The submission count doubles as the index of the next answer.
    std::unique_ptr<CUsbUrb> SubmitUrb(uint8_t, uint8_t*, size_t length, USBRESULT& ended) override
    {
        ended = m_Submitted < m_Answers.size() ? m_Answers[m_Submitted] : USBRESULT{USB_COMPLETED, uint32_t(length)};
        ++m_Submitted;
        return nullptr;
    }

private:
    std::vector<USBRESULT> m_Answers;
};

}  // namespace

// The suite has a name of its own because GoogleTest does not let TEST and TEST_F share one.
TEST(UsbDeviceEndedAtSubmission, PiecesAddUpAndTheFirstThatEndsEarlyEndsTheTransfer)
{
    constexpr uint32_t kPiece = 4 << 20;
    // A short piece and a refused one differ in what is still submitted. With the second piece
    // short, the third is submitted all the same but adds nothing: 4 + 2 = 6 MiB, three
    // submissions. With the second refused, submitting stops there: 4 MiB, two submissions, and
    // the refusal's status is the result.
    struct CASE {
        const char* what;
        std::vector<USBRESULT> answers;
        USBRESULT result;
        size_t submitted;
    } cases[] = {
        {"all moved", {}, {USB_COMPLETED, 9u << 20}, 3},
        {"the second piece short", {{USB_COMPLETED, kPiece}, {USB_COMPLETED, kPiece / 2}}, {USB_SHORT, kPiece + kPiece / 2}, 3},
        {"the second piece refused", {{USB_COMPLETED, kPiece}, {USB_NO_DEVICE, 0}}, {USB_NO_DEVICE, kPiece}, 2},
        {"the first piece refused", {{USB_REFUSED, 0}}, {USB_REFUSED, 0}, 1},
    };
    std::vector<uint8_t> buffer(9 << 20);
    for (const CASE& c : cases) {
        CAnsweringAtOnce device(c.answers);
        const USBRESULT result = device.Bulk(0x01, buffer.data(), buffer.size(), 1000);
        EXPECT_EQ(result.status, c.result.status) << c.what;
        EXPECT_EQ(result.bytes, c.result.bytes) << c.what;
        EXPECT_EQ(device.m_Submitted, c.submitted) << c.what;
        // A new device, since the first has used up its answers. The waiting call and the
        // submitted transfer must come to the same result.
        CAnsweringAtOnce submitted(c.answers);
        const std::unique_ptr<CUsbBulkTransfer> transfer = submitted.SubmitBulk(0x01, buffer.data(), buffer.size());
        ASSERT_TRUE(transfer->Wait(0)) << c.what;
        EXPECT_EQ(transfer->Result().status, c.result.status) << c.what;
        EXPECT_EQ(transfer->Result().bytes, c.result.bytes) << c.what;
    }
}
