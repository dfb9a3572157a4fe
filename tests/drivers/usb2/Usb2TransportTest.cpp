// The USB2 transport against simulated cameras: which device a path opens,
// the pipes, the shared claim of a unit, time-outs, unplug and replug,
// frames of the announced size, and the device probe.
#include "camera/UsbDeviceDirectory.h"
#include "drivers/usb2/link/Usb2Units.h"
#include "platform/LibusbBackend.h"
#include "tests/drivers/usb2/Usb2TestSupport.h"
#include "tests/support/FakeLibusb.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>

namespace zmtest {
namespace {

// One tagged USB2 unit ("ZA12", unit 0) on the program's libusb backend,
// libusb played by the test: udev's listing is stood in for by the fake's
// presence.
class CLibusbUnitBus : public CUsbBackend {
public:
    // The initialisers rely on the declaration order: m_Fake is built first, because both
    // AddDevice and Calls need it, and it is destroyed last, after the backend that was made from
    // its calls.
    CLibusbUnitBus() : m_Path(m_Fake.AddDevice(4)), m_Libusb(MakeLibusbBackend(m_Fake.Calls()))
    {
        // Installed in the constructor body, once the members that ListDevices and Open use exist.
        SetUsbBackend(this);
    }
    // The body runs before the members are destroyed, so the backend is unregistered while
    // m_Libusb and m_Fake still live.
    ~CLibusbUnitBus() override { SetUsbBackend(nullptr); }
    std::vector<USBDEVICEINFO> ListDevices() override
    {
        // With the device out, the listing is empty, so a path finds no unit and the open fails
        // before it reaches libusb.
        if (!m_Present)
            return {};
        USBDEVICEINFO info;
        // The same string serves as port and path, and it does not change over an unplug, so a
        // device plugged in again is found at its old place.
        info.ports = info.path = m_Path;
        // These two tags are what ties the path \\.\ZA12-0 to this device.
        info.properties = {{"ZM_DEVICE_BASE", "ZA12"}, {"ZM_UNIT", "0"}};
        return {info};
    }
    std::shared_ptr<CUsbDevice> Open(const std::string& path) override { return m_Libusb->Open(path); }
    // Listing and fake have to change together. With the listing alone changed, transfers would go
    // on working; with the fake alone changed, a device that is gone would still be listed.
    void Plug(bool in)
    {
        m_Present = in;
        if (in)
            m_Fake.Replug(m_Path);
        else
            m_Fake.Unplug(m_Path);
    }

