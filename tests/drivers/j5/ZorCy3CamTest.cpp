// The FX3 camera device against a simulated bridge: the vendor requests on
// the wire, the register buses, the frame reads and their faults.
#include "drivers/j5/ZorCy3Cam.h"
#include "tests/drivers/j5/Fx3TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

using namespace zmtest;

namespace {

// Control transfers match whatever their endpoint is; for other kinds the endpoint must match too,
// so a bulk query has to name one. The order of the transcript is kept, which lets tests compare
// whole sequences.
std::vector<SIMFX3TRANSFER> OfKind(const std::vector<SIMFX3TRANSFER>& transcript, int32_t kind, uint8_t endpoint = 0)
{
    std::vector<SIMFX3TRANSFER> found;
    for (const SIMFX3TRANSFER& t : transcript) {
        if (t.kind == kind && (kind == SIMFX3_CONTROL || t.endpoint == endpoint))
            found.push_back(t);
    }
    return found;
}

// The request headers sent on endpoint 0x01: (tag, address, length).
struct HEADER {
    std::string tag;
    uint64_t address;
    uint32_t length;
    // Lets EXPECT_EQ compare whole vectors of headers, order included.
    bool operator==(const HEADER&) const = default;
};

// gtest prints a failed comparison through this operator, with numbers in decimal: a header for
// 12288 bytes at 0x10000 shows as ZU3R@65536+12288.
std::ostream& operator<<(std::ostream& out, const HEADER& h)
{
    return out << h.tag << "@" << h.address << "+" << h.length;
}

std::vector<HEADER> Headers(const CSimFx3Device& device)
{
    std::vector<HEADER> headers;
    for (const SIMFX3TRANSFER& t : OfKind(device.Transcript(), SIMFX3_BULK, FX3_EP_REQUEST_OUT)) {
        FX3REQUESTHEADER h;
        // Only a transfer of exactly a header's size is taken for one; other traffic on the
        // endpoint is passed over.
        if (t.length != sizeof h)
            continue;
        std::memcpy(&h, t.data.data(), sizeof h);
        // The high half is widened before the shift, since shifting a 32-bit value by 32 is
        // undefined. Low 0x10 with high 1 gives 0x100000010.
        headers.push_back({std::string(h.Tag, 4), h.AddressLow | uint64_t(h.AddressHigh) << 32, h.Length});
    }
    return headers;
}

// Keeps the order of the transfers, so the result shows how a read was split up, such as three
// times 0x80000.
std::vector<size_t> Reads(const CSimFx3Device& device, uint8_t endpoint = FX3_EP_DATA_IN)
{
    std::vector<size_t> lengths;
    for (const SIMFX3TRANSFER& t : OfKind(device.Transcript(), SIMFX3_BULK, endpoint))
        lengths.push_back(t.length);
    return lengths;
}

// Puts the payload length at byte 16 of the status packet, where ReadImage looks for it, so a test
// can set a length without a status read; ReadStatusPacket overwrites it. The request only points
// into the buffer, which must outlive it and must not be resized meanwhile.
FX3FRAMEREQUEST FrameRequest(std::vector<uint8_t>& buffer, uint32_t payload)
{
    FX3FRAMEREQUEST request = {};
    std::memcpy(request.StatusPacket + 16, &payload, 4);
    request.ReceiveBuffer = buffer.data();
    request.BufferCapacity = uint32_t(buffer.size());
    return request;
}

// Gives each test its own bench, one simulated bridge with serial SER1, and a camera on it. The
// product ID is a parameter so that derived fixtures can run the same setup on another model.
class ZorCy3Cam : public ::testing::Test {
protected:
    explicit ZorCy3Cam(uint16_t productId = 0x3100) : m_Device(m_Bench.m_Usb.Add(productId, "Y54ZELT", "SER1"))
    {
        m_Camera = m_Bench.OpenCamera(m_Device);
    }
    // Unsigned subtraction gives the right span even if the clock wraps in between.
    uint32_t Elapsed(uint32_t since) const { return m_Bench.m_Clock.Now() - since; }

    // Must stay ahead of m_Device: members are initialised in declaration order, and m_Device is
    // made through this bench.
    CFx3Bench m_Bench;
    std::shared_ptr<CSimFx3Device> m_Device;
    std::unique_ptr<CZorCy3Cam> m_Camera;
};

}  // namespace

// ---- vendor requests --------------------------------------------------------------------

