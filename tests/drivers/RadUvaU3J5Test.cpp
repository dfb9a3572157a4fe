// The USB3-J5 camera object on simulated bridges: which entry and sensor an
// open takes, the start-up waits, the close, the buffers and the frame
// copies.
#include "drivers/j5/J5RowCopy.h"
#include "tests/drivers/J5CameraSupport.h"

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
    bool Write(const uint8_t*, size_t) override { return true; }
    // The id goes out low byte first, so 302 (0x012E) is sent as 0x2E, 0x01. A read of any other
    // length than two bytes fails and leaves data as it was.
    bool Read(uint8_t* data, size_t count) override
    {
        if (count != 2)
            return false;
        data[0] = uint8_t(m_Id);
        data[1] = uint8_t(m_Id >> 8);
        return true;
    }

private:
    uint16_t m_Id;
};

// Filters the FPGA's write log down to the given registers, keeping order and repeats, so a test
// can compare one sequence while other registers are written in between.
std::vector<std::pair<uint8_t, uint8_t>> WritesOf(const CSimFpga& fpga, std::initializer_list<uint8_t> registers)
{
    std::vector<std::pair<uint8_t, uint8_t>> found;
    for (const auto& write : fpga.m_Writes) {
        if (std::find(registers.begin(), registers.end(), write.first) != registers.end())
            found.push_back(write);
    }
    return found;
}

// Plants the bytes of the device information that take part in the choice whether an open waits
// for the head. The version goes in low byte first, 0x1101 as 0x01, 0x11. The tests call this
// before the open, because the wait is part of the open.
void SetReadyWait(CSimFx3Device& device, uint16_t version, uint8_t gpio25)
{
    device.m_Info[24] = uint8_t(version);
    device.m_Info[25] = uint8_t(version >> 8);
    device.m_Info[52] = gpio25;
}

// Googletest builds a new fixture for each test, so devices plugged by one test are not seen by
// the next. Tests that loop over cases mostly make a local CJ5Bench instead, to start each case
// with an empty one.
class RadUvaU3J5 : public ::testing::Test {
protected:
    CJ5Bench m_Bench;
};

}  // namespace

TEST_F(RadUvaU3J5, OpenTakesTheEntryOfItsProductAndInstance)
{
    m_Bench.Plug(0x3100, "A");
    m_Bench.Plug(0x3120, "B");
    m_Bench.Plug(0x3100, "C");
    auto camera = m_Bench.MakeCamera(0x3100);
    EXPECT_EQ(camera->GetDeviceCount(0x3100), 2);
    // Product id 0 counts the plugged devices of all products.
    EXPECT_EQ(camera->GetDeviceCount(0), 3);
    EXPECT_EQ(camera->IsDevicePresent(1), 1);

    // The argument counts instances of the camera's own product, not list entries: instance 1 of
    // 0x3100 is entry 2, because the 0x3120 device sits between the two.
    EXPECT_EQ(camera->SelectAndOpen(1), 0);
    EXPECT_EQ(camera->Device()->GetSelectedIndex(), 2);
    EXPECT_EQ(camera->GetOpenedInstance(), 1);
    EXPECT_EQ(camera->m_Made, std::vector<SENSORCLASS>{SENSOR_IMX174});
    EXPECT_EQ(camera->Scripted()->m_Inits, 1);
    EXPECT_EQ(camera->GetMaxWidth(), 64);

    EXPECT_EQ(camera->GetDeviceProductId(1), 0x3120);
    EXPECT_EQ(camera->GetDeviceInstance(2), 1);
    // An index past the listed devices answers -1, which cannot be mistaken for instance 0.
    EXPECT_EQ(camera->GetDeviceInstance(32), -1);
    // The name and its zero fill the buffer's stated size and never pass it.
    const std::u16string expected = u"RadUva-QK86-USB3-J5_01";
    // The name has 22 characters, so a capacity of 23 holds it with its zero, 22 lacks room for
    // the zero alone, and 1 has room for the zero only. A name that does not fit gives 0 and an
    // empty string, not a cut one, and the '#' fill shows that nothing past the capacity is
    // touched.
    for (const size_t capacity : {expected.size() + 1, expected.size(), size_t(1)}) {
        std::u16string buffer(64, u'#');
        const bool fits = capacity > expected.size();
        EXPECT_EQ(camera->GetDeviceName(2, buffer.data(), capacity), fits ? 1 : 0) << capacity;
        EXPECT_EQ(std::u16string(buffer.c_str()), fits ? expected : u"") << capacity;
        EXPECT_EQ(buffer.substr(capacity), std::u16string(64 - capacity, u'#')) << capacity;
    }
    // With capacity 0 not even the closing zero may be written, so the first character has to
    // survive.
    char16_t name[64] = {u'#'};
    EXPECT_EQ(camera->GetDeviceName(2, name, 0), 0);
    EXPECT_EQ(name[0], u'#');
}