    CFakeLibusb m_Fake;

private:
    std::string m_Path;
    std::unique_ptr<CUsbBackend> m_Libusb;
    std::atomic<bool> m_Present{true};
};

// A command block to pipe 0 of the unit: its write status, or -1 when the
// unit did not open.
int32_t SendToUnit(CUsb2Unit& unit)
{
    // The session ends on return, but a camera that has the unit selected keeps the link. Repeated
    // calls therefore show whether a kept link is used again or a new one is opened.
    CUsb2Session session(unit);
    uint8_t block[USB2_BLOCK_BYTES] = {USB2_CMD_START};
    return session ? Usb2WritePipe(session.Handle(), 0, USB2_BLOCK_BYTES, block) : -1;
}

TEST(Usb2Transport, APathOpensOnlyTheTaggedUnitOfItsBase)
{
    CFakeClock clock;
    CSimUsbBackend usb(clock);
    usb.AddPeripheral(std::make_shared<CSimUsb2Device>(SIMUSB2MODEL{"ZA12"}, 1));
    // Unit 2 stays on the bus but loses its tags, so its path must not open.
    auto untagged = usb.AddPeripheral(std::make_shared<CSimUsb2Device>(SIMUSB2MODEL{"ZA12"}, 2));
    untagged->m_Properties.clear();
    // The tag decides, not the number given to the constructor: with 13 in the tag, the path for
    // unit 3 finds nothing.
    auto badUnit = usb.AddPeripheral(std::make_shared<CSimUsb2Device>(SIMUSB2MODEL{"ZA12"}, 3));
    badUnit->m_Properties["ZM_UNIT"] = "13";
    struct ROW {
        const char* path;
        int32_t opens;
    };
    // The near misses matter here. ZA1 is a mere beginning of ZA12, so bases have to match whole;
    // -11 must not be taken for unit 1; a missing prefix, a missing number and a null path are
    // refused as well.
    const ROW rows[] = {
        {"\\\\.\\ZA12-1", 1}, {"\\\\.\\ZA12-0", 0}, {"\\\\.\\ZA12-2", 0}, {"\\\\.\\ZA12-3", 0},
        {"\\\\.\\ZA1-1", 0},  {"ZA12-1", 0},        {"\\\\.\\ZA12-", 0},  {"\\\\.\\ZA12-11", 0},
        {nullptr, 0},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.path ? row.path : "null");
        HUSB2 handle = nullptr;
        EXPECT_EQ(Usb2OpenDevice(&handle, row.path), row.opens);
        EXPECT_EQ(handle != nullptr, row.opens == 1);
        // Closing answers 1 for a handle that was open and 0 for one that stayed null, and leaves
        // the variable null either way.
        EXPECT_EQ(Usb2CloseDevice(&handle), row.opens);
        EXPECT_EQ(handle, nullptr);
    }
    // Here the pointer to the handle is null, not the handle it points to.
    EXPECT_EQ(Usb2CloseDevice(nullptr), 0);
}

TEST(Usb2Transport, PipesAreTheBulkEndpointsOrWhatTheSiteNames)
{
    struct ROW {
        const char* pipes;  // ZM_PIPES; null for none
        std::vector<uint8_t> endpoints;
        bool resolves;
        std::vector<uint8_t> expected;
    };
    // Without a site setting, pipe 0 is the first OUT endpoint and pipes 1 and 2 are the first two
    // IN endpoints, where bit 7 of the address marks IN. So 81, 02, 83, 04, 86 gives 02, 81, 83. A
    // site setting wins even over descriptors that lack its endpoints, but it needs exactly three
    // hex numbers, the first of them OUT.
    const ROW rows[] = {
        {nullptr, {0x01, 0x81, 0x82}, true, {0x01, 0x81, 0x82}},
        {nullptr, {0x81, 0x02, 0x83, 0x04, 0x86}, true, {0x02, 0x81, 0x83}},
        {nullptr, {0x01, 0x81}, false, {}},
        {nullptr, {0x81, 0x82, 0x83}, false, {}},
        {nullptr, {}, false, {}},
        {"02,83,84", {0x01, 0x81, 0x82}, true, {0x02, 0x83, 0x84}},
        {"2,83,8F", {}, true, {0x02, 0x83, 0x8F}},
        {"83,81,82", {0x01, 0x81, 0x82}, false, {}},
        {"01,81", {0x01, 0x81, 0x82}, false, {}},
        {"01,81,82,83", {}, false, {}},
        {"01,8x,82", {}, false, {}},
        {"01,,82", {}, false, {}},
        {"", {0x01, 0x81, 0x82}, false, {}},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.pipes ? row.pipes : "descriptors");
        std::map<std::string, std::string> properties;
        if (row.pipes)
            properties["ZM_PIPES"] = row.pipes;
        uint8_t pipes[3] = {};
        ASSERT_EQ(Usb2ResolvePipes(properties, row.endpoints, pipes), row.resolves);
        if (row.resolves) {
            EXPECT_EQ(std::vector<uint8_t>(pipes, pipes + 3), row.expected);
        }
    }
}