TEST_F(ZorCy3Cam, VendorRequestsGoOnTheWireAsTheBridgeTakesThem)
{
    struct CASE {
        const char* name;
        std::function<int32_t(CZorCy3Cam&)> call;
        uint8_t type, request;
        uint16_t value, index;
        // Left empty for reads, where the check of the data area is skipped.
        std::vector<uint8_t> data;  // the first bytes of the data area sent
    };
    uint8_t bytes[64] = {};
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    // For the I2C requests 0x30 and 0x31, value carries the byte count and index the bus address,
    // so WriteFpgaRegister(0x12, 0x34) is a three-byte write to 0x40. Byte order differs between
    // requests: WriteVendorD0 sends its value low byte first, WriteVendor3E sends both words high
    // byte first. WriteVendorD0 also splits 0x8025 into value 1 and index 0x25.
    const std::vector<CASE> cases = {
        {"I2cRead", [&](CZorCy3Cam& c) { return c.I2cRead(0x41, bytes, 2, 0); }, 0xC0, 0x31, 2, 0x41, {}},
        {"I2cWrite", [&](CZorCy3Cam& c) { const uint8_t b[2] = {7, 8}; return c.I2cWrite(0x5A, b, 2, 0); },
         0x40, 0x30, 2, 0x5A, {7, 8}},
        {"WriteVendorD0", [](CZorCy3Cam& c) { return c.WriteVendorD0(0x8025, 0x11223344); }, 0x40, 0xD0, 1, 0x25,
         {0x44, 0x33, 0x22, 0x11}},
        {"ReadVendorD1", [&](CZorCy3Cam& c) { return c.ReadVendorD1(0x0102, &u16); }, 0xC0, 0xD1, 0, 0x0102, {}},
        {"WriteFpgaRegister", [](CZorCy3Cam& c) { return c.WriteFpgaRegister(0x12, 0x34); }, 0x40, 0x30, 3, 0x40,
         {0x12, 0x00, 0x34}},
        {"WriteAuxDevice", [](CZorCy3Cam& c) { return c.WriteAuxDevice(5, 6); }, 0x40, 0x30, 2, 0x5A, {5, 6}},
        {"WriteVendor3C", [](CZorCy3Cam& c) { return c.WriteVendor3C(9); }, 0x40, 0x3C, 0, 0, {9}},
        {"ReadVendor3D", [&](CZorCy3Cam& c) { return c.ReadVendor3D(bytes); }, 0xC0, 0x3D, 0, 0, {}},
        {"WriteVendor3E", [](CZorCy3Cam& c) { return c.WriteVendor3E(0x1234, 0x5678); }, 0x40, 0x3E, 0, 0,
         {0x12, 0x34, 0x56, 0x78}},
        {"ReadVendor3F", [&](CZorCy3Cam& c) { return c.ReadVendor3F(0x0304, &u32); }, 0xC0, 0x3F, 0x0304, 0, {}},
        {"ReadDeviceInfo", [&](CZorCy3Cam& c) { return c.ReadDeviceInfo(bytes); }, 0xC0, 0xB0, 0, 0, {}},
        {"ReadDeviceInfo2", [&](CZorCy3Cam& c) { return c.ReadDeviceInfo2(bytes); }, 0xC0, 0xB1, 0, 0, {}},
        {"SendVendorCommandC0", [](CZorCy3Cam& c) { return c.SendVendorCommandC0(); }, 0x40, 0xC0, 0, 0, {0, 0}},
        {"ReadDeviceStatus", [&](CZorCy3Cam& c) { return c.ReadDeviceStatus(bytes); }, 0xC0, 0xC3, 0, 0, {}},
        {"SendVendorCommandCC", [](CZorCy3Cam& c) { return c.SendVendorCommandCC(); }, 0x42, 0xCC, 0, 0, {0, 0}},
    };
    for (const CASE& c : cases) {
        // Without this the count of one transfer below would include those of earlier cases.
        m_Device->ClearTranscript();
        EXPECT_EQ(c.call(*m_Camera), 1) << c.name;
        const std::vector<SIMFX3TRANSFER> sent = m_Device->Transcript();
        ASSERT_EQ(sent.size(), 1u) << c.name;
        const SIMFX3TRANSFER& t = sent[0];
        EXPECT_EQ(t.kind, SIMFX3_CONTROL) << c.name;
        EXPECT_EQ(t.requestType, c.type) << c.name;
        EXPECT_EQ(t.request, c.request) << c.name;
        EXPECT_EQ(t.value, c.value) << c.name;
        EXPECT_EQ(t.index, c.index) << c.name;
        // The data area is 64 bytes for each request, however few of them carry meaning.
        EXPECT_EQ(t.length, 64u) << c.name;
        if (!c.data.empty()) {
            EXPECT_EQ(std::vector<uint8_t>(t.data.begin(), t.data.begin() + long(c.data.size())), c.data) << c.name;
        }
    }
}