TEST_F(RadUvaU3J5, AnInstanceOrProductWithoutItsEntryOpensNothing)
{
    m_Bench.Plug(0x3100, "A");
    m_Bench.Plug(0x3060, "B");
    auto missing = m_Bench.MakeCamera(0x3100);
    // Only one 0x3100 device is plugged, so instance 1 does not exist even though a second device
    // of another product does.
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
        EXPECT_TRUE(unknown->m_Made.empty());
    }

    auto nameless = m_Bench.MakeCamera(0x3150);
    m_Bench.Plug(0x3150, "C");
    nameless->GetDeviceCount(0x3150);
    char16_t name[64] = {};
    // Entries stand in plug order, which makes 0x3150 entry 3 after 0x3100, 0x3060 and 0x3350. The
    // buffer is passed at its full 64 characters, so the 0 does not come from a lack of room.
    EXPECT_EQ(nameless->GetDeviceName(3, name, std::size(name)), 0);
}

TEST_F(RadUvaU3J5, AFailedOpenKeepsTheSensorOfTheOpenedCamera)
{
    auto device = m_Bench.Plug(0x3100, "A");
    auto camera = m_Bench.MakeCamera(0x3100);
    ASSERT_EQ(camera->SelectAndOpen(0), 0);
    CSensorBase* opened = camera->Sensor();
    device->Unplug();
    // Open answers 0 for failure here, the reverse of SelectAndOpen, where 0 is success. The
    // sensor pointer must stay the one taken before the unplugging, since callers may still hold
    // it.
    EXPECT_EQ(camera->Open(0), 0);
    EXPECT_EQ(camera->Sensor(), opened);
}