TEST(Usb2Transport, PipeTransfersCheckTheirArgumentsAndTheCount)
{
    CUsb2Rig rig;
    uint8_t block[64] = {USB2_CMD_RESET};
    // The 99 is a mark: when moved reads 64 further down, the transfer must have written it.
    uint32_t moved = 99;
    // The primitive has its own codes for a null handle and a null buffer, while Usb2WritePipe and
    // Usb2ReadPipe answer with the USB2_ERR codes.
    EXPECT_EQ(Usb2PipeTransfer(nullptr, 0, 64, block, &moved, 1), USB2_PRIM_NULL_HANDLE);
    CUsb2Session session(rig.camera.m_Unit);
    ASSERT_TRUE(session);
    EXPECT_EQ(Usb2PipeTransfer(session.Handle(), 0, 64, nullptr, &moved, 1), USB2_PRIM_NULL_BUFFER);
    // Pipes run from 0 to 2, so 3 is the first number out of range.
    EXPECT_EQ(Usb2PipeTransfer(session.Handle(), 3, 64, block, &moved, 1), USB2_PRIM_FAILED);
    EXPECT_EQ(Usb2WritePipe(nullptr, 0, 64, block), USB2_ERR_NO_HANDLE);
    EXPECT_EQ(Usb2ReadPipe(session.Handle(), 0, 64, nullptr), USB2_ERR_TRANSFER);
    EXPECT_EQ(Usb2WritePipe(session.Handle(), 0, 64, block), USB2_OK);
    EXPECT_EQ(session.Handle()->lastControlCode, IOCTL_USB2_PIPE_WRITE);
    // The last argument gives the direction, 1 for a write and 0 for a read. The handle remembers
    // the control code of its latest transfer, even of one that fails.
    EXPECT_EQ(Usb2PipeTransferAlt(session.Handle(), 0, 64, block, &moved, 1), USB2_PRIM_OK);
    EXPECT_EQ(moved, 64u);
    EXPECT_EQ(session.Handle()->lastControlCode, IOCTL_USB2_PIPE_WRITE_ALT);
    EXPECT_EQ(Usb2PipeTransferAlt(session.Handle(), 1, 64, block, &moved, 0), USB2_PRIM_FAILED);  // no reply
    EXPECT_EQ(session.Handle()->lastControlCode, IOCTL_USB2_PIPE_READ_ALT);
    // The fault holds for one transfer. A short count is turned into an error by the wrapper, so
    // callers need not compare the count themselves.
    rig.device->SetFault(0, SIMUSB2_SHORT, 1);
    EXPECT_EQ(Usb2WritePipe(session.Handle(), 0, 64, block), USB2_ERR_TRANSFER);
    rig.device->SetFault(0, SIMUSB2_REFUSED, 1);
    EXPECT_EQ(Usb2WritePipe(session.Handle(), 0, 64, block), USB2_ERR_TRANSFER);
    // Four reset blocks went towards pipe 0; the two that were written whole count, the short and
    // the refused one do not.
    EXPECT_EQ(rig.device->m_Resets, 2);
    EXPECT_EQ(Usb2SetDeviceTimeout(nullptr, nullptr), 0);
}

// Handles and selecting objects share one claim of the unit; it is let go
// once none remains.
TEST(Usb2Transport, AUnitIsClaimedOnceWhileAnyHandleOrSelectingObjectRemains)
{
    CUsb2Rig rig;
    // Selecting a unit claims nothing yet; the first command opens it.
    EXPECT_EQ(rig.device->LiveHandles(), 0);
    ASSERT_EQ(rig.camera.ResetDevice(), 1);
    EXPECT_EQ(rig.device->LiveHandles(), 1);
    {
        CUsb2BareCamera second("ZA12");
        second.SetDeviceIndex(0);
        HUSB2 a = nullptr;
        HUSB2 b = nullptr;
        ASSERT_EQ(Usb2OpenDevice(&a, "\\\\.\\ZA12-0"), 1);
        ASSERT_EQ(Usb2OpenDevice(&b, "\\\\.\\ZA12-0"), 1);
        EXPECT_EQ(second.StartTransfer(), 1);
        EXPECT_EQ(rig.device->LiveHandles(), 1);
        EXPECT_EQ(rig.device->Opens(), 1);
        // Both handles go before the block ends, where the second camera goes too, so the rig's
        // camera is the last holder.
        Usb2CloseDevice(&a);
        Usb2CloseDevice(&b);
    }
    EXPECT_EQ(rig.device->LiveHandles(), 1);  // the rig's camera still has it selected
    std::set<int32_t> handles;
    for (const SIMUSB2TRANSFER& t : rig.device->Transcript())
        handles.insert(t.handle);
    // Both cameras' commands went out through the first and only open.
    EXPECT_EQ(handles, std::set<int32_t>{1});
    // Selecting another unit gives up the claim even though no unit 1 exists. Coming back needs a
    // second open, which the next command makes.
    rig.camera.SetDeviceIndex(1);
    EXPECT_EQ(rig.device->LiveHandles(), 0);
    rig.camera.SetDeviceIndex(0);
    EXPECT_EQ(rig.camera.ResetDevice(), 1);
    EXPECT_EQ(rig.device->Opens(), 2);
}