// The 16-bit value is built from two registers, 0x10 as the low byte and 0x11 as the high one:
// 0x34 | 0x12 << 8 = 0x1234. Each takes a one-byte write of the register number and then a
// two-byte read from 0x41, which makes four transfers.
TEST_F(ZorCy3Cam, FpgaReadPointsThenReadsTheSecondByte)
{
    m_Device->Fpga().m_Registers[0x10] = 0x34;
    m_Device->Fpga().m_Registers[0x11] = 0x12;
    uint16_t value = 0;
    ASSERT_EQ(m_Camera->ReadFpgaRegister16(&value), 1);
    EXPECT_EQ(value, 0x1234);
    const auto sent = m_Device->Transcript();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].request, 0x30);
    EXPECT_EQ(sent[0].value, 1);
    EXPECT_EQ(sent[0].data[0], 0x10);
    EXPECT_EQ(sent[1].request, 0x31);
    EXPECT_EQ(sent[1].index, 0x41);
    EXPECT_EQ(sent[1].value, 2);
}

TEST_F(ZorCy3Cam, VendorValuesComeBackAsWritten)
{
    uint16_t d1 = 0xFFFF;
    uint32_t f3 = 0;
    uint8_t aux = 0;
    uint8_t eeprom = 0;
    ASSERT_EQ(m_Camera->WriteVendorD0(0x8025, 0xBEEF), 1);
    ASSERT_EQ(m_Camera->WriteVendor3E(0x0203, 0xA55A), 1);
    ASSERT_EQ(m_Camera->WriteAuxDevice(0x21, 0x77), 1);
    const uint32_t before = m_Bench.m_Clock.Now();
    ASSERT_EQ(m_Camera->WriteEeprom(0x0100, 0x42), 1);
    // The bench's clock is simulated, so the time the EEPROM write waits can be checked exactly
    // and not just as a minimum.
    EXPECT_EQ(Elapsed(before), 14u);
    EXPECT_EQ(m_Camera->ReadVendorD1(0x8025, &d1), 1);
    EXPECT_EQ(d1, 0xBEEF);
    EXPECT_EQ(m_Camera->ReadVendor3F(0x0203, &f3), 1);
    EXPECT_EQ(f3, 0xA55Au);
    EXPECT_EQ(m_Camera->ReadAuxDevice(0x21, &aux), 1);
    EXPECT_EQ(aux, 0x77);
    EXPECT_EQ(m_Camera->ReadEeprom(0x0100, &eeprom), 1);
    EXPECT_EQ(eeprom, 0x42);
}

