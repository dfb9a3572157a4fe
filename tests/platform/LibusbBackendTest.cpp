// The program's USB backend on libusb as the test plays it: a handle that
// once answered "no device" is never handed out again, so a device plugged
// in again at the same port is opened anew; a refused submission frees its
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

// How the device's loss shows first.
struct LOSS {
    const char* name;
    std::function<USBRESULT(CFakeLibusb&, const std::string&, CUsbDevice&)> show;
};

const LOSS kLosses[] = {
    {"a transfer ends with no device",
     [](CFakeLibusb& fake, const std::string& path, CUsbDevice& device) {
         fake.HoldTransfers(true);
         uint8_t frame[512];
         const std::unique_ptr<CUsbBulkTransfer> transfer = device.SubmitBulk(0x82, frame, sizeof frame);
         fake.Unplug(path);
         EXPECT_TRUE(transfer->Wait(kLibusbWaitMs));
         fake.HoldTransfers(false);
         return transfer->Result();
     }},
    {"a submission is refused with no device",
     [](CFakeLibusb& fake, const std::string& path, CUsbDevice& device) {
         fake.Unplug(path);
         uint8_t block[64] = {};
         return device.Bulk(0x01, block, sizeof block, kLibusbWaitMs);
     }},
    {"a control request answers no device",
     [](CFakeLibusb& fake, const std::string& path, CUsbDevice& device) {
         fake.Unplug(path);
         uint8_t byte = 0;
         return device.Control(0xC0, 1, 0, 0, &byte, 1, kLibusbWaitMs);
     }},
};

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

TEST_F(LibusbBackend, AHandleThatFoundTheDeviceGoneIsNeverHandedOutAgain)
{
    for (const LOSS& loss : kLosses) {
        SCOPED_TRACE(loss.name);
        const std::shared_ptr<CUsbDevice> before = m_Backend->Open(m_Path);
        ASSERT_NE(before, nullptr);
        ASSERT_EQ(Write(*before).status, USB_COMPLETED);
        EXPECT_EQ(loss.show(m_Fake, m_Path, *before).status, USB_NO_DEVICE);
        EXPECT_TRUE(before->IsGone());
        EXPECT_EQ(m_Backend->Open(m_Path), nullptr);  // not on the bus

        m_Fake.Replug(m_Path);
        const std::shared_ptr<CUsbDevice> after = m_Backend->Open(m_Path);
        ASSERT_NE(after, nullptr);
        EXPECT_NE(after, before);
        EXPECT_FALSE(after->IsGone());
        EXPECT_EQ(Write(*after).status, USB_COMPLETED);
        EXPECT_EQ(m_Backend->Open(m_Path), after);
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