TEST_F(RadUvaU3J5, TheMT9FChipIdChoosesTheSensorClass)
{
    // Only the exact id 302 gives the MT9F002. The value 0x2E00 carries 302's low byte in the
    // wrong place and, like 301, ends at the MT9F001.
    const struct {
        uint16_t id;
        SENSORCLASS sensorClass;
    } cases[] = {{302, SENSOR_MT9F002}, {301, SENSOR_MT9F001}, {0x2E00, SENSOR_MT9F001}};
    for (const auto& c : cases) {
        CJ5Bench bench;
        auto device = bench.Plug(0x3020, "A");
        // The chip has to be on the bus before the open, because the id read there decides which
        // sensor class is made.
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
    for (const auto& c : cases) {
        CJ5Bench bench;
        bench.Plug(c.productId, "A");
        auto camera = bench.MakeCamera(c.productId);
        camera->Scripted();
        camera->SelectAndOpen(0);
        // The assertion stops the test before the next line would go through a null sensor
        // pointer.
        ASSERT_NE(camera->Sensor(), nullptr) << c.productId;
        EXPECT_EQ(camera->Sensor()->m_CameraModel, c.model) << c.productId;
    }
}

TEST_F(RadUvaU3J5, CloseOfAKaiHeadPowersItsTimingGeneratorDown)
{
    auto device = m_Bench.Plug(0x3090, "A");
    auto camera = m_Bench.MakeCamera(0x3090);
    ASSERT_EQ(camera->SelectAndOpen(0), 0);
    // Start-up has written to the same FPGA registers and the sensor too, or may have, so both
    // logs are emptied to leave only what Close does.
    device->Fpga().m_Writes.clear();
    camera->m_SensorWrites.clear();
    EXPECT_EQ(camera->Close(), 1);
    const std::vector<std::pair<uint32_t, uint32_t>> sensor = {{0, 3}, {0x8000, 3}};
    EXPECT_EQ(camera->m_SensorWrites, sensor);
    // The order is part of the expectation: registers 37, 36, 31, 35, 34, 32 and 33 go to zero
    // first and 224 comes last. Writes to other registers are filtered out and do not matter here.
    const std::vector<std::pair<uint8_t, uint8_t>> fpga = {{37, 0}, {36, 0}, {31, 0}, {35, 0},
                                                           {34, 0}, {32, 0}, {33, 0}, {224, 0}};
    EXPECT_EQ(WritesOf(device->Fpga(), {37, 36, 31, 35, 34, 32, 33, 224}), fpga);
    EXPECT_EQ(camera->Sensor(), nullptr);
    // A second close has no sensor left to power down and still reports success. The device list
    // is gone as well: the count is 0 although the simulated device was not unplugged.
    EXPECT_EQ(camera->Close(), 1);
    EXPECT_EQ(camera->GetDeviceCount(0), 0);
}

TEST_F(RadUvaU3J5, AHeadThatNeverGetsReadyFailsAfter400WaitsWithAnFpgaPulseEvery25s)
{
    auto device = m_Bench.Plug(0x3100, "A");
    SetReadyWait(*device, 0x1101, 1);
    // The last scripted status repeats, so a single 0 keeps the head unready for all the polls.
    device->ScriptStatus({0});
    auto camera = m_Bench.MakeCamera(0x3100);
    const uint32_t start = m_Bench.m_Fx3.m_Clock.Now();
    EXPECT_EQ(camera->SelectAndOpen(0), -1);
    // 400 waits of 500 ms make 200 s on the simulated clock. The unsigned difference stays right
    // even if the clock value wraps.
    EXPECT_GE(m_Bench.m_Fx3.m_Clock.Now() - start, 400u * 500u);
    EXPECT_EQ(device->RequestCount(0xC3), 400);
    // One pulse every 25 s gives 8 pulses in 200 s, and each one is three writes to register 0x82,
    // 24 in all.
    EXPECT_EQ(WritesOf(device->Fpga(), {0x82}).size(), 3u * 8u);
    // The sensor must not be initialised while the head is not ready, so a timeout leaves the
    // count at 0.
    EXPECT_EQ(camera->Scripted()->m_Inits, 0);

    // The same camera object can try again after the timeout; here the third status poll reports
    // ready.
    device->ScriptStatus({0, 0, 1});
    EXPECT_EQ(camera->SelectAndOpen(0), 0);
    EXPECT_EQ(camera->Scripted()->m_Inits, 1);
}

TEST_F(RadUvaU3J5, TheKP73HeadWaitsOnlyWithTheFirmwareAndFpgaThatHaveTheReadyLine)
{
    // Version 0x1100 rules the wait out whatever the registers hold. With 0x1101, register 16
    // decides: 25 does not wait, 27 does, and at 26 register 19 settles it, 0 for waiting and 0x10
    // for not. A failed read of register 16 counts on the side of waiting.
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
        SetReadyWait(*device, c.version, 0);
        device->Fpga().Script(16, {c.reg16});
        device->Fpga().Script(19, {c.reg19});
        // The head is ready at the first poll, so every case opens and the number of 0xC3 requests
        // alone tells whether the open waited.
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
    // The window is put straight into the geometry record, which AllocateBuffers reads. No sensor
    // write is involved, so the FPGA log below holds only the buffer set-up.
    camera->Sensor()->m_Geometry.m_RoiWidth = 1000;
    camera->Sensor()->m_Geometry.m_RoiHeight = 1000;
    device->Fpga().m_Writes.clear();
    EXPECT_EQ(camera->AllocateBuffers(), 1);
    // 156 blocks of 8192 bytes are 1277952 bytes, 277952 more than the frame, or 277 whole spare
    // lines of 1000 bytes. The frame size itself stays at width times height.
    EXPECT_EQ(camera->GetTransferCapacity(), 156u * 8192u);
    EXPECT_EQ(camera->GetFrameBytes(), 1000000u);
    // Each value is sent as a low and a high byte: 1000 is 0x03E8, hence 0xE8 then 0x03, twice
    // because width and height are equal. The whole log is compared, so an extra or reordered
    // write fails too.
    const std::vector<std::pair<uint8_t, uint8_t>> writes = {{68, 0xE8}, {69, 0x03}, {64, 0xE8}, {65, 0x03},
                                                             {72, 11},   {73, 0},    {76, 0},    {77, 0},
                                                             {104, 0}};
    EXPECT_EQ(device->Fpga().m_Writes, writes);

    CJ5Bench bench;
    bench.Plug(0x3042, "B");
    auto timestamped = bench.MakeCamera(0x3042);
    timestamped->SelectAndOpen(0);
    // For this product the call answers 0, yet the frame size is set from the scripted sensor's 64
    // x 48 window. The return value alone does not tell whether the sizes are valid.
    EXPECT_EQ(timestamped->AllocateBuffers(), 0);
    EXPECT_EQ(timestamped->GetFrameBytes(), 64u * 48u);
}

TEST_F(RadUvaU3J5, WithoutASensorTheOperationsAnswerAsTheSensorlessCamera)
{
    // No bench is attached, so there is neither a device nor a sensor behind any of these calls.
    CTestJ5Camera camera;
    double seconds = 7.0;
    char console[8] = {'x'};
    EXPECT_EQ(camera.GetMaxWidth(), 0);
    EXPECT_EQ(camera.GetGlobalGain(), 0);
    EXPECT_EQ(camera.SetExposureTimeUs(100), 0);
    EXPECT_EQ(camera.GetExposureSec(&seconds), 0);
    // The output keeps its old value when there is no sensor, so a caller has to look at the
    // returned 0 before using it. The console buffer below follows the same rule.
    EXPECT_EQ(seconds, 7.0);
    EXPECT_EQ(camera.ReadSerialConsole(console, 8), 0);
    EXPECT_EQ(console[0], 'x');
    EXPECT_EQ(camera.StartCapture(0), 0);
    // Stopping succeeds when nothing runs, and waiting for a frame has its own code 2; neither
    // follows the 0 of the other calls.
    EXPECT_EQ(camera.StopCapture(1), 1);
    EXPECT_EQ(camera.WaitForFrame(0), 2);
    EXPECT_EQ(camera.SelectAndOpen(0), -1);
    // Starts at 1 so that the zero seen afterwards must have been stored by the failed read.
    int32_t ok = 1;
    EXPECT_EQ(camera.ReadFpgaRegister(2, &ok), 0);
    EXPECT_EQ(ok, 0);
}

TEST_F(RadUvaU3J5, ExposureSetsTheFrameTimeout)
{
    m_Bench.Plug(0x3100, "A");
    auto camera = m_Bench.MakeCamera(0x3100);
    ASSERT_EQ(camera->SelectAndOpen(0), 0);
    camera->SetExposureTimeUs(50000);
    // 50000 us is the last exposure that gets 5000 ms; one microsecond more gives 10000.
    EXPECT_EQ(camera->GetFrameTimeout(), 5000u);
    camera->SetExposureTimeUs(50001);
    EXPECT_EQ(camera->GetFrameTimeout(), 10000u);
    EXPECT_EQ(camera->Scripted()->m_Exposures, (std::vector<int32_t>{50000, 50001}));
    // A value no exposure rule produces shows that 2.0 s leaves the timeout alone. Above that the
    // timeout follows the exposure: 2.5 s gives 3500, its 2500 ms and 1000 more.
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
    // Reversing the rows and mirroring the pixels are independent; both together turn the picture
    // by 180 degrees, which for this input is the whole array backwards.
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
        CopyJ5Rows(out.data(), in, {3, 2, 1, c.order, c.mirror});
        EXPECT_EQ(out, c.out) << c.order << c.mirror;
    }
    // Four rows: output row 0 is input row 2, then rows 2, 1, 0.
    const uint8_t four[] = {0, 1, 2, 3};
    // Input row 3 appears nowhere in the output and row 2 appears twice, so the output still has
    // four rows.
    std::vector<uint8_t> out(4);
    CopyJ5Rows(out.data(), four, {1, 4, 1, J5_ROWS_REVERSED_SHIFTED, false});
    EXPECT_EQ(out, (std::vector<uint8_t>{2, 2, 1, 0}));
}