TEST_F(ZorCy3Cam, SerialNumberIsAtMostThirtyOnePrintableCharacters)
{
    struct CASE {
        std::string eeprom;
        int32_t result;
        std::u16string serial;
    };
    const std::string forty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
    // The first case is cut after 26 letters and five digits, 31 characters. An unprintable first
    // character is a failure that leaves the caller's buffer alone, while a later one just ends
    // the serial. The literal after \xff is split because A, B and C are hex digits and would be
    // read as part of the escape.
    const std::vector<CASE> cases = {
        {forty, 1, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"},
        {"\xff" "ABC", 0, u"untouched"},
        {"CAM-7\x01rest", 1, u"CAM-7"},
    };
    for (const CASE& c : cases) {
        m_Device->SetSerialInEeprom(c.eeprom);
        // GetSerialNumber would otherwise answer with the previous case's serial and not look at
        // the new EEPROM content.
        m_Camera->CloseDevice();  // empties the cache
        char16_t serial[FX3_SERIAL_LENGTH] = u"untouched";
        EXPECT_EQ(m_Camera->GetSerialNumber(serial), c.result) << c.eeprom;
        EXPECT_EQ(std::u16string(serial), c.serial) << c.eeprom;
    }
}

TEST_F(ZorCy3Cam, RepliesShortOfTheirLengthAreFailures)
{
    uint8_t block[64];
    std::memset(block, 0xAB, sizeof block);
    // One byte short of the 64 asked for is already a failure, and the caller's block keeps its
    // 0xAB fill.
    m_Device->QueueControlReply(std::vector<uint8_t>(63, 1));
    EXPECT_EQ(m_Camera->ReadDeviceInfo(block), 0);
    EXPECT_EQ(block[0], 0xAB);
    m_Device->QueueControlReply(std::vector<uint8_t>(1, 1));
    uint8_t pair[2] = {0xAB, 0xAB};
    EXPECT_EQ(m_Camera->I2cRead(0x41, pair, 2, 0), 0);
    EXPECT_EQ(pair[0], 0xAB);
    m_Device->QueueControlReply(std::vector<uint8_t>(10, 1));
    uint16_t d1 = 0xFFFF;
    EXPECT_EQ(m_Camera->ReadVendorD1(0x10, &d1), 0);
    // Unlike the two reads above, ReadVendorD1 clears its output when it fails; the 0xFFFF set
    // beforehand makes that visible.
    EXPECT_EQ(d1, 0);
    // A write of 65 bytes does not fit the 64-byte data area. The block is only 64 bytes long, so
    // the length has to be refused before the data is copied.
    EXPECT_EQ(m_Camera->I2cWrite(0x40, block, 65, 0), 0);
}

TEST_F(ZorCy3Cam, DeviceStatusFollowsItsScript)
{
    // Two values are scripted but three reads are made: the last value stays in force, so the
    // third read still gives 1.
    m_Device->ScriptStatus({3, 1});
    uint8_t status = 0;
    EXPECT_EQ(m_Camera->ReadDeviceStatus(&status), 1);
    EXPECT_EQ(status, 3);
    EXPECT_EQ(m_Camera->ReadDeviceStatus(&status), 1);
    EXPECT_EQ(m_Camera->ReadDeviceStatus(&status), 1);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(m_Device->RequestCount(0xC3), 3);
}

TEST_F(ZorCy3Cam, SpeedAndResetsReachTheBridge)
{
    const std::vector<std::pair<int32_t, int32_t>> speeds = {{USB_SPEED_SUPER_PLUS, 4}, {USB_SPEED_SUPER, 4},
                                                             {USB_SPEED_HIGH, 3}, {USB_SPEED_FULL, 2},
                                                             {USB_SPEED_LOW, 1}, {USB_SPEED_UNKNOWN, 0}};
    for (const auto& [link, code] : speeds) {
        m_Device->m_Speed = link;
        // Starting from -1 tells the code 0 of an unknown speed from an output that was never
        // written.
        int32_t speed = -1;
        EXPECT_EQ(m_Camera->GetDeviceSpeed(&speed), 1);
        EXPECT_EQ(speed, code) << link;
    }
    // Compared with a count taken here, so resets made while the camera was set up do not matter.
    const int32_t resets = m_Device->Resets();
    EXPECT_EQ(m_Camera->ResetDevice(), 1);
    EXPECT_EQ(m_Device->Resets(), resets + 1);
    EXPECT_EQ(m_Camera->ResetEndpoint(FX3_EP_DATA_IN), 1);
}

TEST_F(ZorCy3Cam, SelectingBeyondTheTableFailsAndClosesTheDevice)
{
    ASSERT_EQ(m_Camera->OpenDevice(), 1);
    // The bench holds one device, so index 1 is the first past the end. The failed selection
    // closes the handle but leaves the selected index at 0, and selecting 0 afterwards makes the
    // camera usable again.
    EXPECT_EQ(m_Camera->SelectDevice(1), 0);
    EXPECT_FALSE(m_Camera->IsDeviceOpen());
    EXPECT_EQ(m_Camera->GetSelectedIndex(), 0);
    EXPECT_EQ(m_Camera->SelectDevice(-1), 0);
    EXPECT_EQ(m_Camera->SelectDevice(0), 1);
    char16_t serial[FX3_SERIAL_LENGTH] = {};
    EXPECT_EQ(m_Camera->GetSerialNumber(serial), 1);
    EXPECT_EQ(std::u16string(serial), u"SER1");
}

// ---- frames ----------------------------------------------------------------------------------

TEST_F(ZorCy3Cam, StatusPacketThenFrameCarryTheFrameNumber)
{
    m_Device->Frames().SetSize(64, 48);
    std::vector<uint8_t> buffer(64 * 48);
    // The payload length starts at 0, so the 3072 (64 * 48) found below can only have come from
    // the status packet.
    FX3FRAMEREQUEST request = FrameRequest(buffer, 0);
    ASSERT_EQ(m_Camera->ReadStatusPacket(&request), 1);
    uint32_t payload = 0;
    std::memcpy(&payload, request.StatusPacket + 16, 4);
    EXPECT_EQ(payload, 64u * 48u);
    EXPECT_EQ(request.PacketWord, 1u);
    ASSERT_EQ(m_Camera->ReadImage(&request, 1000), 1);
    // Every 64-byte row starts with its frame's number, so a row left over from another frame
    // would show.
    for (int row = 0; row < 48; ++row) {
        uint32_t number = 0;
        std::memcpy(&number, buffer.data() + row * 64, 4);
        EXPECT_EQ(number, request.PacketWord) << row;
    }
    EXPECT_TRUE(m_Camera->IsDeviceOpen());  // the status read keeps the handle it opened
}

TEST_F(ZorCy3Cam, FramesAtARateComeOnTheTestClock)
{
    m_Device->SetFrameRate(10);
    m_Device->SetPayloadBytes(4096);
    std::vector<uint8_t> buffer(4096);
    FX3FRAMEREQUEST request = FrameRequest(buffer, 0);
    const uint32_t start = m_Bench.m_Clock.Now();
    for (uint32_t frame = 1; frame <= 3; ++frame) {
        ASSERT_EQ(m_Camera->ReadStatusPacket(&request), 1);
        ASSERT_EQ(m_Camera->ReadImage(&request, 1000), 1);
        EXPECT_EQ(request.PacketWord, frame);
    }
    // At 10 frames a second each frame takes 100 ms of the simulated clock, so three end at
    // exactly 300.
    EXPECT_EQ(Elapsed(start), 300u);
}

namespace {

// A head's frame as it leaves the head: rows of the source turned by the
// orientation (3 and 4 bottom-up, 2 and 4 each row's pixels reversed), each
// source row starting with the frame's number (bytes 0-3) and its row number
// (bytes 4-5), every other byte the level's.
std::vector<uint8_t> HeadFrame(int32_t width, int32_t height, int32_t pixel, int32_t orientation, uint32_t number,
                               uint32_t level)
{
    std::vector<uint8_t> frame(size_t(width) * height * pixel);
    const bool flipped = orientation == 3 || orientation == 4;
    const bool mirrored = orientation == 2 || orientation == 4;
    for (int32_t y = 0; y < height; ++y) {
        // Works backwards from each place in the sent frame to the source row and column that land
        // there. At height 6, a flipped frame's row 0 comes from source row 5.
        const int32_t row = flipped ? height - 1 - y : y;
        for (int32_t x = 0; x < width; ++x) {
            const int32_t column = mirrored ? width - 1 - x : x;
            for (int32_t k = 0; k < pixel; ++k) {
                // Byte offset within the source row. Mirroring moves whole pixels and keeps the
                // bytes inside each in order, so at 16 bits and width 16 the low half of the frame
                // number ends up in the last pixel sent and the high half in the one before it.
                const int32_t b = column * pixel + k;
                const uint32_t value = b < 4   ? number >> (8 * b)
                                       : b < 6 ? uint32_t(row) >> (8 * (b - 4))
                                               : level >> (8 * k);
                frame[(size_t(y) * width + x) * pixel + k] = uint8_t(value);
            }
        }
    }
    return frame;
}

}  // namespace

// Frame after frame, at both depths and in every orientation, with the level
// changing between frames: each frame leaves the head whole and numbered.
TEST_F(ZorCy3Cam, HeadFramesOneAfterAnotherCarryTheirNumbersWhereverTheHeadTurnsThem)
{
    constexpr int32_t width = 16;
    constexpr int32_t height = 6;
    uint8_t* registers = m_Device->Fpga().m_Registers;
    // The registers are single bytes, so the size used here has to stay below 256.
    registers[68] = width;
    registers[64] = height;
    // Sized for the deeper format, 192 bytes; at 8 bits a frame fills only the first 96.
    std::vector<uint8_t> buffer(size_t(width) * height * 2);
    for (const int32_t depth : {8, 16}) {
        registers[60] = depth == 16 ? 2 : 0;
        for (const int32_t orientation : {0, 2, 3, 4}) {
            m_Device->ActAsHead(orientation);
            for (const uint32_t level : {100u, 100u, 100u, 300u, 300u}) {
                m_Device->Frames().SetExposure(double(level));
                // Built anew for each frame so that no payload length or packet word of the
                // previous one is carried over.
                FX3FRAMEREQUEST request = FrameRequest(buffer, 0);
                ASSERT_EQ(m_Camera->ReadStatusPacket(&request), 1);
                ASSERT_EQ(m_Camera->ReadImage(&request, 1000), 1);
                // A level beyond the pixel's range is held at its maximum: 300 shows as 255 at 8
                // bits and stays 300 at 16.
                const uint32_t shown = std::min(level, depth == 8 ? 255u : 65535u);
                const std::vector<uint8_t> expected =
                    HeadFrame(width, height, depth / 8, orientation, request.PacketWord, shown);
                const std::vector<uint8_t> sent(buffer.begin(), buffer.begin() + ptrdiff_t(expected.size()));
                EXPECT_EQ(sent, expected) << "depth " << depth << ", orientation " << orientation << ", frame "
                                          << request.PacketWord;
            }
        }
    }
}

TEST_F(ZorCy3Cam, BridgeUnpluggedBetweenStatusAndImageSendsTheNextFrameWhenBack)
{
    m_Device->Frames().SetSize(64, 48);
    std::vector<uint8_t> buffer(64 * 48);
    FX3FRAMEREQUEST request = FrameRequest(buffer, 0);
    ASSERT_EQ(m_Camera->ReadStatusPacket(&request), 1);
    const uint32_t lost = request.PacketWord;
    m_Device->Unplug();
    EXPECT_EQ(m_Camera->ReadImage(&request, 1000), 0);
    // Drops the handle from before the unplugging; the next ReadStatusPacket opens one of its own.
    m_Camera->CloseDevice();
    m_Device->Replug();

    // The frame under way went with the power: the next status packet is a
    // newer frame's, not bytes of the lost one.
    request = FrameRequest(buffer, 0);
    ASSERT_EQ(m_Camera->ReadStatusPacket(&request), 1);
    uint32_t payload = 0;
    std::memcpy(&payload, request.StatusPacket + 16, 4);
    EXPECT_EQ(payload, 64u * 48u);
    // Asks only for a later number, because how many frames pass while the bridge is away is not
    // fixed here.
    EXPECT_GT(request.PacketWord, lost);
    ASSERT_EQ(m_Camera->ReadImage(&request, 1000), 1);
    uint32_t number = 0;
    // The last row, at offset 3008, shows that the new frame arrived to its end.
    std::memcpy(&number, buffer.data() + 47 * 64, 4);
    EXPECT_EQ(number, request.PacketWord);
}

TEST_F(ZorCy3Cam, ImagePayloadIsReadWholeInQueuedChunks)
{
    m_Device->Frames().SetSize(1024, 1536);  // 1.5 MiB
    std::vector<uint8_t> buffer(1024 * 1536);
    FX3FRAMEREQUEST request = FrameRequest(buffer, 0);
    ASSERT_EQ(m_Camera->ReadStatusPacket(&request), 1);
    // The status packet is read on the same endpoint and would otherwise be listed among the image
    // reads.
    m_Device->ClearTranscript();
    ASSERT_EQ(m_Camera->ReadImage(&request, 1000), 1);
    // 1024 * 1536 is 0x180000, which is exactly three transfers of 0x80000 with no shorter one at
    // the end.
    EXPECT_EQ(Reads(*m_Device), (std::vector<size_t>{0x80000, 0x80000, 0x80000}));
    uint32_t last = 0;
    std::memcpy(&last, buffer.data() + 1535 * 1024, 4);
    EXPECT_EQ(last, request.PacketWord);
}

// A payload of 0 succeeds with nothing to do, and one of 4097 fails against a capacity of 4096.
// Both are decided before any transfer is made, which the empty transcript proves.
TEST_F(ZorCy3Cam, ImagePayloadOutsideTheBufferMovesNothing)
{
    std::vector<uint8_t> buffer(4096);
    FX3FRAMEREQUEST empty = FrameRequest(buffer, 0);
    EXPECT_EQ(m_Camera->ReadImage(&empty, 1000), 1);
    FX3FRAMEREQUEST tooLong = FrameRequest(buffer, 4097);
    EXPECT_EQ(m_Camera->ReadImage(&tooLong, 1000), 0);
    EXPECT_TRUE(m_Device->Transcript().empty());
}

TEST_F(ZorCy3Cam, ImageRequestAsksForWholeBlocksInOneHeader)
{
    std::vector<uint8_t> buffer(114688);
    FX3FRAMEREQUEST request = FrameRequest(buffer, 0);
    uint64_t count = 100000;
    ASSERT_EQ(m_Camera->ReadImageRequest(&request, &count, 1000), 1);
    // The count is updated to the length really asked for. 100000 goes up to seven blocks of
    // 16384, since six hold only 98304.
    EXPECT_EQ(count, 114688u);
    EXPECT_EQ(Headers(*m_Device), (std::vector<HEADER>{{"ZU3R", 0, 114688}}));
    EXPECT_EQ(Reads(*m_Device), std::vector<size_t>{114688});

    m_Device->ClearTranscript();
    // The capacity is checked against the rounded length, not the 100000 requested, so one byte
    // less than 114688 is refused before anything is sent.
    request.BufferCapacity = 114687;
    count = 100000;
    EXPECT_EQ(m_Camera->ReadImageRequest(&request, &count, 1000), 0);
    EXPECT_TRUE(m_Device->Transcript().empty());
}

class ZorCy3Cam3310 : public ZorCy3Cam {
protected:
    ZorCy3Cam3310() : ZorCy3Cam(0x3310) {}
};

// On this model 5 MiB goes as 4 MiB and 1 MiB, each read with its own header. Both headers carry
// address 0, and the count, already a whole number of blocks, is not raised.
TEST_F(ZorCy3Cam3310, ImageRequestSendsAHeaderPerChunk)
{
    std::vector<uint8_t> buffer(5 << 20);
    FX3FRAMEREQUEST request = FrameRequest(buffer, 0);
    uint64_t count = 5 << 20;
    ASSERT_EQ(m_Camera->ReadImageRequest(&request, &count, 1000), 1);
    EXPECT_EQ(Headers(*m_Device), (std::vector<HEADER>{{"ZU3R", 0, 4 << 20}, {"ZU3R", 0, 1 << 20}}));
    EXPECT_EQ(Reads(*m_Device), (std::vector<size_t>{4 << 20, 1 << 20}));
}

TEST_F(ZorCy3Cam, LargeRequestsRoundUpAndMoveDeviceMemory)
{
    std::vector<uint8_t> buffer(12288);
    // The rounding here adds a block even to an exact multiple of 4096: 8192 becomes 12288, which
    // is why the buffer is that large.
    ASSERT_EQ(m_Camera->ReadImageRequestLarge(0x10000, buffer.data(), uint32_t(buffer.size()), 8192), 1);
    EXPECT_EQ(Headers(*m_Device), (std::vector<HEADER>{{"ZU3R", 0x10000, 12288}}));
    // A step of 997 samples 13 bytes at differing offsets within the 4096-byte blocks, enough to
    // show data from a wrong address.
    for (size_t i = 0; i < buffer.size(); i += 997)
        EXPECT_EQ(buffer[i], CSimFx3Device::MemoryPattern(0x10000 + i)) << i;

    std::vector<uint8_t> data(4096 * 2, 0x5C);
    ASSERT_EQ(m_Camera->WriteDataRequest(0x20000, data.data(), uint32_t(data.size()), 4096), 1);
    // Only 4096 bytes were asked for, but the write is rounded up to 8192, so the last byte of the
    // second block must have arrived too.
    EXPECT_EQ(m_Device->MemoryAt(0x20000 + 8191), 0x5C);
    EXPECT_EQ(m_Camera->WriteDataRequest(0x20000, data.data(), uint32_t(data.size()), 8192), 0);  // needs 12288
    EXPECT_EQ(m_Camera->ReadImageRequestLarge(0, buffer.data(), 12287, 8192), 0);
    // Nothing is left open after these calls, in contrast to a successful ReadStatusPacket, which
    // keeps its handle.
    EXPECT_FALSE(m_Camera->IsDeviceOpen());
}

TEST_F(ZorCy3Cam, SixteenMebibyteChunkGoesAsFourRequestsUnderOneHeader)
{
    std::vector<uint8_t> buffer(16 << 20);
    // One byte below 16 MiB rounds up to exactly 16 MiB; asking for the full size would add
    // another block and overrun the buffer's capacity.
    ASSERT_EQ(m_Camera->ReadImageRequestLarge(0x1000, buffer.data(), uint32_t(buffer.size()), (16 << 20) - 1), 1);
    EXPECT_EQ(Headers(*m_Device), (std::vector<HEADER>{{"ZU3R", 0x1000, 16 << 20}}));
    EXPECT_EQ(Reads(*m_Device), (std::vector<size_t>(4, 4 << 20)));
    // The last byte follows the memory pattern from the header's address, so the four reads were
    // placed one after another without a gap.
    EXPECT_EQ(buffer.back(), CSimFx3Device::MemoryPattern(0x1000 + (16 << 20) - 1));
}

TEST_F(ZorCy3Cam, AuxPipeReadsItsLength)
{
    m_Device->SetAuxBytes(256);
    std::vector<uint8_t> buffer(512);
    FX3FRAMEREQUEST request = FrameRequest(buffer, 0);
    request.AuxLength = 256;
    EXPECT_EQ(m_Camera->ReadAuxPipe(&request), 1);
    EXPECT_EQ(buffer[255], 255);
    request.AuxLength = 300;
    EXPECT_EQ(m_Camera->ReadAuxPipe(&request), 0);  // only 256 came
    // One byte more than the buffer's 512, so this fails on capacity, while the 300 above fits but
    // gets too little data.
    request.AuxLength = 513;
    EXPECT_EQ(m_Camera->ReadAuxPipe(&request), 0);
}

// ---- faults ---------------------------------------------------------------------------------------

TEST_F(ZorCy3Cam, FailedTransfersFailTheirRead)
{
    struct CASE {
        const char* name;
        uint8_t endpoint;
        int32_t fault;
        int32_t after;
        bool request;              // a tagged request, else a payload read
        uint32_t minimumMs;        // the test clock moved at least this far
        int32_t endedStatus;       // how the failing transfer ended
    };
    // The stuck read ends after the 700 ms passed in, but a stuck header waits 3000 ms whatever
    // the caller's timeout. The short cases end as completed transfers, so the read has to compare
    // byte counts and cannot rely on the status alone.
    const std::vector<CASE> cases = {
        {"stuck read", 0x81, SIMFX3_STUCK, 0, false, 700, USB_CANCELLED},
        {"stuck header", 0x01, SIMFX3_STUCK, 0, true, 3000, USB_CANCELLED},
        {"refused", 0x81, SIMFX3_REFUSED, 0, false, 0, USB_REFUSED},
        {"stall", 0x81, SIMFX3_STALL, 1, false, 0, USB_STALL},
        {"short", 0x81, SIMFX3_SHORT, 1, false, 0, USB_COMPLETED},
        {"short request", 0x81, SIMFX3_SHORT, 0, true, 0, USB_COMPLETED},
        {"unplug", 0x81, SIMFX3_UNPLUG, 1, false, 0, USB_NO_DEVICE},
    };
    for (const CASE& c : cases) {
        // Each case gets a new bench, because an unplugged device or a leftover fault would spoil
        // the cases after it.
        CFx3Bench bench;
        auto device = bench.m_Usb.Add(0x3100, "Y54ZELT");
        device->SetPayloadBytes(3 * 0x80000);
        auto camera = bench.OpenCamera(device);
        std::vector<uint8_t> buffer(3 * 0x80000);
        FX3FRAMEREQUEST request = FrameRequest(buffer, 0);
        if (!c.request) {
            ASSERT_EQ(camera->ReadStatusPacket(&request), 1) << c.name;
        }
        device->ClearTranscript();
        // Set only after the status packet has been read, as that uses endpoint 0x81 too and would
        // take the fault meant for the image.
        device->SetFault(c.endpoint, c.fault, 1, c.after);
        const uint32_t start = bench.m_Clock.Now();
        uint64_t count = buffer.size();
        const int32_t result =
            c.request ? camera->ReadImageRequest(&request, &count, 700) : camera->ReadImage(&request, 700);
        EXPECT_EQ(result, 0) << c.name;
        EXPECT_GE(bench.m_Clock.Now() - start, c.minimumMs) << c.name;
        bool ended = false;
        for (const SIMFX3TRANSFER& t : device->Transcript()) {
            // A status of -1 marks a transfer still under way. If the read returned with one
            // queued, the bridge could go on filling a buffer that its owner has since freed.
            EXPECT_NE(t.status, -1) << c.name << ": a transfer outlived the read";
            if (t.kind == SIMFX3_BULK && t.endpoint == c.endpoint && t.status == c.endedStatus)
                ended = true;
        }
        EXPECT_TRUE(ended) << c.name;
    }
}

TEST_F(ZorCy3Cam, SilentStatusEndpointIsPulsedFifteenTimes)
{
    m_Device->SetFault(0x81, SIMFX3_STUCK);
    std::vector<uint8_t> buffer(64);
    FX3FRAMEREQUEST request = FrameRequest(buffer, 0);
    const uint32_t start = m_Bench.m_Clock.Now();
    EXPECT_EQ(m_Camera->ReadStatusPacket(&request), 0);
    // Each of the 15 rounds waits 400 ms for the packet and 10 ms more around its pulse, 6150 ms
    // in all.
    EXPECT_EQ(Elapsed(start), 15u * (400 + 10));
    std::vector<std::pair<uint8_t, uint8_t>> pulses;
    for (int i = 0; i < 15; ++i) {
        pulses.emplace_back(0x6C, 1);
        pulses.emplace_back(0x6C, 0);
    }
    EXPECT_EQ(m_Device->Fpga().m_Writes, pulses);
    // One more than the number of pulses.
    EXPECT_EQ(m_Device->RequestCount(0xC2), 16);
    EXPECT_FALSE(m_Camera->IsDeviceOpen());  // it opened the handle, it closed it
}

class ZorCy3Cam32D0 : public ZorCy3Cam {
protected:
    ZorCy3Cam32D0() : ZorCy3Cam(0x32D0) {}
};

// This model gets no retries: a single wait of 400 ms, one 0xC0 request, and no writes to the
// FPGA, where the 0x3100 pulses register 0x6C in each round.
TEST_F(ZorCy3Cam32D0, SilentStatusEndpointGetsOneCommandAndGivesUp)
{
    m_Device->SetFault(0x81, SIMFX3_STUCK);
    std::vector<uint8_t> buffer(64);
    FX3FRAMEREQUEST request = FrameRequest(buffer, 0);
    const uint32_t start = m_Bench.m_Clock.Now();
    EXPECT_EQ(m_Camera->ReadStatusPacket(&request), 0);
    EXPECT_EQ(Elapsed(start), 400u);
    EXPECT_EQ(m_Device->RequestCount(0xC0), 1);
    EXPECT_TRUE(m_Device->Fpga().m_Writes.empty());
}

TEST_F(ZorCy3Cam, UnpluggedBridgeFailsEveryRequest)
{
    m_Device->Unplug();
    uint8_t value = 0;
    EXPECT_EQ(m_Camera->ReadFpgaRegister(0x10, &value), 0);
    EXPECT_EQ(m_Camera->WriteFpgaRegister(0x10, 1), 0);
    EXPECT_EQ(m_Camera->OpenDevice(), 0);
    // Index 0 is valid while the bridge is plugged in, so this fails because the device cannot be
    // reached and not because of the index.
    EXPECT_EQ(m_Camera->SelectDevice(0), 0);
    int32_t speed = 0;
    EXPECT_EQ(m_Camera->GetDeviceSpeed(&speed), 0);
}

TEST_F(ZorCy3Cam, StalledRequestsFail)
{
    // The fault is set for one transfer on the control endpoint. The first request fails and the
    // second succeeds, so a stall does not leave the camera unusable.
    m_Device->SetFault(0, SIMFX3_STALL, 1);
    uint8_t block[64] = {};
    EXPECT_EQ(m_Camera->ReadDeviceInfo(block), 0);
    EXPECT_EQ(m_Camera->ReadDeviceInfo(block), 1);
    m_Device->SetFault(0, SIMFX3_REFUSED, 1);
    EXPECT_EQ(m_Camera->SendVendorCommandCC(), 0);
}