TEST(Usb2Transport, UnitNumbersOutsideTheirRangeAreRefused)
{
    CUsb2Rig rig;
    // A copy is needed, since a wrong SetDeviceIndex would change the camera's own path.
    const std::string before = rig.camera.m_DevicePath;
    for (int32_t n : {-1, -100, 9, 1000})
        EXPECT_EQ(rig.camera.SetDeviceIndex(n), USB2_ERR_UNIT) << n;
    EXPECT_EQ(rig.camera.m_DevicePath, before);
    // Selection accepts 0 to 8, while the device count is 8, so a loop up to the count ends at
    // unit 7.
    EXPECT_EQ(rig.camera.SetDeviceIndex(8), USB2_OK);
    EXPECT_STREQ(rig.camera.m_DevicePath, "\\\\.\\ZA12-8");
    EXPECT_EQ(rig.camera.GetDeviceIndex(), 8);
    EXPECT_EQ(rig.camera.GetMaxDeviceCount(), 8);
    // Unit 8 is still selected here and is not on the bus; the probe finds unit 0 all the same.
    rig.camera.ProbeDevices();
    for (int32_t n : {-1, 8, 9})
        EXPECT_EQ(rig.camera.IsDevicePresent(n), 0) << n;
    EXPECT_EQ(rig.camera.IsDevicePresent(0), 1);
}

// An absent unit answers 0 at the open: the register paths send nothing,
// an I/O read is not reported as read.
TEST(Usb2Transport, AnAbsentUnitFailsAtTheOpen)
{
    CUsb2Rig rig;
    rig.camera.SetDeviceIndex(4);
    // Both start at 0x33 to show the difference: byte ends up cleared, while the failed sensor
    // read leaves value as it was.
    uint8_t byte = 0x33;
    uint32_t value = 0x33;
    EXPECT_EQ(rig.camera.ReadIoPort(8, &byte), 0);
    EXPECT_EQ(rig.camera.ReadSensorRegister(3, &value), 0);
    EXPECT_EQ(rig.camera.ResetDevice(), 0);
    EXPECT_EQ(rig.camera.StartTransfer(), 0);
    EXPECT_EQ(rig.camera.SetTransferTimeout(100), 0);
    // Unlike its neighbours, this call answers 1 without a unit.
    EXPECT_EQ(rig.camera.SetTransfer16Bit(1), 1);
    EXPECT_EQ(rig.camera.WriteFrameSize(), 0);
    EXPECT_EQ(rig.camera.ReadDataBlock(0x51, 2, 0x1800, 1, &byte), USB2_ERR_NO_HANDLE);
    EXPECT_EQ(byte, 0);
    EXPECT_EQ(value, 0x33u);
    EXPECT_TRUE(rig.device->Transcript().empty());
}

