// The USB3-J5 camera object on simulated bridges: which entry and sensor an
// open takes, the start-up waits, the close, the buffers and the frame
// copies.
#include "drivers/j5/J5RowCopy.h"
#include "tests/drivers/j5/J5CameraSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <numeric>
#include <string>

using namespace zmtest;

namespace {

// Answers a fixed pair of bytes to every read: the chip id of an MT9F head.
class CChipId : public CSimI2cDevice {
public:
    explicit CChipId(uint16_t id) : m_Id(id) {}
    // Writes are accepted and dropped, so the answer to a read is the same whatever register was
    // addressed before it.
    bool Write(const uint8_t*, size_t) override { return true; }
    bool Read(uint8_t* data, size_t count) override
    {
        // The id is one 16-bit word, so a read of some other length fails instead of handing out
        // part of it.
        if (count != 2)
            return false;
        // The low byte goes first: the id 302, which is 0x012E, is sent as 0x2E and then 0x01.
        data[0] = uint8_t(m_Id);
        data[1] = uint8_t(m_Id >> 8);
        return true;
    }

private:
    uint16_t m_Id;
};

// Keeps the writes to the given registers in the order they were made, repeats included. A test
// can so check a sequence without listing the unrelated registers an operation touches in between.
std::vector<std::pair<uint8_t, uint8_t>> WritesOf(const CSimFpga& fpga, std::initializer_list<uint8_t> registers)
{
    std::vector<std::pair<uint8_t, uint8_t>> found;
    for (const auto& write : fpga.m_Writes) {
        if (std::find(registers.begin(), registers.end(), write.first) != registers.end())
            found.push_back(write);
    }
    return found;
}

// Fills in the bridge information that decides whether an open waits for the ready line. The
// version is stored low byte first, so 0x1101 becomes 0x01 in byte 24 and 0x11 in byte 25. It has
// to be called before the open it is meant to steer.
void SetReadyWait(CSimFx3Device& device, uint16_t version, uint8_t gpio25)
{
    device.m_Info[24] = uint8_t(version);
    device.m_Info[25] = uint8_t(version >> 8);
    device.m_Info[52] = gpio25;
}

class RadUvaU3J5 : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so heads plugged in one test are gone in the
    // next. Tests that loop over products make a local bench per case for the same reason: the
    // head under test must stay instance 0.
    CJ5Bench m_Bench;
};

}  // namespace

TEST_F(RadUvaU3J5, OpenTakesTheEntryOfItsProductAndInstance)
{
    // The plug order fixes the entries: A is entry 0, B entry 1 and C entry 2. The product 0x3100
    // therefore has its instance 0 at entry 0 and its instance 1 at entry 2, with a different
    // product in between.
    m_Bench.Plug(0x3100, "A");
    m_Bench.Plug(0x3120, "B");
    m_Bench.Plug(0x3100, "C");
    auto camera = m_Bench.MakeCamera(0x3100);
    EXPECT_EQ(camera->GetDeviceCount(0x3100), 2);
    // Product id 0 counts the heads of all products.
    EXPECT_EQ(camera->GetDeviceCount(0), 3);
    EXPECT_EQ(camera->IsDevicePresent(1), 1);

    // The argument is an instance among the heads of the camera's own product, not an entry of the
    // whole list. Instance 1 of 0x3100 has to land on entry 2; taking it as an entry would open
    // the 0x3120 head.
    EXPECT_EQ(camera->SelectAndOpen(1), 0);
    EXPECT_EQ(camera->Device()->GetSelectedIndex(), 2);
    EXPECT_EQ(camera->GetOpenedInstance(), 1);
    // The whole list is compared, so a second sensor made along the way would fail the test as
    // well as a wrong class.
    EXPECT_EQ(camera->m_Made, std::vector<SENSORCLASS>{SENSOR_IMX174});
    EXPECT_EQ(camera->Scripted()->m_Inits, 1);
    EXPECT_EQ(camera->GetMaxWidth(), 64);

    // These queries take an entry of the whole list, unlike SelectAndOpen: entry 1 is the 0x3120
    // head, and entry 2 is the second 0x3100, hence instance 1. An entry out of range answers -1.
    EXPECT_EQ(camera->GetDeviceProductId(1), 0x3120);
    EXPECT_EQ(camera->GetDeviceInstance(2), 1);
    EXPECT_EQ(camera->GetDeviceInstance(32), -1);
    // The name and its zero fill the buffer's stated size and never pass it.
    const std::u16string expected = u"RadUva-QK86-USB3-J5_01";
    // The name has 22 characters and needs 23 with its zero. The capacities 23, 22 and 1 are thus
    // an exact fit, a buffer short by just the zero, and one with room for the zero alone.
    for (const size_t capacity : {expected.size() + 1, expected.size(), size_t(1)}) {
        std::u16string buffer(64, u'#');
        const bool fits = capacity > expected.size();
        EXPECT_EQ(camera->GetDeviceName(2, buffer.data(), capacity), fits ? 1 : 0) << capacity;
        // A name that does not fit is not cut short: the call answers 0 and leaves an empty
        // string.
        EXPECT_EQ(std::u16string(buffer.c_str()), fits ? expected : u"") << capacity;
        // The buffer is really 64 characters long, so a write past the stated capacity lands on a
        // '#' and shows up here instead of damaging memory.
        EXPECT_EQ(buffer.substr(capacity), std::u16string(64 - capacity, u'#')) << capacity;
    }
    char16_t name[64] = {u'#'};
    // With a capacity of 0 there is no room even for the zero, so the first character must stay as
    // it was.
    EXPECT_EQ(camera->GetDeviceName(2, name, 0), 0);
    EXPECT_EQ(name[0], u'#');
}

TEST_F(RadUvaU3J5, AnInstanceOrProductWithoutItsEntryOpensNothing)
{
    m_Bench.Plug(0x3100, "A");
    m_Bench.Plug(0x3060, "B");
    auto missing = m_Bench.MakeCamera(0x3100);
    // Only one 0x3100 is plugged, so instance 1 does not exist. The 0x3060 head beside it must not
    // be taken in its place.
    EXPECT_EQ(missing->SelectAndOpen(1), -1);
    EXPECT_EQ(missing->Sensor(), nullptr);

    // Products without a row of the product table (0x3350 is camera kind
    // 73's) are counted and never opened.
    m_Bench.Plug(0x3350, "D");
    for (uint16_t productId : {0x3060, 0x3350}) {
        auto unknown = m_Bench.MakeCamera(productId);
        EXPECT_EQ(unknown->GetDeviceCount(productId), 1);
        EXPECT_EQ(unknown->SelectAndOpen(0), -1);
        EXPECT_EQ(unknown->Sensor(), nullptr);
        // The product is refused before a sensor object is made, not made and then thrown away.
        EXPECT_TRUE(unknown->m_Made.empty());
    }

    // The camera is made before its head is plugged, and the device count is asked for afterwards.
    // A, B, D and C take the entries 0 to 3, so entry 3 is the 0x3150 head, a product that can be
    // opened but has no name to give.
    auto nameless = m_Bench.MakeCamera(0x3150);
    m_Bench.Plug(0x3150, "C");
    nameless->GetDeviceCount(0x3150);
    char16_t name[64] = {};
    EXPECT_EQ(nameless->GetDeviceName(3, name, std::size(name)), 0);
}

TEST_F(RadUvaU3J5, AFailedOpenKeepsTheSensorOfTheOpenedCamera)
{
    auto device = m_Bench.Plug(0x3100, "A");
    auto camera = m_Bench.MakeCamera(0x3100);
    ASSERT_EQ(camera->SelectAndOpen(0), 0);
    // The pointer is kept only to compare identity: after the failed open the camera must still
    // hold this very object, not a new one of the same class.
    CSensorBase* opened = camera->Sensor();
    device->Unplug();
    // Open answers 0 when it fails, whereas SelectAndOpen answers 0 when it succeeds. The two
    // results must not be tested the same way.
    EXPECT_EQ(camera->Open(0), 0);
    EXPECT_EQ(camera->Sensor(), opened);
}

