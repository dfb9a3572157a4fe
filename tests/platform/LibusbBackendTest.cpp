// The program's USB backend on libusb as the test plays it: a handle that
// once answered "no device" (a transfer, a submission, a control request,
// the claim of its interface, a clear-halt, a reset) is never handed out
// again and answers "no device" to every later call, so a device plugged in
// again at the same port is opened anew; a refused submission frees its
// transfer and holds nothing of the device.
#include "platform/LibusbBackend.h"
#include "tests/support/FakeLibusb.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zmtest;

namespace {

constexpr uint32_t kLibusbWaitMs = 5000;

class LibusbBackend : public ::testing::Test {
protected:
    LibusbBackend() : m_Path(m_Fake.AddDevice(4)), m_Backend(MakeLibusbBackend(m_Fake.Calls())) {}

    static USBRESULT Write(CUsbDevice& device)
    {
        uint8_t block[64] = {1};
        return device.Bulk(0x01, block, sizeof block, kLibusbWaitMs);
    }

    CFakeLibusb m_Fake;
    std::string m_Path;
    std::unique_ptr<CUsbBackend> m_Backend;  // after the fake: its event thread ends first
};

// How the device's loss shows first: the call that meets it answers "no
// device" (a result, or 0 for a clear-halt and a reset). The handle has
// moved a transfer before (claimed its interface), except where the claim
// is what meets the loss.
struct LOSS {
    const char* name;
    bool claimed;
    std::function<bool(CFakeLibusb&, const std::string&, CUsbDevice&)> show;
};

// A write after the unplug: its submission, or the claim before a first
// one, meets the loss.
bool UnplugThenWrite(CFakeLibusb& fake, const std::string& path, CUsbDevice& device)
{
    fake.Unplug(path);
    uint8_t block[64] = {};
    return device.Bulk(0x01, block, sizeof block, kLibusbWaitMs).status == USB_NO_DEVICE;
}

const LOSS kLosses[] = {
    {"a transfer ends with no device", true,
     [](CFakeLibusb& fake, const std::string& path, CUsbDevice& device) {
         fake.HoldTransfers(true);
         uint8_t frame[512];
         const std::unique_ptr<CUsbBulkTransfer> transfer = device.SubmitBulk(0x82, frame, sizeof frame);
         fake.Unplug(path);
         EXPECT_TRUE(transfer->Wait(kLibusbWaitMs));
         fake.HoldTransfers(false);
         return transfer->Result().status == USB_NO_DEVICE;
     }},
    {"a submission is refused with no device", true, UnplugThenWrite},
    {"a control request answers no device", true,
     [](CFakeLibusb& fake, const std::string& path, CUsbDevice& device) {
         fake.Unplug(path);
         uint8_t byte = 0;
         return device.Control(0xC0, 1, 0, 0, &byte, 1, kLibusbWaitMs).status == USB_NO_DEVICE;
     }},
    {"the claim of the interface at the first transfer answers no device", false, UnplugThenWrite},
    {"a clear-halt answers no device", true,
     [](CFakeLibusb& fake, const std::string& path, CUsbDevice& device) {
         fake.Unplug(path);
         return device.ClearHalt(0x82) == 0;
     }},
    {"a reset finds the device gone", true,
     [](CFakeLibusb& fake, const std::string& path, CUsbDevice& device) {
         fake.Unplug(path);
         return device.Reset() == 0;
     }},
};

// Every call on a handle whose device went answers that it is gone.
void ExpectEveryCallAnswersGone(CUsbDevice& device)
{
    uint8_t block[64] = {};
    EXPECT_EQ(device.Bulk(0x01, block, sizeof block, kLibusbWaitMs).status, USB_NO_DEVICE);
    EXPECT_EQ(device.Control(0xC0, 1, 0, 0, block, 1, kLibusbWaitMs).status, USB_NO_DEVICE);
    EXPECT_EQ(device.ClearHalt(0x82), 0);
    EXPECT_TRUE(device.IsGone());
}

}  // namespace

TEST_F(LibusbBackend, EveryOpenerSharesTheHandleOfALiveDevice)
{
    const std::shared_ptr<CUsbDevice> first = m_Backend->Open(m_Path);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Write(*first).status, USB_COMPLETED);
    EXPECT_EQ(m_Backend->Open(m_Path), first);
    EXPECT_EQ(m_Fake.Opens(), 1);
    EXPECT_EQ(first->BulkEndpoints(), (std::vector<uint8_t>{0x01, 0x81, 0x82}));
}

// Each loss on a backend of its own, so that a handle that never claimed
// its interface can meet it.
TEST_F(LibusbBackend, AHandleThatFoundTheDeviceGoneIsNeverHandedOutAgain)
{
    for (const LOSS& loss : kLosses) {
        SCOPED_TRACE(loss.name);
        const std::unique_ptr<CUsbBackend> backend = MakeLibusbBackend(m_Fake.Calls());
        const std::shared_ptr<CUsbDevice> before = backend->Open(m_Path);
        ASSERT_NE(before, nullptr);
        if (loss.claimed) {
            ASSERT_EQ(Write(*before).status, USB_COMPLETED);
        }
        EXPECT_TRUE(loss.show(m_Fake, m_Path, *before)) << "the call that met the loss did not answer it";
        EXPECT_TRUE(before->IsGone());
        EXPECT_EQ(backend->Open(m_Path), nullptr) << "a handle whose device went was handed out again";

        m_Fake.Replug(m_Path);
        const std::shared_ptr<CUsbDevice> after = backend->Open(m_Path);
        ASSERT_NE(after, nullptr);
        EXPECT_NE(after, before) << "the dead handle was handed out for the device plugged in again";
        EXPECT_FALSE(after->IsGone());
        EXPECT_EQ(Write(*after).status, USB_COMPLETED);
        EXPECT_EQ(backend->Open(m_Path), after);
        ExpectEveryCallAnswersGone(*before);
    }
}

TEST_F(LibusbBackend, ARefusedSubmissionFreesItsTransferAndHoldsNothingOfTheDevice)
{
    std::shared_ptr<CUsbDevice> device = m_Backend->Open(m_Path);
    ASSERT_NE(device, nullptr);
    m_Fake.RefuseNextSubmission(LIBUSB_ERROR_BUSY);
    EXPECT_EQ(Write(*device).status, USB_REFUSED);
    EXPECT_EQ(m_Fake.LiveTransfers(), 0);
    EXPECT_FALSE(device->IsGone());  // busy, not gone: the handle serves on
    EXPECT_EQ(m_Backend->Open(m_Path), device);
    EXPECT_EQ(Write(*device).status, USB_COMPLETED);
    device.reset();
    EXPECT_EQ(m_Fake.OpenHandles(), 0);
}