// A transfer ends within the unit's time-out (3000 ms until set), and an
// unplug in the middle of one ends it at once with 12; the unit then no
// longer opens, and opens again once it is back.
TEST(Usb2Transport, TransfersEndWithinTheTimeOutAndUnplugGivesTwelveThenNoOpen)
{
    CUsb2Rig rig;
    HUSB2 handle = nullptr;
    ASSERT_EQ(Usb2OpenDevice(&handle, rig.camera.m_DevicePath), 1);
    uint8_t reply[64];
    uint32_t start = rig.clock.Now();
    EXPECT_EQ(Usb2ReadPipe(handle, 1, 64, reply), USB2_ERR_TRANSFER);  // nothing to answer
    // This is time on the test clock. The upper bound adds the wait for the cancelled transfer to
    // come back.
    EXPECT_GE(rig.clock.Now() - start, USB2_DEFAULT_TIMEOUT_MS);
    EXPECT_LE(rig.clock.Now() - start, USB2_DEFAULT_TIMEOUT_MS + USB_CANCEL_WAIT_MS);
    // Set through the camera, the new limit belongs to the unit, which the open handle shares.
    ASSERT_EQ(rig.camera.SetTransferTimeout(250), 1);
    rig.device->SetFault(0, SIMUSB2_TIMEOUT, 1);
    start = rig.clock.Now();
    EXPECT_EQ(rig.camera.ResetDevice(), 1);  // sent or not, the reset answers 1
    EXPECT_GE(rig.clock.Now() - start, 250u);
    EXPECT_LE(rig.clock.Now() - start, 250u + USB_CANCEL_WAIT_MS);

    rig.device->SetFault(2, SIMUSB2_UNPLUG_MID, 1);
    std::vector<uint8_t> frame(4096);
    start = rig.clock.Now();
    EXPECT_EQ(Usb2ReadPipe(handle, 2, uint32_t(frame.size()), frame.data()), USB2_ERR_TRANSFER);
    // Less than the 250 ms limit, so the unplug ended the read and not the time-out.
    EXPECT_LT(rig.clock.Now() - start, 250u);
    EXPECT_EQ(Usb2WritePipe(handle, 0, 64, reply), USB2_ERR_TRANSFER);
    uint32_t value = 0;
    EXPECT_EQ(rig.camera.ReadSensorRegister(1, &value), 0);
    HUSB2 again = nullptr;
    EXPECT_EQ(Usb2OpenDevice(&again, rig.camera.m_DevicePath), 0);
    Usb2CloseDevice(&handle);

    rig.device->Replug();
    rig.device->m_Sensor[1] = 0x0102;
    // The camera was not selected anew; the read itself opens the unit that came back.
    EXPECT_EQ(rig.camera.ReadSensorRegister(1, &value), 1);
    EXPECT_EQ(value, 0x0102u);
}

TEST(Usb2Transport, FramesHaveTheAnnouncedSizeAndComeAtTheirRate)
{
    CUsb2Rig rig;
    rig.device->SetFrameRate(20);
    rig.device->SetLineBytes(256);
    // 4096 is the size with 8-bit samples; switching to 16 bits doubles the frame to 8192 bytes.
    rig.camera.m_TransferSize = 4096;
    ASSERT_EQ(rig.camera.WriteFrameSize(), 1);
    ASSERT_EQ(rig.camera.SetTransfer16Bit(1), 1);
    ASSERT_EQ(rig.device->FrameBytes(), 8192u);
    CUsb2Session session(rig.camera.m_Unit);
    std::vector<uint8_t> frame(8192);
    uint32_t number = 99;

    // Starting delivers frame 0 without a request. The later frames are each asked for first.
    ASSERT_EQ(rig.camera.StartTransfer(), 1);
    ASSERT_EQ(Usb2ReadPipe(session.Handle(), 2, 8192, frame.data()), USB2_OK);
    ASSERT_TRUE(CSimUsb2Device::IsWholeFrame(frame.data(), frame.size(), 256, &number));
    EXPECT_EQ(number, 0u);

    USB2_COMMAND_BLOCK request;
    request.bytes[0] = USB2_CMD_REQUEST_FRAME;
    // Counted from after frame 0, so three frames at 20 a second make 3 x 50 = 150 ms.
    const uint32_t start = rig.clock.Now();
    for (uint32_t n = 1; n <= 3; ++n) {
        ASSERT_EQ(Usb2Send(session.Handle(), request), USB2_OK);
        ASSERT_EQ(Usb2ReadPipe(session.Handle(), 2, 8192, frame.data()), USB2_OK);
        ASSERT_TRUE(CSimUsb2Device::IsWholeFrame(frame.data(), frame.size(), 256, &number));
        EXPECT_EQ(number, n);
    }
    EXPECT_EQ(rig.clock.Now() - start, 150u);  // 50 ms a frame

    // A read that asks for more than a frame ends short and fails; one cut
    // short by the camera fails too.
    ASSERT_EQ(Usb2Send(session.Handle(), request), USB2_OK);
    EXPECT_EQ(Usb2ReadPipe(session.Handle(), 2, 8192 + 1024, frame.data()), USB2_ERR_TRANSFER);
    rig.device->SetFault(2, SIMUSB2_SHORT, 1);
    ASSERT_EQ(Usb2Send(session.Handle(), request), USB2_OK);
    EXPECT_EQ(Usb2ReadPipe(session.Handle(), 2, 8192, frame.data()), USB2_ERR_TRANSFER);
    // Frame 0, the three in the loop and the two whose reads failed make six: a failed read still
    // uses up its frame.
    EXPECT_EQ(rig.device->FramesSent(), 6u);
}