TEST_F(RadUvaU3J5, TheMT9FChipIdChoosesTheSensorClass)
{
    // The last case has the byte 0x2E of the id 302 in the other position and gets SENSOR_MT9F001.
    // The choice of SENSOR_MT9F002 therefore depends on the whole 16-bit id, and an id that is
    // neither 301 nor 302 falls to SENSOR_MT9F001.
    const struct {
        uint16_t id;
        SENSORCLASS sensorClass;
    } cases[] = {{302, SENSOR_MT9F002}, {301, SENSOR_MT9F001}, {0x2E00, SENSOR_MT9F001}};
    for (const auto& c : cases) {
        CJ5Bench bench;
        auto device = bench.Plug(0x3020, "A");
        // The chip must be on the bus before the open, because the id is read while the open
        // decides which sensor class to make.
        device->AddI2cDevice(0x20, std::make_shared<CChipId>(c.id));
        auto camera = bench.MakeCamera(0x3020);
        camera->SelectAndOpen(0);
        EXPECT_EQ(camera->m_Made, std::vector<SENSORCLASS>{c.sensorClass}) << c.id;
    }
}

TEST_F(RadUvaU3J5, ModelNumbersAreStoredOrSetAsTheProductSays)
{
    const struct {
        uint16_t productId;
        uint32_t model;
    } cases[] = {{0x3180, 100}, {0x31E0, 103}, {0x3100, 0}};
    // One product of each kind: 0x3180 and 0x31E0 carry a model number, while 0x3100 has none and
    // must leave the sensor's number at 0.
    for (const auto& c : cases) {
        CJ5Bench bench;
        bench.Plug(c.productId, "A");
        auto camera = bench.MakeCamera(c.productId);
        camera->Scripted();
        camera->SelectAndOpen(0);
        ASSERT_NE(camera->Sensor(), nullptr) << c.productId;
        EXPECT_EQ(camera->Sensor()->m_CameraModel, c.model) << c.productId;
    }
}

TEST_F(RadUvaU3J5, CloseOfAKaiHeadPowersItsTimingGeneratorDown)
{
    // The order is part of the expectation, since the recorded writes are compared as a sequence:
    // register 37 is cleared first and 224 last.
    const std::vector<std::pair<uint8_t, uint8_t>> powerDown = {{37, 0}, {36, 0}, {31, 0}, {35, 0},
                                                                {34, 0}, {32, 0}, {33, 0}, {224, 0}};
    const std::vector<std::pair<uint32_t, uint32_t>> sensorDown = {{0, 3}, {0x8000, 3}};
    for (uint16_t productId : {0x3090, 0x30B0, 0x30C0, 0x3050, 0x3100}) {
        // Three of the products expect the power-down; 0x3050 and 0x3100 are the counter-check,
        // for which both expected lists are empty.
        const bool kai = productId != 0x3050 && productId != 0x3100;
        const auto fpga = kai ? powerDown : std::vector<std::pair<uint8_t, uint8_t>>();
        const auto sensor = kai ? sensorDown : std::vector<std::pair<uint32_t, uint32_t>>();
        CJ5Bench bench;
        auto device = bench.Plug(productId, "A");
        auto camera = bench.MakeCamera(productId);
        ASSERT_EQ(camera->SelectAndOpen(0), 0) << std::hex << productId;
        // The open writes registers too. Clearing both records here leaves only what the close
        // does.
        device->Fpga().m_Writes.clear();
        camera->m_SensorWrites.clear();
        EXPECT_EQ(camera->Close(), 1);
        EXPECT_EQ(camera->m_SensorWrites, sensor) << std::hex << productId;
        EXPECT_EQ(WritesOf(device->Fpga(), {37, 36, 31, 35, 34, 32, 33, 224}), fpga) << std::hex << productId;
        EXPECT_EQ(camera->Sensor(), nullptr);
        // A second close finds no sensor any more and still answers 1, so callers may close twice.
        EXPECT_EQ(camera->Close(), 1);
        // Nothing was unplugged from the bench, yet the closed camera counts no devices.
        EXPECT_EQ(camera->GetDeviceCount(0), 0);
    }
}

TEST_F(RadUvaU3J5, AHeadThatNeverGetsReadyFailsAfter400WaitsWithAnFpgaPulseEvery25s)
{
    auto device = m_Bench.Plug(0x3100, "A");
    // This firmware version together with the GPIO25 flag makes the open wait for the head; the
    // single status 0 below is then answered again and again, so the head never becomes ready.
    SetReadyWait(*device, 0x1101, 1);
    device->ScriptStatus({0});
    auto camera = m_Bench.MakeCamera(0x3100);
    const uint32_t start = m_Bench.m_Fx3.m_Clock.Now();
    EXPECT_EQ(camera->SelectAndOpen(0), -1);
    // 400 waits of 500 ms are 200 seconds, but on the bench's simulated clock, so the test itself
    // does not take that long.
    EXPECT_GE(m_Bench.m_Fx3.m_Clock.Now() - start, 400u * 500u);
    EXPECT_EQ(device->RequestCount(0xC3), 400);
    // An FPGA pulse is three writes to register 0x82. One every 25 seconds, that is every 50
    // waits, makes 8 pulses in 200 seconds and so 24 writes.
    EXPECT_EQ(WritesOf(device->Fpga(), {0x82}).size(), 3u * 8u);
    // The open gives up before the sensor is initialised.
    EXPECT_EQ(camera->Scripted()->m_Inits, 0);

    // The same camera object can be opened again after the failure. The third status reports
    // ready, and the one initialisation counted below belongs to this second open.
    device->ScriptStatus({0, 0, 1});
    EXPECT_EQ(camera->SelectAndOpen(0), 0);
    EXPECT_EQ(camera->Scripted()->m_Inits, 1);
}

TEST_F(RadUvaU3J5, TheKP73HeadWaitsOnlyWithTheFirmwareAndFpgaThatHaveTheReadyLine)
{
    // The firmware must be 0x1101; with 0x1100 the head does not wait whatever the FPGA says.
    // Register 16 must be at least 26, and at exactly 26 the value 0x10 in register 19 rules the
    // wait out, while at 27 it does not. A failed read of register 16 does not prevent the wait.
    const struct {
        uint16_t version;
        int32_t reg16;  // -1: the read fails
        int32_t reg19;
        bool waits;
    } cases[] = {
        {0x1101, 26, 0, true},  {0x1100, 26, 0, false},    {0x1101, 25, 0, false}, {0x1101, 27, 0x10, true},
        {0x1101, 26, 0x10, false}, {0x1101, -1, 0, true}, {0x1100, -1, 0, false},
    };
    for (const auto& c : cases) {
        CJ5Bench bench;
        auto device = bench.Plug(0x31E0, "A");
        // The GPIO25 flag is 0 in all cases, so the waits seen here come from the versions and not
        // from that flag.
        SetReadyWait(*device, c.version, 0);
        device->Fpga().Script(16, {c.reg16});
        device->Fpga().Script(19, {c.reg19});
        // The first status already says ready. A case that waits therefore opens just as one that
        // does not, and only the status requests tell them apart.
        device->ScriptStatus({1});
        auto camera = bench.MakeCamera(0x31E0);
        EXPECT_EQ(camera->SelectAndOpen(0), 0);
        EXPECT_EQ(device->RequestCount(0xC3) > 0, c.waits) << c.version << " " << c.reg16 << " " << c.reg19;
    }
}