TEST(J5RowCopy, TheVectorKernelGivesThePlainBytes)
{
    for (int32_t bytesPerPixel : {1, 2}) {
        // The widths lie below, at and just above 16 and 32, so that whole blocks, leftovers and
        // rows too short for a block all occur, with one and with two bytes per pixel.
        for (int32_t width : {1, 15, 16, 31, 32, 33, 100, 5520}) {
            const int32_t height = 3;
            std::vector<uint8_t> in(size_t(width) * height * bytesPerPixel);
            // The bytes count up and wrap after 255, so neighbours differ and a pixel put one
            // place off shows.
            std::iota(in.begin(), in.end(), uint8_t(7));
            for (J5ROWORDER order : {J5_ROWS_AS_READ, J5_ROWS_REVERSED, J5_ROWS_REVERSED_SHIFTED}) {
                for (bool mirror : {false, true}) {
                    const J5ROWCOPY copy{width, height, bytesPerPixel, order, mirror};
                    std::vector<uint8_t> plain(in.size()), vector(in.size());
                    // The plain loop is the reference. Both outputs start zeroed, so a byte the
                    // vector copy skips differs unless its value happens to be 0.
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
    const struct {
        // A script's last value repeats, so {0} is a head that stays unready and {-1} one whose
        // register cannot be read; both use up all ten reads and the open still succeeds.
        std::vector<int32_t> ready;  // head register 22, read by read
        int32_t reads;
    } cases[] = {{{0, 0, 1}, 3}, {{0}, 10}, {{-1}, 10}};
    for (const auto& c : cases) {
        CJ5Bench bench;
        auto device = bench.Plug(0x3150, "A");
        device->Fpga().Script(22, c.ready);
        auto camera = bench.MakeCamera(0x3150);
        // The width of 640 checked below, where the scripted sensor has 64, shows that another
        // sensor object was opened.
        camera->m_UseScripted = false;
        const uint32_t start = bench.m_Fx3.m_Clock.Now();
        EXPECT_EQ(camera->SelectAndOpen(0), 0);
        EXPECT_EQ(device->Fpga().ReadsOf(22), c.reads);
        // The reads are about a second apart: ten unready ones take at least 10000 ms, while a
        // ready third read has only two waits before it.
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
    // Copied with memcpy because a row need not start at an aligned address. The frame must hold
    // at least four bytes, which is not checked.
    std::memcpy(&first, frame.data(), 4);
    for (size_t row = width; row + 4 <= frame.size(); row += size_t(width)) {
        uint32_t value = 0;
        std::memcpy(&value, frame.data() + row, 4);
        if (value != first)
            return 0;
    }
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
        // The source's frame size has to equal the scripted sensor's 64 x 48 window, and the
        // auxiliary pipe is given the same number of bytes.
        device->Frames().SetSize(64, 48);
        device->SetAuxBytes(64 * 48);
        auto camera = bench.MakeCamera(productId);
        ASSERT_EQ(camera->SelectAndOpen(0), 0) << productId;
        EXPECT_EQ(camera->SnapShot(), 0) << productId;
        // SnapShot answers 0 even when its reads fail, so the error flag is what proves that a
        // frame arrived.
        EXPECT_EQ(camera->GetErrorFlag(), 0) << productId;
        std::vector<uint8_t> frame(64 * 48);
        EXPECT_EQ(camera->SnapShotToBuffer(frame.data(), 0, 0, 0, 1), 0);
        if (productId != 0x3042) {  // the auxiliary bytes are not a frame of the source
            EXPECT_GT(RowSequence(frame, 64), 0u) << productId;
        }
        // A missing destination has its own code, -2, even though a frame is waiting in the slot.
        EXPECT_EQ(camera->SnapShotToBuffer(nullptr, 0, 0, 0, 1), -2);
    }
}

TEST_F(RadUvaU3J5, ASnapShotGivesUpAfterTenFailedReads)
{
    auto device = m_Bench.Plug(0x3100, "A");
    auto camera = m_Bench.MakeCamera(0x3100);
    ASSERT_EQ(camera->SelectAndOpen(0), 0);
    device->SetFault(FX3_EP_DATA_IN, SIMFX3_STALL);
    // Drops the requests of the open, so that the 0xC2 count below belongs to the failing
    // snapshot.
    device->ClearTranscript();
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
    // Taken before the snapshot, so that this reading and the one after it enclose the frame's
    // timestamp.
    const uint32_t before = m_Bench.m_Fx3.m_Clock.Now();
    ASSERT_EQ(camera->SnapShot(), 0);
    std::vector<uint8_t> frame(64 * 48);
    uint64_t timestamp = 0;
    int32_t frameNumber = -1;
    EXPECT_EQ(camera->GetFrameWithInfo(frame.data(), &timestamp, &frameNumber, 1), 0);
    const uint32_t sequence = device->Frames().Sequence();
    // The frame number is only the low byte of the sequence, so it starts again at 0 after 255.
    EXPECT_EQ(frameNumber, int32_t(sequence & 0xFF));
    EXPECT_GE(timestamp, before);
    EXPECT_LE(timestamp, m_Bench.m_Fx3.m_Clock.Now());

    // The filler -7 is told apart from a stored 0.
    int32_t outputs[5] = {-7, -7, -7, -7, -7};
    EXPECT_EQ(camera->GetImage(nullptr, frame.size(), &outputs[0], &outputs[1], &outputs[2], &outputs[3],
                               &outputs[4], 1, 1),
              1);  // no destination: the outputs only
    EXPECT_EQ(outputs[2], int32_t(sequence));  // word B is the packet's counter word
    int32_t counter = -7;
    EXPECT_EQ(camera->GetFrameEx(frame.data(), &counter, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, 1), 0);
    // A buffer one byte too small is refused with 0, where GetImage's success is 1; the other two
    // reads answer 0 for success.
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
        // A row that does not begin with the frame's sequence number, as when its pixels are left
        // mirrored, gives -1. The test for zero keeps a blank frame from passing as row 0
        // throughout. The row number is read low byte first from bytes 4 and 5.
        numbers.push_back(sequence == first && sequence != 0 ? row[4] | row[5] << 8 : -1);
    }
    return numbers;
}

// Spans include both ends and run downwards when the second is smaller: {46, 46}, {46, 0} gives
// 46, 46, 45 and so on to 0, which is 48 rows.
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
    // The simulated head and the sensor's geometry below must be given the same orientation, or
    // the copy would undo a turn the head did not make.
    device->ActAsHead(orientation);
    auto camera = bench.MakeCamera(productId);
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
    for (int32_t orientation : {0, 2, 3, 4}) {
        EXPECT_EQ(CopiedRows(0x3100, orientation, 1), topDown) << orientation;
        EXPECT_EQ(CopiedRows(0x3100, orientation, 0), bottomUp) << orientation;
    }
    // The KP73 head: rows reversed whatever is asked, or with the board
    // information missing, row H - 2 first and row H - 1 left out.
    EXPECT_EQ(CopiedRows(0x31E0, 0, 1), bottomUp);
    // With board information 0 the result is 46, 46, 45 down to 0, the same pattern as
    // J5_ROWS_REVERSED_SHIFTED gives for four rows.
    EXPECT_EQ(CopiedRows(0x31E0, 0, 1, 0), Rows({{kHeadHeight - 2, kHeadHeight - 2}, {kHeadHeight - 2, 0}}));
}
