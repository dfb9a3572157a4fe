// The register paths of the USB2 cameras against a simulated camera: the
// bytes every path sends, what each read makes of the reply, the refusals,
// the failed replies and the pauses on the test clock.
#include "tests/drivers/usb2/Usb2TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

namespace zmtest {
namespace {

using PathBytes = std::vector<uint8_t>;

// Shared and writable: the tests flip single entries and then set them back to zero, because a
// flag left on would let another test's refusal case through.
REGISTER_CAPS g_Caps[REGISTER_CAPS_PAGED_ENTRIES] = {};

// One command and what it must leave behind. The result is 1 for success, so actions whose call
// answers 0 for success translate it inside their lambda.
struct PATHGOLDENCASE {
    const char* name;
    SIMUSB2MODEL model;
    std::function<int32_t(CUsb2Rig&)> act;
    int32_t result;
    std::vector<PathBytes> blocks;  // pipe 0, each without its zero tail
    size_t replyReads;          // pipe 1
    uint32_t elapsedMs;         // on the test clock
};

// Runs each action on a camera of its own and compares the command blocks, the number of reply
// reads and the time spent pausing. Exact equality on the clock means an added or a dropped pause
// fails as surely as a wrong byte.
TEST(Usb2RegisterPath, EveryPathSendsItsGoldenBlocks)
{
    const SIMUSB2MODEL plain{"ZA12"};
    // After the name and the register scheme, the three flags stand for paged registers, the CCD
    // timing path and the 16-bit FPGA path, in that order.
    const SIMUSB2MODEL ccd{"ZA12", SIMUSB2_REG8, false, true};
    const SIMUSB2MODEL fpga16{"ZA12", SIMUSB2_REG8, false, false, true};
    const SIMUSB2MODEL paged{"ZA12", SIMUSB2_REG8, true};
    // The paged read looks up its entry before sending. With this flag at zero the same call for
    // 456 is refused, as RefusalsSendNothing shows.
    g_Caps[456].readable = 1;
    const PathBytes serial(70, 0x5A);
    // The block holds the command byte and 63 data bytes, so of the 70 bytes handed over the last
    // 7 do not go out, and no second block follows.
    PathBytes serialBlock(64, 0x5A);
    serialBlock[0] = 0x04;
    // Timing blocks carry a bit count, then ten address bits with the value above them, low byte
    // first. For 300 and 0x12345 the value is cut to 16 bits, 0x2345; 0x2345 << 10 | 0x12C is
    // 0x8D152C, sent as 2C 15 8D, and 10 + 16 gives the count 0x1A. Address 5 keeps six value
    // bits, so 0x7F goes out as 0x3F. Paged addresses split into page and register: 456 is 0x1C8,
    // page 1 and register 0xC8. Frame size 1311744 is 0x140400, sent as 00 04 14.
    const PATHGOLDENCASE cases[] = {
        {"frame size", plain, [](CUsb2Rig& r) { r.camera.m_TransferSize = 1311744; return r.camera.WriteFrameSize(); },
         1, {{0x09, 0x00, 0x04, 0x14}}, 0, 0},
        {"board read", plain, [](CUsb2Rig& r) { uint8_t b = 0; return r.camera.ReadRegister16(0x1800, &b); },
         1, {{0x41, 0x51, 0x02, 0x01, 0x18}}, 2, 12},
        {"board write", plain, [](CUsb2Rig& r) { return r.camera.WriteRegister16(0x1900, 0x7E); },
         1, {{0x40, 0x51, 0x03, 0x19, 0x00, 0x7E}}, 0, 10},
        {"KEZ I/O write", plain, [](CUsb2Rig& r) { return Usb2KezWriteIo(r.camera.m_Unit, 5, 0xAA); },
         1, {{0x40, 0x51, 0x03, 0x18, 0x05, 0xAA}}, 0, 10},
        {"KEZ I/O read", plain, [](CUsb2Rig& r) { uint8_t b = 0; return Usb2KezReadIo(r.camera.m_Unit, 0x20, &b); },
         1, {{0x41, 0x51, 0x02, 0x01, 0x18, 0x20}}, 2, 12},
        {"timing 26 bits", ccd, [](CUsb2Rig& r) { return r.camera.WriteTimingRegister(300, 0x12345); },
         1, {{0x04, 0x1A, 0x2C, 0x15, 0x8D}}, 0, 0},
        {"timing 16 bits", ccd, [](CUsb2Rig& r) { return r.camera.WriteTimingRegister(5, 0x7F); },
         1, {{0x04, 0x10, 0x05, 0xFC}}, 0, 0},
        {"timing 32 bits", ccd, [](CUsb2Rig& r) { return r.camera.WriteTimingRegister(1023, 0x3FFFFF); },
         1, {{0x04, 0x20, 0xFF, 0xFF, 0xFF, 0xFF}}, 0, 0},
        {"QK54 FPGA write", fpga16, [](CUsb2Rig& r) { return Usb2WriteFpga16(r.camera.m_Unit, 16, 0x1234, 16); },
         1, {{0x25, 0x10, 0x34, 0x12}}, 0, 0},
        {"PK65 paged read", paged, [](CUsb2Rig& r) { uint32_t v = 0; return Usb2ReadPaged(r.camera.m_Unit, g_Caps, 456, &v); },
         1, {{0x04, 0xF0, 0x00, 0x01}, {0x0C, 0xC8}}, 2, 0},
        {"PK65 paged write", paged, [](CUsb2Rig& r) { return Usb2WritePaged(r.camera.m_Unit, 0x2C8, 0xBEEF); },
         1, {{0x04, 0xF0, 0x00, 0x02}, {0x04, 0xC8, 0xBE, 0xEF}}, 0, 0},
        {"serial of 70 bytes", plain, [&](CUsb2Rig& r) {
             // The session supplies the handle and has to stay in scope until the write has
             // returned.
             CUsb2Session s(r.camera.m_Unit);
             return Usb2WriteSerial(s.Handle(), 70, serial.data()) == 0 ? 1 : 0; },
         1, {serialBlock}, 0, 0},
        {"transfer mode", plain, [](CUsb2Rig& r) { return r.camera.SetTransfer16Bit(5); }, 1, {{0x0A, 0x01}}, 0, 0},
        {"reset", plain, [](CUsb2Rig& r) { return r.camera.ResetDevice(); }, 1, {{0x06}}, 0, 0},
        {"start", plain, [](CUsb2Rig& r) { return r.camera.StartTransfer(); }, 1, {{0x01}}, 0, 0},
        {"I/O 7 is port 15", plain, [](CUsb2Rig& r) { uint8_t b = 0; return r.camera.ReadIo(7, &b); },
         1, {{0x21, 0x0F}}, 2, 10},
        {"I/O write", plain, [](CUsb2Rig& r) { return r.camera.WriteIo(0, 0x55); }, 1, {{0x20, 0x08, 0x55}}, 0, 10},
        {"sensor write", plain, [](CUsb2Rig& r) { return r.camera.WriteSensorRegister(43, 0x1234); },
         1, {{0x04, 0x2B, 0x12, 0x34}}, 0, 0},
        {"data block", plain, [](CUsb2Rig& r) { uint8_t b[4]; return r.camera.ReadDataBlock(0x2D, 1, 0x0107, 2, b) == 0; },
         1, {{0x41, 0x2D, 0x01, 0x02, 0x07}}, 2, 0},
    };
    for (const PATHGOLDENCASE& c : cases) {
        SCOPED_TRACE(c.name);
        // A new rig for each case keeps the transcript and the clock free of what earlier cases
        // sent or waited.
        CUsb2Rig rig(c.model);
        // Taken after the rig is built, so that only the action's own pauses are counted.
        const uint32_t start = rig.clock.Now();
        EXPECT_EQ(c.act(rig), c.result);
        EXPECT_EQ(rig.Commands(), c.blocks);
        // The golden blocks are compared without their zero tails, so a short transfer would look
        // the same there. The length check is what proves that full 64-byte blocks were sent.
        for (const SIMUSB2TRANSFER& t : rig.On(0))
            EXPECT_EQ(t.length, 64u);
        EXPECT_EQ(rig.On(1).size(), c.replyReads);
        EXPECT_EQ(rig.clock.Now() - start, c.elapsedMs);
    }
    // The checks above are all EXPECTs, which carry on after a failure, so the flag is cleared
    // even when a case fails.
    g_Caps[456].readable = 0;
}

// Checks the composed bytes alone, with no camera involved. Byte order is the main trap: the
// 16-bit sensor paths put address and value high byte first, while the LE camera path and SERIAL48
// put the low byte first, so 0x1234 becomes 34 12. The 16-bit sensor reads fill the value's place
// with 0x88, twice for a word and once for a byte.
TEST(Usb2RegisterPath, ComposersFollowTheirLayouts)
{
    struct ROW {
        USB2PATH path;
        uint32_t address;
        uint32_t value;
        // Just the leading bytes; the rest of the block is expected to be zero.
        PathBytes head;
    };
    const ROW rows[] = {
        {USB2_PATH_SENSOR16_READ, 0x3012, 0, {0x0C, 0x30, 0x12, 0x88, 0x88}},
        {USB2_PATH_SENSOR16_WRITE, 0x3012, 0xABCD, {0x04, 0x30, 0x12, 0xAB, 0xCD}},
        {USB2_PATH_SENSOR16_BYTE_READ, 0x3012, 0, {0x0C, 0x30, 0x12, 0x88}},
        {USB2_PATH_SENSOR16_BYTE_WRITE, 0x3012, 0x5A, {0x04, 0x30, 0x12, 0x5A}},
        {USB2_PATH_BYTE_READ, 0x05, 0, {0x0C, 0x05}},
        {USB2_PATH_BYTE_WRITE, 0x05, 0xAB, {0x04, 0x05, 0xAB}},
        {USB2_PATH_CAMERA_LE_READ, 0x05, 0, {0x0C, 0x05}},
        {USB2_PATH_CAMERA_LE_WRITE, 0x05, 0x1234, {0x04, 0x05, 0x34, 0x12}},
        {USB2_PATH_STATUS_READ, 0, 0, {0x0C, 0x00}},
        {USB2_PATH_SERIAL48, 0x1234, 0xABCDEF, {0x04, 0x30, 0xFE, 0x34, 0x12, 0xEF, 0xCD, 0xAB}},
        {USB2_PATH_CONTROL_WORD, 0, 0xBEEF, {0x32, 0xBE, 0xEF}},
        {USB2_PATH_SENSOR_WORD, 0, 0x01020304, {0x31, 0x01, 0x02, 0x03, 0x04}},
        {USB2_PATH_TRIGGER_MODE, 0, 1, {0x28, 0x01}},
        {USB2_PATH_FPGA8_READ, 14, 0, {0x26, 0x0E}},
        {USB2_PATH_FPGA8_WRITE, 14, 5, {0x25, 0x0E, 0x05}},
        {USB2_PATH_FPGA16_READ, 16, 0, {0x26, 0x10}},
        {USB2_PATH_IO_READ, 15, 0, {0x21, 0x0F}},
        {USB2_PATH_BOARD_READ, 0x1E05, 0, {0x41, 0x51, 0x02, 0x01, 0x1E, 0x05}},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(int(row.path));
        const USB2_COMMAND_BLOCK block = Usb2ComposePath(row.path, row.address, row.value);
        PathBytes expected = row.head;
        // Padding to the full 64 bytes makes a stray byte anywhere behind the head fail the
        // comparison.
        expected.resize(64, 0);
        EXPECT_EQ(PathBytes(block.bytes, block.bytes + 64), expected);
    }
}

// What is written through a path reads back through its read path, the
// simulated camera keeping the register as the model lays it out.
TEST(Usb2RegisterPath, ReadsTakeTheirValueFromTheReplyAsTheModelLaysItOut)
{
    // The model's register scheme has to match the pair of paths, since the simulated camera
    // stores and answers a register in the layout of its scheme.
    struct ROW {
        SIMUSB2MODEL model;
        USB2PATH write;
        USB2PATH read;
        uint32_t address;
        uint32_t value;
    };
    // Word values have two different bytes, so a read that swapped them would not return what was
    // written.
    const ROW rows[] = {
        {{"ZA12"}, USB2_PATH_SENSOR8_WRITE, USB2_PATH_SENSOR8_READ, 0x2B, 0x1234},
        {{"ZA12", SIMUSB2_ADDR16}, USB2_PATH_SENSOR16_WRITE, USB2_PATH_SENSOR16_READ, 0x3012, 0xA55A},
        {{"ZA12", SIMUSB2_ADDR16_BYTE}, USB2_PATH_SENSOR16_BYTE_WRITE, USB2_PATH_SENSOR16_BYTE_READ, 0x3012, 0xC3},
        {{"ZA12", SIMUSB2_REG8_BYTE}, USB2_PATH_BYTE_WRITE, USB2_PATH_BYTE_READ, 0x05, 0x81},
        {{"ZA12", SIMUSB2_REG8_LE}, USB2_PATH_CAMERA_LE_WRITE, USB2_PATH_CAMERA_LE_READ, 0x05, 0x1234},
        {{"ZA12"}, USB2_PATH_FPGA8_WRITE, USB2_PATH_FPGA8_READ, 14, 0x05},
        {{"ZA12", SIMUSB2_REG8, false, false, true}, USB2_PATH_FPGA16_WRITE, USB2_PATH_FPGA16_READ, 16, 0x1234},
        {{"ZA12"}, USB2_PATH_IO_WRITE, USB2_PATH_IO_READ, 12, 0x9C},
        {{"ZA12"}, USB2_PATH_BOARD_WRITE, USB2_PATH_BOARD_READ, 0x1E00, 0x4B},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(int(row.read));
        CUsb2Rig rig(row.model);
        EXPECT_EQ(Usb2WritePath(rig.camera.m_Unit, row.write, row.address, row.value), 1);
        // No row uses this value, so a read that reports success without storing anything is
        // caught.
        uint32_t value = 0xDEAD;
        EXPECT_EQ(Usb2ReadPath(rig.camera.m_Unit, row.read, row.address, &value), 1);
        EXPECT_EQ(value, row.value);
    }
}

// Calls the camera's own members and compares them with state planted in the simulated device, or
// looks in the device for what they wrote. Return conventions differ: register and I/O members
// answer 1 for success, ReadDataBlock answers 0, and SetMirrorV answers 0 although it stores the
// flag.
TEST(Usb2RegisterPath, BaseMembersAnswerFromTheCamera)
{
    CUsb2Rig rig(SIMUSB2MODEL{"ZA12", SIMUSB2_REG8, false, true});
    rig.device->m_Sensor[44] = 0x12C5;
    rig.device->m_Io[11] = 0x3C;
    rig.device->PutBoardText(0x1E00, "QK54");
    // The gain is the low seven bits of the register: 0x12C5 & 0x7F is 0x45, which agrees with the
    // maximum of 127 reported for register 43. Registers outside the gain set answer 0.
    EXPECT_EQ(rig.camera.GetColorGain(44), 0x45u);
    EXPECT_EQ(rig.camera.GetColorGain(47), 0u);
    EXPECT_EQ(rig.camera.GetColorGainMax(43), 127u);
    EXPECT_EQ(rig.camera.GetColorGainMax(42), 0u);
    uint8_t byte = 0;
    // The I/O index counts from port 8, so index 3 reads port 11. ReadIoPort and WriteIoPort take
    // the port number itself.
    EXPECT_EQ(rig.camera.ReadIo(3, &byte), 1);
    EXPECT_EQ(byte, 0x3C);
    // The text starts at 0x1E00, one character per address, so 0x1E02 holds the third one.
    EXPECT_EQ(rig.camera.ReadRegister16(0x1E02, &byte), 1);
    EXPECT_EQ(byte, '5');
    uint8_t block[4] = {9, 9, 9, 9};
    EXPECT_EQ(rig.camera.ReadDataBlock(0x51, 2, 0x1E00, 4, block), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 4), "QK54");
    EXPECT_EQ(rig.camera.WriteTimingRegister(300, 0x12345), 1);
    // The shadow keeps the value as the caller gave it, while the device receives just the bits
    // that fit the register, so the two may differ.
    EXPECT_EQ(rig.camera.GetTimingShadow(300), 0x12345);
    EXPECT_EQ(rig.device->m_Timing[300], 0x2345u);  // the 16 bits of its range
    EXPECT_EQ(rig.camera.SetMirrorV(1), 0);
    EXPECT_EQ(rig.camera.m_MirrorV, 1);
    EXPECT_EQ(rig.camera.ConvertPixel16(0xABCD), 0xABCD);
    EXPECT_EQ(rig.camera.SetTransferTimeout(700), 1);
    EXPECT_EQ(rig.camera.m_TransferTimeout, 700u);
    rig.device->m_Io[12] = 0x11;
    EXPECT_EQ(rig.camera.WriteIoPort(12, 0x77), 1);
    EXPECT_EQ(rig.device->m_Io[12], 0x77);
}

// Each call must be turned down before anything reaches the bus, and the caller's output must stay
// as it was.
TEST(Usb2RegisterPath, RefusalsSendNothing)
{
    // Paged, CCD and 16-bit FPGA support are all switched on, so the refusals come from the
    // arguments or the table and not from a plain model.
    CUsb2Rig rig(SIMUSB2MODEL{"ZA12", SIMUSB2_REG8, true, true, true});
    std::memset(g_Caps, 0, sizeof(g_Caps));
    uint8_t byte = 0x77;
    uint32_t value = 0x77;
    // Most of these sit right at a limit: I/O 8 follows the last index, 0x17FF precedes the board
    // address 0x1800 that other tests read, 256 no longer fits an 8-bit register address and FPGA
    // register 15 is one below the accepted 16. Timing register 200 is refused although 5 and 300
    // are accepted. In the last call 300 lies inside g_Caps but past the 256 entries passed along.
    const std::function<int32_t()> refusals[] = {
        [&] { return rig.camera.ReadIo(8, &byte); },
        [&] { return rig.camera.WriteIo(8, 1); },
        [&] { return rig.camera.ReadRegister16(0x17FF, &byte); },
        [&] { return rig.camera.WriteRegister16(0x17FF, 1); },
        [&] { return rig.camera.WriteTimingRegister(200, 1); },
        [&] { return rig.camera.WriteTimingRegister(1024, 1); },
        [&] { return rig.camera.WriteTimingRegister(-1, 1); },
        [&] { return rig.camera.ReadSensorRegister(256, &value); },
        [&] { return rig.camera.WriteSensorRegister(256, 1); },
        [&] { return Usb2WriteFpga16(rig.camera.m_Unit, 15, 0x1234, 16); },
        [&] { return Usb2ReadPaged(rig.camera.m_Unit, g_Caps, 456, &value); },
        [&] { return Usb2ReadChecked(rig.camera.m_Unit, USB2_PATH_SENSOR8_READ, g_Caps, 256, 7, &value); },
        [&] { return Usb2WriteChecked(rig.camera.m_Unit, USB2_PATH_SENSOR8_WRITE, g_Caps, 256, 7, 1u); },
        [&] { return Usb2ReadChecked(rig.camera.m_Unit, USB2_PATH_SENSOR8_READ, g_Caps, 256, 300, &value); },
    };
    for (const auto& refusal : refusals)
        EXPECT_EQ(refusal(), 0);
    EXPECT_TRUE(rig.device->Transcript().empty());
    EXPECT_EQ(value, 0x77u);
    // The same write goes through once the entry is writable, which shows that the flag alone
    // caused the refusal above.
    g_Caps[7].writable = 1;
    EXPECT_EQ(Usb2WriteChecked(rig.camera.m_Unit, USB2_PATH_SENSOR8_WRITE, g_Caps, 256, 7, 1u), 1);
    g_Caps[7].writable = 0;
}

// The second reply read decides; its failure gives 0 in every read, never
// the command bytes the buffer held.
TEST(Usb2RegisterPath, AFailedSecondReplyReadReportsZeroAndAFailedFirstIsIgnored)
{
    struct ROW {
        const char* name;
        // Returns 1 for success and stores what the read left in its output, so that paths with
        // different signatures and status conventions can share one set of checks.
        std::function<int32_t(CUsb2Rig&, uint32_t*)> read;
        uint32_t expected;
    };
    const ROW rows[] = {
        {"sensor", [](CUsb2Rig& r, uint32_t* v) { return r.camera.ReadSensorRegister(0x2B, v); }, 0x1234},
        {"board", [](CUsb2Rig& r, uint32_t* v) {
             // Starts nonzero so that the zero expected after a failed read must have been stored
             // by the read itself.
             uint8_t b = 0xEE;
             const int32_t done = r.camera.ReadRegister16(0x1800, &b);
             *v = b;
             return done; }, 0x42},
        {"io", [](CUsb2Rig& r, uint32_t* v) {
             uint8_t b = 0;
             const int32_t done = Usb2ReadPath(r.camera.m_Unit, USB2_PATH_IO_READ, 9, v);
             (void)b;
             return done; }, 0x24},
        {"register bytes", [](CUsb2Rig& r, uint32_t* v) {
             CUsb2Session s(r.camera.m_Unit);
             uint8_t bytes[2] = {0xEE, 0xEE};
             const int32_t status = Usb2ReadRegister(s.Handle(), 0x2B, bytes, 2);
             *v = uint32_t(bytes[0]) << 8 | bytes[1];
             return status == 0 ? 1 : 0; }, 0x1234},
        {"data block", [](CUsb2Rig& r, uint32_t* v) {
             uint8_t b[1] = {0xEE};
             const int32_t status = r.camera.ReadDataBlock(0x51, 2, 0x1800, 1, b);
             *v = b[0];
             return status == 0 ? 1 : 0; }, 0x42},
    };
    for (const ROW& row : rows) {
        // The index is also the number of pipe 1 reads let through before the single stall: 0 hits
        // the first reply read, 1 the second.
        for (int32_t failing = 0; failing < 2; ++failing) {
            SCOPED_TRACE(std::string(row.name) + (failing ? " second" : " first"));
            CUsb2Rig rig;
            rig.device->m_Sensor[0x2B] = 0x1234;
            rig.device->m_Board[0x1800] = 0x42;
            rig.device->m_Io[9] = 0x24;
            rig.device->SetFault(1, SIMUSB2_STALL, 1, failing);
            // Differs from zero and from each expected value, so an output left alone fails in
            // both rounds.
            uint32_t value = 0xEEEE;
            const int32_t done = row.read(rig, &value);
            EXPECT_EQ(done, failing ? 0 : 1);
            EXPECT_EQ(value, failing ? 0u : row.expected);
        }
    }
}

TEST(Usb2RegisterPath, DataBlocksLongerThanFourBytesLeaveZeroAndAnswerTheCode)
{
    CUsb2Rig rig;
    rig.device->PutBoardText(0x1E00, "ABCDE");
    uint8_t out[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // Five bytes are asked for, yet the call reports success, clears the first four and leaves
    // out[4] at 9. The command still goes out once.
    EXPECT_EQ(rig.camera.ReadDataBlock(0x51, 2, 0x1E00, 5, out), 0);
    EXPECT_EQ(PathBytes(out, out + 8), (PathBytes{0, 0, 0, 0, 9, 9, 9, 9}));
    EXPECT_EQ(rig.On(0).size(), 1u);
    rig.device->SetFault(1, SIMUSB2_STALL);
    // With the reply read stalled, the transfer's status code comes back as it is, where the
    // register reads would answer 0.
    EXPECT_EQ(rig.camera.ReadDataBlock(0x51, 2, 0x1E00, 2, out), 12);
    EXPECT_EQ(out[0], 0);
}

// Locates the pauses that the golden cases only total: a board read waits 6 after its command and
// 6 after its last reply read, which makes the 12 expected there.
TEST(Usb2RegisterPath, PausesFollowTheProtocolOnTheTestClock)
{
    CUsb2Rig rig;
    uint8_t byte = 0;
    ASSERT_EQ(rig.camera.ReadRegister16(0x1800, &byte), 1);
    const std::vector<SIMUSB2TRANSFER> sent = rig.device->Transcript();
    // One command and two reply reads. This is an ASSERT because the lines below index the three
    // entries.
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].pipe, 0u);
    EXPECT_EQ(sent[1].pipe, 1u);
    EXPECT_EQ(sent[2].pipe, 1u);
    EXPECT_GE(sent[1].time - sent[0].time, 6u);
    EXPECT_GE(rig.clock.Now() - sent[2].time, 6u);
    for (const auto& io : {std::function<int32_t()>([&] { return rig.camera.ReadIoPort(9, &byte); }),
                           std::function<int32_t()>([&] { return rig.camera.WriteIoPort(9, 1); })}) {
        // Without this, back() could return a transfer of an earlier call and the pause would look
        // longer than it was.
        rig.device->ClearTranscript();
        ASSERT_EQ(io(), 1);
        EXPECT_GE(rig.clock.Now() - rig.device->Transcript().back().time, 10u);
    }
}

}  // namespace
}  // namespace zmtest