TEST_F(RadUvaU3J5, BuffersHaveSpareLinesAndTheFpgaGetsSizeAndWindowStart)
{
    auto device = m_Bench.Plug(0x3100, "A");
    auto camera = m_Bench.MakeCamera(0x3100);
    ASSERT_EQ(camera->SelectAndOpen(0), 0);
    // The region is changed after the open, because AllocateBuffers takes the size the sensor has
    // at the time of the call.
    camera->Sensor()->m_Geometry.m_RoiWidth = 1000;
    camera->Sensor()->m_Geometry.m_RoiHeight = 1000;
    device->Fpga().m_Writes.clear();
    EXPECT_EQ(camera->AllocateBuffers(), 1);
    // The buffer is sized for 128 more pixels and 128 more lines than the region, rounded up to
    // blocks of 8192 bytes: 1128 x 1128 is 1272384 bytes, a little over 155 blocks, so 156. The
    // frame itself stays at 1000 x 1000 bytes.
    EXPECT_EQ(camera->GetTransferCapacity(), 156u * 8192u);
    EXPECT_EQ(camera->GetFrameBytes(), 1000000u);
    // Each 16-bit value goes out low byte first: 1000 is 0x03E8, so 0xE8 and then 0x03. Width
    // comes first (68/69), then height (64/65), then the window start, and register 104 last.
    const std::vector<std::pair<uint8_t, uint8_t>> writes = {{68, 0xE8}, {69, 0x03}, {64, 0xE8}, {65, 0x03},
                                                             {72, 11},   {73, 0},    {76, 0},    {77, 0},
                                                             {104, 0}};
    EXPECT_EQ(device->Fpga().m_Writes, writes);

    CJ5Bench bench;
    bench.Plug(0x3042, "B");
    auto timestamped = bench.MakeCamera(0x3042);
    timestamped->SelectAndOpen(0);
    // For this head AllocateBuffers answers 0 where the others answer 1, although the frame size
    // is set. The result alone does not say that the call did nothing.
    EXPECT_EQ(timestamped->AllocateBuffers(), 0);
    EXPECT_EQ(timestamped->GetFrameBytes(), 64u * 48u);
}

TEST_F(RadUvaU3J5, WithoutASensorTheOperationsAnswerAsTheSensorlessCamera)
{
    // The camera is made without a bench and never opened, so each call below has to cope with
    // having neither sensor nor device.
    CTestJ5Camera camera;
    // The starting values are markers: an operation without a sensor must leave the caller's
    // outputs untouched, not set them to zero.
    double seconds = 7.0;
    char console[8] = {'x'};
    EXPECT_EQ(camera.GetMaxWidth(), 0);
    EXPECT_EQ(camera.GetGlobalGain(), 0);
    EXPECT_EQ(camera.SetExposureTimeUs(100), 0);
    EXPECT_EQ(camera.GetExposureSec(&seconds), 0);
    EXPECT_EQ(seconds, 7.0);
    EXPECT_EQ(camera.ReadSerialConsole(console, 8), 0);
    EXPECT_EQ(console[0], 'x');
    EXPECT_EQ(camera.StartCapture(0), 0);
    // The answers differ from call to call: starting a capture reports failure with 0, stopping
    // one still answers 1, and waiting for a frame gives 2.
    EXPECT_EQ(camera.StopCapture(1), 1);
    EXPECT_EQ(camera.WaitForFrame(0), 2);
    EXPECT_EQ(camera.SelectAndOpen(0), -1);
    // Starts at 1 so that the 0 below proves the failed register read cleared it. This output,
    // unlike the ones above, is written even without a device.
    int32_t ok = 1;
    EXPECT_EQ(camera.ReadFpgaRegister(2, &ok), 0);
    EXPECT_EQ(ok, 0);
}

TEST_F(RadUvaU3J5, ExposureSetsTheFrameTimeout)
{
    m_Bench.Plug(0x3100, "A");
    auto camera = m_Bench.MakeCamera(0x3100);
    ASSERT_EQ(camera->SelectAndOpen(0), 0);
    // The limit is inclusive: 50000 microseconds still get the timeout of 5000 ms, and a single
    // microsecond more gets 10000 ms.
    camera->SetExposureTimeUs(50000);
    EXPECT_EQ(camera->GetFrameTimeout(), 5000u);
    camera->SetExposureTimeUs(50001);
    EXPECT_EQ(camera->GetFrameTimeout(), 10000u);
    EXPECT_EQ(camera->Scripted()->m_Exposures, (std::vector<int32_t>{50000, 50001}));
    // A timeout set by hand survives an exposure of 2.0 seconds. At 2.5 seconds it is replaced by
    // 3500 ms, the 2500 ms of exposure and 1000 ms on top, because the wait must outlast the
    // exposure.
    camera->SetFrameTimeout(1234);
    camera->SetExposureSec(2.0);
    EXPECT_EQ(camera->GetFrameTimeout(), 1234u);
    camera->SetExposureSec(2.5);
    EXPECT_EQ(camera->GetFrameTimeout(), 3500u);
}

// ---- the row copy ------------------------------------------------------------------------------------

TEST(J5RowCopy, OrientationsGiveTheRowsAndPixelsAsked)
{
    // 3 x 2 pixels: row r pixel x holds 10 r + x.
    const uint8_t in[] = {0, 1, 2, 10, 11, 12};
    const struct {
        J5ROWORDER order;
        bool mirror;
        std::vector<uint8_t> out;
    } cases[] = {
        {J5_ROWS_AS_READ, false, {0, 1, 2, 10, 11, 12}},
        {J5_ROWS_REVERSED, false, {10, 11, 12, 0, 1, 2}},
        {J5_ROWS_AS_READ, true, {2, 1, 0, 12, 11, 10}},
        {J5_ROWS_REVERSED, true, {12, 11, 10, 2, 1, 0}},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> out(6);
        // The fields are width, height, bytes per pixel, row order and mirror. Mirroring turns the
        // pixels within a row and is independent of the row order, so the last case has both and
        // gives the input fully backwards.
        CopyJ5Rows(out.data(), in, {3, 2, 1, c.order, c.mirror});
        EXPECT_EQ(out, c.out) << c.order << c.mirror;
    }
    // Four rows: output row 0 is input row 2, then rows 2, 1, 0.
    const uint8_t four[] = {0, 1, 2, 3};
    std::vector<uint8_t> out(4);
    // Input row 3 is left out and row 2 appears twice, so the output keeps its four rows.
    CopyJ5Rows(out.data(), four, {1, 4, 1, J5_ROWS_REVERSED_SHIFTED, false});
    EXPECT_EQ(out, (std::vector<uint8_t>{2, 2, 1, 0}));
}

TEST(J5RowCopy, TheVectorKernelGivesThePlainBytes)
{
    for (int32_t bytesPerPixel : {1, 2}) {
        // The widths lie just below, on and just above 16 and 32, where a kernel that works in
        // blocks has to switch to its remainder. Width 1 has nothing but a remainder, and 5520 is
        // a long row that ends in one.
        for (int32_t width : {1, 15, 16, 31, 32, 33, 100, 5520}) {
            const int32_t height = 3;
            std::vector<uint8_t> in(size_t(width) * height * bytesPerPixel);
            // The values count up from 7 and wrap from 255 to 0, so neighbouring pixels differ and
            // a byte copied to the wrong place is noticed.
            std::iota(in.begin(), in.end(), uint8_t(7));
            for (J5ROWORDER order : {J5_ROWS_AS_READ, J5_ROWS_REVERSED, J5_ROWS_REVERSED_SHIFTED}) {
                for (bool mirror : {false, true}) {
                    const J5ROWCOPY copy{width, height, bytesPerPixel, order, mirror};
                    std::vector<uint8_t> plain(in.size()), vector(in.size());
                    // Both kernels are called directly, not through CopyJ5Rows, so the comparison
                    // does not depend on which one that function would use.
                    CopyJ5RowsPlain(plain.data(), in.data(), copy);
                    CopyJ5RowsVector(vector.data(), in.data(), copy);
                    EXPECT_EQ(plain, vector) << width << " " << bytesPerPixel << " " << order << mirror;
                }
            }
        }
    }
}