// Discovery lists the units the probe finds, through the same rule.
// On the program's libusb backend: the transfer that finds the device gone
// lets the camera's kept link go (its dead handle closes), and the unit
// plugged in again at the same port is opened anew.
TEST(Usb2Transport, AUnitWhoseDeviceWentIsLetGoAndOpensAnewWhenItIsBack)
{
    // The bus is declared first so that it outlives the camera, whose kept link closes through it.
    CLibusbUnitBus bus;
    CUsb2BareCamera camera("ZA12");
    camera.SetDeviceIndex(0);
    ASSERT_EQ(SendToUnit(camera.m_Unit), USB2_OK);
    EXPECT_EQ(bus.m_Fake.OpenHandles(), 1);

    bus.Plug(false);
    // The first send still goes over the kept link and learns there that the device is gone. That
    // drops the link, so the second send has to open the unit and cannot.
    EXPECT_EQ(SendToUnit(camera.m_Unit), USB2_ERR_TRANSFER);
    EXPECT_EQ(SendToUnit(camera.m_Unit), -1);
    EXPECT_EQ(bus.m_Fake.OpenHandles(), 0);

    bus.Plug(true);
    EXPECT_EQ(SendToUnit(camera.m_Unit), USB2_OK);
    // The second send uses the link the first one opened, hence two opens in total: one before the
    // unplug and one after.
    EXPECT_EQ(SendToUnit(camera.m_Unit), USB2_OK);
    EXPECT_EQ(bus.m_Fake.Opens(), 2);
    EXPECT_EQ(bus.m_Fake.OpenHandles(), 1);
}

TEST(Usb2Transport, DiscoveryAndTheProbeAgree)
{
    CFakeClock clock;
    CSimUsbBackend usb(clock);
    usb.AddPeripheral(std::make_shared<CSimUsb2Device>(SIMUSB2MODEL{"ZA12"}, 0));
    usb.AddPeripheral(std::make_shared<CSimUsb2Device>(SIMUSB2MODEL{"ZA12"}, 5));
    // Units that must not count: 3 cannot be opened, 1 has another base, 6 lacks a second IN
    // endpoint so its pipes do not resolve, and 7 has a tag that is no number. That leaves 0 and
    // 5.
    usb.AddPeripheral(std::make_shared<CSimUsb2Device>(SIMUSB2MODEL{"ZA12"}, 3))->m_Openable = false;
    usb.AddPeripheral(std::make_shared<CSimUsb2Device>(SIMUSB2MODEL{"ZB34"}, 1));
    usb.AddPeripheral(std::make_shared<CSimUsb2Device>(SIMUSB2MODEL{"ZA12"}, 6))->m_Endpoints = {0x01, 0x81};
    usb.AddPeripheral(std::make_shared<CSimUsb2Device>(SIMUSB2MODEL{"ZA12"}, 7))->m_Properties["ZM_UNIT"] = "x";
    CUsb2BareCamera camera("ZA12");
    camera.ProbeDevices();
    std::set<int32_t> probed;
    for (int32_t n = 0; n < camera.GetMaxDeviceCount(); ++n) {
        if (camera.IsDevicePresent(n))
            probed.insert(n);
    }
    EXPECT_EQ(probed, (std::set<int32_t>{0, 5}));
    std::set<int32_t> listed;
    const CUsbDeviceDirectory& directory = GetUsbDeviceDirectory();
    for (const USBDEVICEENTRY& entry : directory.ListDevices()) {
        // A listed entry need not open, so the directory is asked about each one, and other bases
        // are dropped because the probe looks for ZA12.
        if (entry.deviceBase == "ZA12" && directory.Opens(entry))
            listed.insert(entry.unit);
    }
    EXPECT_EQ(listed, probed);
}

}  // namespace
}  // namespace zmtest