TEST_F(RadUvaU3J5, TheY54ZeltHeadOpensOnceItsHeadIsReadyOrAfterTenSeconds)
{
    // A read that does not report ready costs one second. Ready at the third read means two
    // seconds of waiting, while a register that stays 0, or cannot be read at all, is given up
    // after ten reads and ten seconds.
    const struct {
        std::vector<int32_t> ready;  // head register 22, read by read
        int32_t reads;
    } cases[] = {{{0, 0, 1}, 3}, {{0}, 10}, {{-1}, 10}};
    for (const auto& c : cases) {
        CJ5Bench bench;
        auto device = bench.Plug(0x3150, "A");
        device->Fpga().Script(22, c.ready);
        auto camera = bench.MakeCamera(0x3150);
        // This test needs the driver's own sensor object in place of the scripted one; the maximum
        // width of 640 at the end, not the scripted 64, confirms it.
        camera->m_UseScripted = false;
        const uint32_t start = bench.m_Fx3.m_Clock.Now();
        // Unlike the wait for the ready line, running out of time here is no failure: the open
        // goes on and succeeds.
        EXPECT_EQ(camera->SelectAndOpen(0), 0);
        EXPECT_EQ(device->Fpga().ReadsOf(22), c.reads);
        EXPECT_GE(bench.m_Fx3.m_Clock.Now() - start, uint32_t(c.reads == 10 ? 10000 : 2000));
        EXPECT_EQ(camera->GetMaxWidth(), 640);
    }
}

// ---- snapshots and the frame reads with outputs --------------------------------------------------------

namespace {

// The sequence number every row of a 64-pixel-wide 8-bit frame starts with, 0 when rows differ.
uint32_t RowSequence(const std::vector<uint8_t>& frame, int32_t width)
{
    uint32_t first = 0;
    std::memcpy(&first, frame.data(), 4);
    // The loop variable is a byte offset that moves on by one row, not a row number. The bytes are
    // copied out with memcpy because a row need not start at an address aligned for a 32-bit
    // value.
    for (size_t row = width; row + 4 <= frame.size(); row += size_t(width)) {
        uint32_t value = 0;
        std::memcpy(&value, frame.data() + row, 4);
        if (value != first)
            return 0;
    }
    // A frame still filled with zeros gives 0 as well, so a result above 0 means that data arrived
    // and that all rows belong to the same frame.
    return first;
}

}  // namespace

TEST_F(RadUvaU3J5, ASnapShotPutsOneFrameIntoSlotZeroForEveryHeadForm)
{
    // 0x3100 status packet and image, 0x3042 the auxiliary pipe, 0x3310 a
    // line head's tagged read, 0x32D0 the KN58 head.
    for (uint16_t productId : {0x3100, 0x3042, 0x3310, 0x32D0}) {
        CJ5Bench bench;
        auto device = bench.Plug(productId, "A");
        // The simulated source has to send the 64 x 48 region that the scripted sensor reports.
        // The auxiliary byte count is the same size for the head that reads the other pipe.
        device->Frames().SetSize(64, 48);
        device->SetAuxBytes(64 * 48);
        auto camera = bench.MakeCamera(productId);
        ASSERT_EQ(camera->SelectAndOpen(0), 0) << productId;
        EXPECT_EQ(camera->SnapShot(), 0) << productId;
        // SnapShot answers 0 for a failed read too, as the next test shows, so the error flag is
        // what tells a good snapshot.
        EXPECT_EQ(camera->GetErrorFlag(), 0) << productId;
        std::vector<uint8_t> frame(64 * 48);
        EXPECT_EQ(camera->SnapShotToBuffer(frame.data(), 0, 0, 0, 1), 0);
        if (productId != 0x3042) {  // the auxiliary bytes are not a frame of the source
            EXPECT_GT(RowSequence(frame, 64), 0u) << productId;
        }
        // A missing destination is refused with -2, even though a frame is ready.
        EXPECT_EQ(camera->SnapShotToBuffer(nullptr, 0, 0, 0, 1), -2);
    }
}

TEST_F(RadUvaU3J5, ASnapShotGivesUpAfterTenFailedReads)
{
    auto device = m_Bench.Plug(0x3100, "A");
    auto camera = m_Bench.MakeCamera(0x3100);
    ASSERT_EQ(camera->SelectAndOpen(0), 0);
    // Without a count the stall stays in place, so retrying cannot get past it; it lasts until the
    // fault is taken away below.
    device->SetFault(FX3_EP_DATA_IN, SIMFX3_STALL);
    // Drops what the open sent, so that the request count below covers the snapshot alone.
    device->ClearTranscript();
    // The call still answers 0 after giving up. Callers have to look at the error flag.
    EXPECT_EQ(camera->SnapShot(), 0);
    EXPECT_EQ(camera->GetErrorFlag(), 1);
    EXPECT_EQ(device->RequestCount(0xC2) > 0, true);
    device->SetFault(FX3_EP_DATA_IN, SIMFX3_NONE, 0);
    EXPECT_EQ(camera->SnapShot(), 0);
    EXPECT_EQ(camera->GetErrorFlag(), 0);  // each snapshot starts clean
}

TEST_F(RadUvaU3J5, TheFrameReadsGiveTheSlotRecords)
{
    auto device = m_Bench.Plug(0x32D0, "A");
    device->Frames().SetSize(64, 48);
    auto camera = m_Bench.MakeCamera(0x32D0);
    ASSERT_EQ(camera->SelectAndOpen(0), 0);
    // The clock is read before the snapshot and again after the frame is fetched, which brackets
    // the timestamp without assuming how long the transfer takes.
    const uint32_t before = m_Bench.m_Fx3.m_Clock.Now();
    ASSERT_EQ(camera->SnapShot(), 0);
    std::vector<uint8_t> frame(64 * 48);
    uint64_t timestamp = 0;
    int32_t frameNumber = -1;
    EXPECT_EQ(camera->GetFrameWithInfo(frame.data(), &timestamp, &frameNumber, 1), 0);
    const uint32_t sequence = device->Frames().Sequence();
    // The frame number carries only the low 8 bits of the sequence, so it wraps: sequence 256
    // would give 0.
    EXPECT_EQ(frameNumber, int32_t(sequence & 0xFF));
    EXPECT_GE(timestamp, before);
    EXPECT_LE(timestamp, m_Bench.m_Fx3.m_Clock.Now());

    // The value -7 marks outputs that were not written.
    int32_t outputs[5] = {-7, -7, -7, -7, -7};
    EXPECT_EQ(camera->GetImage(nullptr, frame.size(), &outputs[0], &outputs[1], &outputs[2], &outputs[3],
                               &outputs[4], 1, 1),
              1);  // no destination: the outputs only
    EXPECT_EQ(outputs[2], int32_t(sequence));  // word B is the packet's counter word
    // GetFrameEx is called with most outputs null to show that they are optional. It reports
    // success with 0, while GetImage reports success with 1.
    int32_t counter = -7;
    EXPECT_EQ(camera->GetFrameEx(frame.data(), &counter, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 1), 0);
    // A destination one byte smaller than the frame is refused with 0; the frame is not cut to
    // fit.
    EXPECT_EQ(camera->GetImage(frame.data(), frame.size() - 1, nullptr, nullptr, nullptr, nullptr, nullptr, 1, 1), 0);
}

// ---- the copy out of a head's readout orientation --------------------------------------------------------

namespace {

constexpr int32_t kHeadWidth = 64;
constexpr int32_t kHeadHeight = 48;

// The head's row number carried by each output row, -1 where the row does
// not start with the frame's sequence number as sent.
std::vector<int32_t> RowNumbers(const std::vector<uint8_t>& frame)
{
    std::vector<int32_t> numbers;
    uint32_t first = 0;
    std::memcpy(&first, frame.data(), 4);
    for (int32_t y = 0; y < kHeadHeight; ++y) {
        const uint8_t* row = frame.data() + size_t(y) * kHeadWidth;
        uint32_t sequence = 0;
        std::memcpy(&sequence, row, 4);
        // Bytes 4 and 5 of a row hold its number, low byte first. A sequence of 0 is also turned
        // into -1, so that an untouched, zero-filled buffer cannot pass as a frame of rows
        // numbered 0.
        numbers.push_back(sequence == first && sequence != 0 ? row[4] | row[5] << 8 : -1);
    }
    return numbers;
}

// Lists row numbers span by span, both ends included, counting down when the second end is
// smaller. {46, 46} followed by {46, 0} gives 46, 46, 45 and so on to 0, which is 48 rows.
std::vector<int32_t> Rows(std::initializer_list<std::pair<int32_t, int32_t>> spans)
{
    std::vector<int32_t> rows;
    for (const auto& span : spans) {
        for (int32_t y = span.first; span.second >= span.first ? y <= span.second : y >= span.second;
             y += span.second >= span.first ? 1 : -1)
            rows.push_back(y);
    }
    return rows;
}

// One frame of a simulated head through a snapshot, copied in the asked order.
std::vector<int32_t> CopiedRows(uint16_t productId, int32_t orientation, int32_t topDown, int32_t boardInfo = 5)
{
    CJ5Bench bench;
    auto device = bench.Plug(productId, "A");
    // The simulated head sends its rows in this orientation, and the scripted sensor is told the
    // same value after the open. The two must agree, or the copy would correct for a readout that
    // did not happen.
    device->ActAsHead(orientation);
    auto camera = bench.MakeCamera(productId);
    // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
    // function that returns one.
    EXPECT_EQ(camera->SelectAndOpen(0), 0);
    camera->Scripted()->m_Geometry.m_ReadoutOrientation = orientation;
    camera->Scripted()->m_BoardInfo = boardInfo;
    EXPECT_EQ(camera->SnapShot(), 0);
    std::vector<uint8_t> frame(size_t(kHeadWidth) * kHeadHeight);
    camera->SnapShotToBuffer(frame.data(), 0, 0, 0, topDown);
    return RowNumbers(frame);
}

}  // namespace

TEST_F(RadUvaU3J5, TheCopyTurnsEachHeadsReadoutIntoTheAskedRowOrder)
{
    const std::vector<int32_t> topDown = Rows({{0, kHeadHeight - 1}});
    const std::vector<int32_t> bottomUp = Rows({{kHeadHeight - 1, 0}});
    // Whatever the orientation of the readout, the caller gets the order asked for: 1 gives row 0
    // first and 0 gives row 47 first.
    for (int32_t orientation : {0, 2, 3, 4}) {
        EXPECT_EQ(CopiedRows(0x3100, orientation, 1), topDown) << orientation;
        EXPECT_EQ(CopiedRows(0x3100, orientation, 0), bottomUp) << orientation;
    }
    // The KP73 head: rows reversed whatever is asked, or with the board
    // information missing, row H - 2 first and row H - 1 left out.
    EXPECT_EQ(CopiedRows(0x31E0, 0, 1), bottomUp);
    // With the board information at 0 the output is 46, 46, 45 and so on to 0: still 48 rows, with
    // row 46 twice and row 47 missing. This is the shifted order of the row copy test.
    EXPECT_EQ(CopiedRows(0x31E0, 0, 1, 0), Rows({{kHeadHeight - 2, kHeadHeight - 2}, {kHeadHeight - 2, 0}}));
}

// ---- the product rows ------------------------------------------------------------------------------

namespace {

// A camera of the product on a bench of its own, opened with a scripted
// sensor; prepare runs on the bridge before the open.
struct PRODUCTHEAD {
    // Members are destroyed in reverse order, so the camera goes first and the bench it was made
    // on goes last. The bench is on the heap so that it keeps its address when the struct is
    // returned and moved.
    std::unique_ptr<CJ5Bench> bench = std::make_unique<CJ5Bench>();
    std::shared_ptr<CSimFx3Device> device;
    std::unique_ptr<CTestJ5Camera> camera;
    CScriptedSensor& Sensor() const { return *camera->Scripted(); }
    uint32_t Now() const { return bench->m_Fx3.m_Clock.Now(); }
};

// Prepares the bridge, makes the camera, hands over the sensor preparation and opens, in that
// order, since both preparations must be in place when the open runs. The result of the open is
// not checked, because some tests want it to fail; a caller that needs a sensor has to check for
// one.
PRODUCTHEAD OpenProductHead(uint16_t productId, const std::function<void(CSimFx3Device&)>& prepare = {},
                            const std::function<void(CScriptedSensor&)>& prepareSensor = {})
{
    PRODUCTHEAD head;
    head.device = head.bench->Plug(productId, "A");
    if (prepare)
        prepare(*head.device);
    head.camera = head.bench->MakeCamera(productId);
    head.camera->m_PrepareSensor = prepareSensor;
    head.camera->SelectAndOpen(0);
    return head;
}

using FPGAWRITES = std::vector<std::pair<uint8_t, uint8_t>>;

// The 16-bit pair at the low register, low byte first.
FPGAWRITES PairWrites(uint8_t low, int32_t value)
{
    return {{low, uint8_t(value & 0xFF)}, {uint8_t(low + 1), uint8_t(value >> 8)}};
}

// The parts keep their order, because the expected writes are compared with the recorded ones
// position by position.
FPGAWRITES Joined(std::initializer_list<FPGAWRITES> parts)
{
    FPGAWRITES all;
    for (const FPGAWRITES& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The stream restart pulse of a head whose sensor runs free: FPGA 108 = 1, then 0.
const FPGAWRITES kRestartPulse = {{108, 1}, {108, 0}};

}  // namespace

TEST(RadUvaU3J5Products, EachProductMakesItsSensorWithItsBusAddressModelAndName)
{
    // How the model number reaches the sensor: STORED only fills its field, SET goes through the
    // call that the scripted sensor records, and BOTH does both. NONE goes with the number 0. The
    // check treats SET and BOTH alike, as the field must hold the number in either case.
    enum { NONE, STORED, SET, BOTH };
    const struct {
        uint16_t productId;
        SENSORCLASS sensorClass;
        uint8_t busAddress;
        uint32_t model;
        int32_t setting;
        const char16_t* name;  // instance 0, or null
    } rows[] = {
        {0x3020, SENSOR_MT9F001, 0x20, 0, NONE, u"RadUva-QH28-USB3-J5_00"},
        {0x3030, SENSOR_MT9P001, 0x90, 0, NONE, u"RadUva-QH32-USB3-J5_00"},
        {0x3040, SENSOR_MT9J001, 0x20, 0, NONE, u"RadUva-RK64-USB3-J5_00"},
        {0x3042, SENSOR_MT9J001, 0x20, 0, NONE, u"RadUva-RK85-USB3-J5_00"},
        {0x3050, SENSOR_ICX274, 0, 0, NONE, u"RadUva-HN63-USB3-J5_00"},
        {0x3090, SENSOR_NH32, 0, 0, NONE, u"RadUva-YP69-USB3-J5_00"},
        {0x30B0, SENSOR_QP34, 0, 0, NONE, u"RadUva-NH83-USB3-J5_00"},
        {0x30C0, SENSOR_NP48, 0, 0, NONE, u"RadUva-NP37-USB3-J5_00"},
        {0x30F0, SENSOR_IMX178, 0x48, 0, NONE, u"RadUva-PN24-USB3-J5_00"},
        {0x3100, SENSOR_IMX174, 0x48, 0, NONE, u"RadUva-QK86-USB3-J5_00"},
        {0x3110, SENSOR_IMX183, 0x48, 0, NONE, u"RadUva-RH56-USB3-J5_00"},
        {0x3120, SENSOR_IMX159, 0x48, 0, NONE, u"RadUva-RP39-USB3-J5_00"},
        {0x3130, SENSOR_PK28, 0x42, 0, NONE, u"ZorCnv-Y47_00"},
        {0x3140, SENSOR_RH24, 0x6C, 0, NONE, u"RadUva-RH24-USB3-J5_00"},
        {0x3150, SENSOR_Y54ZELT, 0x6C, 0, NONE, nullptr},
        {0x3170, SENSOR_Q87ZELT, 0x6C, 0, NONE, nullptr},
        {0x3180, SENSOR_Y87REDE, 0x48, 100, STORED, nullptr},
        {0x3190, SENSOR_YH43, 0x20, 0, NONE, nullptr},
        {0x31A0, SENSOR_RK43, 0x20, 0, NONE, nullptr},
        {0x31B0, SENSOR_IMX250, 0x48, 59, SET, nullptr},
        {0x31B4, SENSOR_IMX264, 0x48, 57, STORED, nullptr},
        {0x31C0, SENSOR_IMX252, 0x48, 56, STORED, nullptr},
        {0x31C4, SENSOR_IMX265, 0x48, 58, STORED, nullptr},
        {0x31D0, SENSOR_YN59, 0x20, 0, NONE, nullptr},
        {0x31E0, SENSOR_KP73UV, 0x6C, 103, STORED, nullptr},
        {0x31F0, SENSOR_IMX226, 0x48, 60, STORED, nullptr},
        {0x3200, SENSOR_Q57ZELT, 0x48, 99, STORED, nullptr},
        {0x3210, SENSOR_HN93, 0x20, 0, NONE, nullptr},
        {0x3220, SENSOR_G1467X, 0x6C, 105, SET, nullptr},
        {0x3260, SENSOR_IMX990, 0x48, 109, SET, nullptr},
        {0x3270, SENSOR_IMX990, 0x48, 110, SET, nullptr},
        {0x3280, SENSOR_IMX991, 0x48, 111, SET, nullptr},
        {0x3290, SENSOR_IMX991, 0x48, 112, SET, nullptr},
        {0x32A0, SENSOR_IMX250, 0x48, 113, SET, nullptr},
        {0x32B0, SENSOR_QP29, 0x48, 61, BOTH, nullptr},
        {0x32C0, SENSOR_GLUX9701, 0x48, 114, SET, nullptr},
        {0x32D0, SENSOR_KN58, 0x6C, 115, STORED, nullptr},
        {0x32E0, SENSOR_IMX536, 0x48, 62, STORED, nullptr},
        {0x32F0, SENSOR_IMX487, 0x48, 63, STORED, nullptr},
        {0x3300, SENSOR_IMX273, 0x48, 128, STORED, nullptr},
        {0x3310, SENSOR_RK94, 0x40, 116, SET, nullptr},
        {0x3320, SENSOR_QH62, 0x40, 117, SET, nullptr},
        {0x3330, SENSOR_KP76, 0x40, 118, SET, nullptr},
        {0x3340, SENSOR_NP62, 0x40, 119, SET, nullptr},
        {0x3360, SENSOR_IMX675, 0x48, 121, STORED, nullptr},
        {0x3370, SENSOR_IMX992, 0x48, 129, SET, nullptr},
        {0x3380, SENSOR_IMX992, 0x48, 130, SET, nullptr},
        {0x33A0, SENSOR_PK92, 0x48, 122, STORED, nullptr},
        {0x33B0, SENSOR_GLUX9701, 0x48, 114, SET, nullptr},
        {0x33C0, SENSOR_IMX993, 0x48, 131, SET, nullptr},
        {0x33D0, SENSOR_IMX993, 0x48, 132, SET, nullptr},
        {0x33E0, SENSOR_IMX535, 0x48, 133, STORED, nullptr},
    };
    for (const auto& row : rows) {
        PRODUCTHEAD head = OpenProductHead(row.productId, [](CSimFx3Device& device) {
            // The chip is put on the bus for all products, but it decides something only for
            // 0x3020, where the id 301 leads to the SENSOR_MT9F001 of its row.
            device.AddI2cDevice(0x20, std::make_shared<CChipId>(301));  // the MT9F head's chip
        });
        ASSERT_NE(head.camera->Sensor(), nullptr) << std::hex << row.productId;
        EXPECT_EQ(head.camera->m_Made, std::vector<SENSORCLASS>{row.sensorClass}) << std::hex << row.productId;
        EXPECT_EQ(head.Sensor().m_BusAddress, row.busAddress) << std::hex << row.productId;
        EXPECT_EQ(head.Sensor().m_CameraModel, row.model) << std::hex << row.productId;
        const bool set = row.setting == SET || row.setting == BOTH;
        // A product that only stores its number must not have made the recorded call at all, and
        // the others must have made it exactly once.
        EXPECT_EQ(head.Sensor().m_ModelsSet, set ? std::vector<uint32_t>{row.model} : std::vector<uint32_t>{})
            << std::hex << row.productId;
        char16_t name[64] = {};
        // Products without a name answer 0 although they open normally.
        EXPECT_EQ(head.camera->GetDeviceName(0, name, 64), row.name ? 1 : 0) << std::hex << row.productId;
        if (row.name) {
            EXPECT_EQ(std::u16string(name), row.name);
        }
    }
}

TEST(RadUvaU3J5Products, EachProductWritesItsWindowStartAfterTheSize)
{
    // The scripted sensor's region is 64 x 48 of at most 64 x 48 unless a
    // case narrows it; P is the vertical start (72/73), Q the horizontal
    // one (76/77).
    const struct {
        uint16_t productId;
        int32_t mode;
        int32_t mirrorH, mirrorV;
        int32_t width, height, x, y;
        int32_t colourB;
        // The start depends on more than the product. For 0x3300 in mode 0 the full 64 x 48 region
        // gives P = 19, the vertical mirror brings it to 11, and so does a height of 24 lines
        // without the mirror. When p is -1, q is not used.
        int32_t p, q;  // -1: no window start
        // What follows the window start, such as register 104 or the restart pulse. It is empty
        // for most rows, and then a further write would be an error.
        FPGAWRITES after;
    } cases[] = {
        {0x30F0, 0, 0, 0, 64, 48, 0, 0, 1, 31, 12, {}},  // FPGA 17 reads 19
        {0x3100, 0, 0, 0, 64, 48, 0, 0, 1, 11, 0, {{104, 0}}},
        {0x3130, 0, 0, 0, 64, 48, 0, 0, 1, 20, 136, {}},
        {0x31E0, 0, 0, 0, 64, 48, 0, 0, 1, 20, 136, {}},
        {0x31B0, 0, 0, 0, 64, 48, 0, 0, 1, 11, 0, {}},
        {0x31B4, 0, 0, 0, 64, 48, 0, 0, 1, 11, 0, {}},
        {0x32A0, 0, 0, 0, 64, 48, 0, 0, 1, 11, 0, {}},
        {0x31C0, 1, 0, 0, 32, 48, 8, 0, 1, 11, 0, {}},
        {0x31C0, 0, 0, 0, 32, 48, 8, 0, 1, 12, 24, {}},
        {0x31C4, 1, 0, 0, 64, 48, 0, 0, 1, 11, 0, {}},
        {0x31C4, 0, 0, 0, 64, 48, 0, 0, 1, 12, 0, {}},
        {0x31F0, 0, 0, 0, 32, 24, 7, 5, 1, 45, 71, {}},
        {0x31F0, 0, 0, 1, 32, 24, 7, 5, 1, 46, 71, {}},
        {0x31F0, 1, 0, 1, 32, 24, 7, 5, 1, 19, 39, {}},
        {0x3260, 0, 0, 0, 64, 48, 0, 0, 1, 25, 8, {}},
        {0x3270, 0, 1, 0, 64, 48, 0, 0, 1, 25, 104, {}},
        {0x3280, 0, 0, 0, 64, 24, 0, 0, 0, 21, 4, {}},
        {0x3290, 0, 1, 0, 64, 24, 0, 0, 0, 21, 100, {}},
        {0x3260, 1, 0, 0, 64, 48, 0, 0, 1, 23, 4, {}},
        {0x3270, 1, 1, 0, 64, 48, 0, 0, 1, 23, 52, {}},
        {0x3280, 1, 0, 0, 64, 48, 0, 0, 0, 23, 0, {}},
        {0x3290, 1, 1, 0, 64, 48, 0, 0, 0, 23, 48, {}},
        {0x3260, 2, 0, 0, 64, 48, 0, 0, 0, 21, 8, {}},
        {0x3290, 2, 1, 0, 64, 48, 0, 0, 0, 21, 104, {}},
        {0x32B0, 0, 0, 0, 64, 48, 0, 0, 1, 39, 79, kRestartPulse},
        {0x32C0, 0, 0, 0, 64, 48, 0, 0, 1, 10, 32, {}},
        {0x33B0, 0, 0, 0, 64, 48, 0, 0, 1, 10, 32, {}},
        {0x32E0, 0, 0, 0, 64, 48, 0, 0, 1, 68, 0, {}},
        {0x32E0, 1, 0, 0, 64, 48, 0, 0, 1, 36, 0, {}},
        {0x32F0, 0, 0, 0, 64, 48, 0, 0, 1, 68, 4, {}},
        {0x32F0, 2, 0, 0, 64, 48, 0, 0, 1, 36, 4, {}},
        {0x3300, 1, 0, 1, 64, 48, 0, 0, 1, 11, 4, {}},
        {0x3300, 1, 0, 0, 64, 48, 0, 0, 1, 15, 4, {}},
        {0x3300, 0, 0, 1, 64, 48, 0, 0, 1, 11, 8, {}},
        {0x3300, 0, 0, 0, 64, 48, 0, 0, 1, 19, 8, {}},
        {0x3300, 0, 0, 0, 64, 24, 0, 0, 1, 11, 8, {}},
        {0x3300, 0, 0, 0, 32, 48, 0, 0, 1, 11, 0, {}},
        {0x3370, 0, 0, 0, 64, 48, 0, 0, 1, 33, 112, {}},
        {0x3380, 0, 1, 0, 64, 24, 0, 0, 1, 25, 16, {}},
        {0x3370, 1, 0, 0, 64, 48, 0, 0, 1, 31, 52, {}},
        {0x3380, 2, 1, 0, 64, 48, 0, 0, 1, 17, 8, {}},
        {0x33C0, 0, 0, 0, 64, 48, 0, 0, 1, 25, 112, {}},
        {0x33D0, 0, 1, 0, 64, 24, 0, 0, 1, 25, 16, {}},
        {0x33C0, 1, 1, 0, 64, 48, 0, 0, 1, 31, 8, {}},
        {0x33D0, 2, 0, 0, 64, 48, 0, 0, 1, 17, 52, {}},
        {0x30B0, 0, 0, 0, 64, 48, 0, 0, 1, -1, 0, {{64, 0xC0}}},
        {0x30C0, 0, 0, 0, 64, 48, 0, 0, 1, -1, 0, Joined({{{64, 0x22}}, kRestartPulse})},
        {0x3040, 0, 0, 0, 64, 48, 0, 0, 1, -1, 0, {}},
        {0x3110, 0, 0, 0, 64, 48, 0, 0, 1, -1, 0, {}},
        {0x3200, 0, 0, 0, 64, 48, 0, 0, 1, -1, 0, {}},
        {0x3360, 0, 0, 0, 64, 48, 0, 0, 1, -1, 0, {}},
    };
    for (const auto& c : cases) {
        PRODUCTHEAD head = OpenProductHead(
            c.productId, [](CSimFx3Device& device) { device.Fpga().Script(17, {19}); },
            [&](CScriptedSensor& sensor) {
                SENSORGEOMETRY& g = sensor.m_Geometry;
                g.m_RoiMode = c.mode;
                g.m_MirrorHValue = c.mirrorH;
                g.m_MirrorVValue = c.mirrorV;
                g.m_RoiWidth = c.width;
                g.m_RoiHeight = c.height;
                g.m_RoiX = c.x;
                g.m_RoiY = c.y;
                // The effective height stays at 48 while the region's height varies, so a case
                // with 24 lines is a reduced region and not a smaller sensor.
                g.m_EffectiveHeight = 48;
                sensor.m_ColourModeB = c.colourB;
            });
        ASSERT_NE(head.camera->Sensor(), nullptr) << std::hex << c.productId;
        head.device->Fpga().m_Writes.clear();
        EXPECT_EQ(head.camera->AllocateBuffers(), 1) << std::hex << c.productId;
        // The 0x31E0 head takes its size in other registers, 156/157 for the width and 154/155 for
        // the height, but its window start in the same ones as the rest.
        const uint8_t widthRegister = c.productId == 0x31E0 ? 156 : 68;
        const uint8_t heightRegister = c.productId == 0x31E0 ? 154 : 64;
        const FPGAWRITES window = c.p < 0 ? FPGAWRITES{} : Joined({PairWrites(72, c.p), PairWrites(76, c.q)});
        // The complete list is compared, so the order of size, window start and extra writes is
        // fixed, and so is the absence of others.
        const FPGAWRITES expected =
            Joined({PairWrites(widthRegister, c.width), PairWrites(heightRegister, c.height), window, c.after});
        EXPECT_EQ(head.device->Fpga().m_Writes, expected)
            << std::hex << c.productId << std::dec << " mode " << c.mode << " H " << c.mirrorH << " V " << c.mirrorV
            << " " << c.width << " x " << c.height;
    }
}

TEST(RadUvaU3J5Products, TheOlderBoardsOfThePN24HeadStartTheWindowAtZero)
{
    // With 18 in register 17 the start is written as 0 and 0. It is not left out, so values from
    // an earlier setting cannot remain in the FPGA.
    PRODUCTHEAD head = OpenProductHead(0x30F0, [](CSimFx3Device& device) { device.Fpga().Script(17, {18}); });
    head.device->Fpga().m_Writes.clear();
    EXPECT_EQ(head.camera->AllocateBuffers(), 1);
    EXPECT_EQ(head.device->Fpga().m_Writes,
              Joined({PairWrites(68, 64), PairWrites(64, 48), PairWrites(72, 0), PairWrites(76, 0)}));
}

TEST(RadUvaU3J5Products, TheHeadsThatSizeTheirOwnFramesGetNoSizeAndTheMT9FHeadSettles)
{
    for (uint16_t productId : {0x32D0, 0x3310, 0x3320, 0x3330, 0x3340, 0x33E0}) {
        PRODUCTHEAD head = OpenProductHead(productId);
        head.device->Fpga().m_Writes.clear();
        // The call still succeeds with 1; these heads just get no register writes from it.
        EXPECT_EQ(head.camera->AllocateBuffers(), 1) << std::hex << productId;
        EXPECT_TRUE(head.device->Fpga().m_Writes.empty()) << std::hex << productId;
    }
    PRODUCTHEAD mt9f = OpenProductHead(
        0x3020, [](CSimFx3Device& device) { device.AddI2cDevice(0x20, std::make_shared<CChipId>(301)); });
    mt9f.device->Fpga().m_Writes.clear();
    const uint32_t start = mt9f.Now();
    EXPECT_EQ(mt9f.camera->AllocateBuffers(), 1);
    // Measured on the simulated clock: the MT9F head pauses for at least 200 ms in
    // AllocateBuffers, and it gets a size but no window start.
    EXPECT_GE(mt9f.Now() - start, 200u);
    EXPECT_EQ(mt9f.device->Fpga().m_Writes, Joined({PairWrites(68, 64), PairWrites(64, 48)}));
}

TEST(RadUvaU3J5Products, TheY47HeadTakesThreeFramesInOne)
{
    PRODUCTHEAD head = OpenProductHead(0x3130);
    EXPECT_EQ(head.camera->AllocateBuffers(), 1);
    EXPECT_EQ(head.camera->GetFrameBytes(), 3u * 64u * 48u);
    // The rounding is done for one frame and then tripled: 33792 bytes need 5 blocks, so 15 in
    // all. Rounding the three frames together would give only 13.
    EXPECT_EQ(head.camera->GetTransferCapacity(), 3u * 5u * 8192u);  // 192 x 176 bytes in 5 blocks, three times
}

// ---- the start-up steps of each product ---------------------------------------------------------------

namespace {

// The bridge's firmware version and GPIO25 flag, and a status that never
// reports the FX3 ready.
std::function<void(CSimFx3Device&)> NeverReady(uint16_t version, uint8_t gpio25, int32_t fpga19 = 0)
{
    // The lambda copies its values, as it is called after this function has returned. The single
    // status 0 is repeated for as long as the open keeps asking.
    return [=](CSimFx3Device& device) {
        device.m_Info[24] = uint8_t(version);
        device.m_Info[25] = uint8_t(version >> 8);
        device.m_Info[52] = gpio25;
        device.Fpga().Script(19, {fpga19});
        device.ScriptStatus({0});
    };
}

}  // namespace

TEST(RadUvaU3J5Products, TheRH24HeadStartsItsFpgaAndWaitsForNothing)
{
    // The bridge is set up so that other heads would wait until they fail. That no status request
    // is sent is therefore a property of this product.
    PRODUCTHEAD head = OpenProductHead(0x3140, NeverReady(0x1101, 1));
    EXPECT_EQ(head.camera->GetOpenedInstance(), 0);
    EXPECT_EQ(head.Sensor().m_Inits, 1);
    // Register 0x3E is written between the 0 and the 1 in register 0x38, and the order is checked
    // along with the values.
    EXPECT_EQ(WritesOf(head.device->Fpga(), {0x38, 0x3E}), (FPGAWRITES{{0x38, 0}, {0x3E, 3}, {0x38, 1}}));
    EXPECT_EQ(head.device->RequestCount(0xC3), 0);
}

TEST(RadUvaU3J5Products, TheGlux9701HeadsWaitFortyTimesThenRestartTheSensor)
{
    // The wait takes place with firmware 0x1101, or with 0x1100 when FPGA register 19 reads 9;
    // with 8 there is none. A head that reports ready ends the wait early, after 3 or 2 requests
    // in these cases.
    const struct {
        uint16_t productId;
        uint16_t version;
        int32_t fpga19;
        std::vector<uint8_t> statuses;
        int32_t waits;  // status requests
        bool ready;
    } cases[] = {
        {0x32C0, 0x1101, 0, {0}, 40, false},
        {0x33B0, 0x1101, 0, {0}, 40, false},
        {0x32C0, 0x1101, 0, {0, 0, 1}, 3, true},
        {0x32C0, 0x1100, 9, {0, 1}, 2, true},
        {0x32C0, 0x1100, 8, {0}, 0, false},
    };
    for (const auto& c : cases) {
        PRODUCTHEAD head = OpenProductHead(c.productId, [&](CSimFx3Device& device) {
            // NeverReady scripts a status of 0, so the statuses of the case have to be set after
            // it to take effect.
            NeverReady(c.version, 1, c.fpga19)(device);
            device.ScriptStatus(c.statuses);
        });
        EXPECT_EQ(head.device->RequestCount(0xC3), c.waits) << std::hex << c.productId << " " << c.version;
        // Only a wait that ran through all 40 requests restarts the sensor. The case that does not
        // wait at all must not restart it either.
        EXPECT_EQ(head.Sensor().m_Restarts, c.waits == 40 ? 1 : 0) << std::hex << c.productId << " " << c.version;
        // Counts the sensor write of 4 to address 0, which is made once when the head reported
        // ready and not at all after a timeout or without a wait.
        const auto wrote = std::count(head.camera->m_SensorWrites.begin(), head.camera->m_SensorWrites.end(),
                                      std::pair<uint32_t, uint32_t>{0, 4});
        EXPECT_EQ(wrote, c.ready ? 1 : 0) << std::hex << c.productId << " " << c.version;
        EXPECT_EQ(head.Sensor().m_Inits, 1) << std::hex << c.productId;  // the open goes on either way
    }
}

TEST(RadUvaU3J5Products, TheHeadsWithoutAReadyWaitNeverAskForIt)
{
    for (uint16_t productId : {0x33A0, 0x33E0, 0x3310, 0x3320, 0x3330, 0x3340, 0x3140, 0x3180}) {
        PRODUCTHEAD head = OpenProductHead(productId, NeverReady(0x1101, 1));
        EXPECT_EQ(head.device->RequestCount(0xC3), 0) << std::hex << productId;
        EXPECT_EQ(head.Sensor().m_Inits, 1) << std::hex << productId;
    }
    // Any other head waits with that firmware and flag (400 times, then fails).
    PRODUCTHEAD other = OpenProductHead(0x3360, NeverReady(0x1101, 1));
    EXPECT_EQ(other.device->RequestCount(0xC3), 400);
}

TEST(RadUvaU3J5Products, TheY87HeadConnectsItsConsoleOnlyWhenTheSensorIsMissing)
{
    for (int32_t present : {1, 0}) {
        // With the sensor missing, the console is connected once and the initialisation is left
        // out; with it present, it is the other way round.
        PRODUCTHEAD head = OpenProductHead(0x3180, {}, [&](CScriptedSensor& sensor) { sensor.m_Present = present; });
        EXPECT_EQ(head.Sensor().m_ConsoleConnects, present ? 0 : 1);
        EXPECT_EQ(head.Sensor().m_Inits, present);
    }
    // The same missing sensor on another product connects no console, so the behaviour belongs to
    // 0x3180 and not to the failed detection as such.
    PRODUCTHEAD other = OpenProductHead(0x3100, {}, [](CScriptedSensor& sensor) { sensor.m_Present = 0; });
    EXPECT_EQ(other.Sensor().m_ConsoleConnects, 0);
}

TEST(RadUvaU3J5Products, TheRK85HeadStartsWithItsTimestampedTriggerState)
{
    PRODUCTHEAD head = OpenProductHead(0x3042);
    // Register access is not involved: the state is in the sensor right after the open, before a
    // trigger mode has been set. The neighbouring product 0x3040 uses the same sensor class and
    // must not get it.
    EXPECT_EQ(head.Sensor().m_TriggerMode, 0x10000u);
    EXPECT_EQ(head.camera->UsesTimestampedCapture(), 1);
    PRODUCTHEAD other = OpenProductHead(0x3040);
    EXPECT_NE(other.Sensor().m_TriggerMode, 0x10000u);
    EXPECT_EQ(other.camera->UsesTimestampedCapture(), 0);
}

// ---- the pipe reset of each product -------------------------------------------------------------------

TEST(RadUvaU3J5Products, APipeResetRestartsTheStreamExceptOnTheHeadsWithoutOne)
{
    // The 0x30C0 head gets the restart pulse when its buffers are allocated, but not here. The
    // 0x3042 head resets the whole device and writes no registers, and 0x3130 needs register 104
    // set to 2 after the pulse.
    const struct {
        uint16_t productId;
        FPGAWRITES writes;
        int32_t deviceResets;
        uint32_t pauseMs;  // at least
    } cases[] = {
        {0x3100, kRestartPulse, 0, 0},
        {0x3110, kRestartPulse, 0, 0},
        {0x3300, kRestartPulse, 0, 0},
        {0x30C0, {}, 0, 0},
        {0x3260, {}, 0, 0},
        {0x3270, {}, 0, 0},
        {0x3280, {}, 0, 0},
        {0x3290, {}, 0, 0},
        {0x3130, Joined({kRestartPulse, {{104, 2}}}), 0, 0},
        {0x3150, kRestartPulse, 0, 100},
        {0x3042, {}, 1, 0},
    };
    for (const auto& c : cases) {
        PRODUCTHEAD head = OpenProductHead(c.productId);
        head.device->Fpga().m_Writes.clear();
        // The counters run from the start of the bench, so their values after the open are
        // subtracted to leave only what ResetPipes does.
        const int32_t resets = head.device->Resets();
        const int32_t commands = head.device->RequestCount(0xC0);
        const uint32_t start = head.Now();
        EXPECT_EQ(head.camera->ResetPipes(), 1) << std::hex << c.productId;
        EXPECT_EQ(head.device->Fpga().m_Writes, c.writes) << std::hex << c.productId;
        EXPECT_EQ(head.device->Resets() - resets, c.deviceResets) << std::hex << c.productId;
        // Exactly one 0xC0 request is sent per reset, also by the heads that write no registers.
        EXPECT_EQ(head.device->RequestCount(0xC0) - commands, 1) << std::hex << c.productId;
        EXPECT_GE(head.Now() - start, c.pauseMs) << std::hex << c.productId;
        // The upper limit makes the pause specific to 0x3150: the others must be done in under 100
        // ms, and that head in under 200.
        EXPECT_LT(head.Now() - start, c.pauseMs + 100) << std::hex << c.productId;
    }
}
