// The acquisition settings of the USB3-J5 camera (bit depth, capture window,
// external trigger) on a scripted sensor over a simulated bridge: the FPGA
// and vendor writes of each product, what the sensor is asked, the pixel
// format and whether the buffers are made anew.
#include "tests/drivers/j5/J5CameraSupport.h"
#include "tests/support/Await.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

using namespace zmtest;

namespace {

using Lines = std::vector<std::string>;

// Registers the capture engine writes: image size, window start, the
// stream restart pulse.
bool IsEngineRegister(uint8_t reg)
{
    // A register missing here would turn up in Writes() and upset the expected lists. The settings
    // registers the tests look for lie outside these ranges: 0x24, 0x30, 0x38, 0x3C and 0x3D are
    // below 64, 0x6E is 110 and 0xA3 is 163.
    return (reg >= 64 && reg <= 77) || (reg >= 154 && reg <= 157) || reg == 104 || reg == 108 || reg == 150;
}

// Keeps the simulated device next to the camera, so that a test can change a setting through the
// camera and then read what arrived at the FPGA and at the sensor. Open has to come first, as the
// other methods use the device or the camera without checking for null.
class CSettingsBench {
public:
    CTestJ5Camera& Open(uint16_t productId)
    {
        m_Device = m_Bench.Plug(productId, "A");
        // Set before the camera opens; the later tests rely on a full window of 64 by 48 pixels,
        // which is 3072 bytes at one byte a pixel.
        m_Device->Frames().SetSize(64, 48);
        m_Camera = m_Bench.MakeCamera(productId);
        EXPECT_EQ(m_Camera->SelectAndOpen(0), 0);
        // Drops what opening itself wrote and called, so the records begin with the test's own
        // steps.
        Clear();
        return *m_Camera;
    }
    CScriptedSensor& Sensor() { return *m_Camera->Scripted(); }
    CSimFpga& Fpga() { return m_Device->Fpga(); }
    // Resets the transcript, the sensor calls and the allocation count together. The write list
    // kept by the FPGA itself is not touched, and a test that reads that one must clear it
    // separately.
    void Clear()
    {
        m_Device->ClearTranscript();
        Sensor().m_Calls.clear();
        m_Camera->m_Allocations = 0;
    }
    // The FPGA register writes ("F3C=02", hexadecimal) and vendor 0x3C writes
    // ("3C=01") since the last call, without those of the capture engine.
    Lines Writes()
    {
        Lines lines;
        for (const SIMFX3TRANSFER& t : m_Device->Transcript()) {
            char line[32] = {};
            // A register write carries three data bytes, with the register in the first and the
            // value in the third. Transfers with a bad status are left out, so a stalled write is
            // missing from the result instead of being listed.
            if (t.request == 0x30 && uint8_t(t.index) == 0x40 && t.value == 3 && t.status == 0 &&
                !IsEngineRegister(t.data[0]))
                std::snprintf(line, sizeof line, "F%02X=%02X", t.data[0], t.data[2]);
            else if (t.request == 0x3C && t.status == 0)
                std::snprintf(line, sizeof line, "3C=%02X", t.data[0]);
            // The line was zeroed for this transfer and stays empty when neither form matched.
            if (line[0])
                lines.push_back(line);
        }
        // Reading consumes the whole transcript, bulk transfers included, so a second call returns
        // just what came after the first.
        m_Device->ClearTranscript();
        return lines;
    }
    Lines Calls()
    {
        Lines calls = Sensor().m_Calls;
        Sensor().m_Calls.clear();
        return calls;
    }

    // Declared first and so destroyed last, which keeps it in place while the camera and its
    // capture thread are torn down.
    CWatchdog m_Watchdog{std::chrono::seconds(60)};
    CJ5Bench m_Bench;
    std::shared_ptr<CSimFx3Device> m_Device;
    // Last member, so the camera goes before the device and the bench it talks to.
    std::unique_ptr<CTestJ5Camera> m_Camera;
};

}  // namespace

// ---- bit depth -------------------------------------------------------------------------------------

TEST(RadUvaU3J5Settings, BitDepthWritesEachProductsStepsThenTheCommonOne)
{
    struct CASE {
        uint16_t productId;
        int32_t before;  // a SetBitDepth first (-1: none)
        int32_t mode;
        // Stalls the first control transfer of the tested call.
        bool failFirstWrite;
        Lines writes;
        Lines calls;
        int32_t formatAfter;
        // Buffer allocations made by the tested call alone; Clear sets the count back to 0
        // beforehand.
        int32_t allocations;
        int32_t result;
    };
    // A product step that succeeds stands alone: the 0x31E0 writes FA3=02 and no F3C. When it
    // stalls, F3C=02 appears in its place, and on the 0x3310 the sensor is then not asked. The
    // 0x3180 ends in format 1 even for mode 0. In the last row the sensor has been asked, yet the
    // format stays 0 and no buffer is made because the common write failed.
    const CASE cases[] = {
        {0x3130, -1, 3, false, {}, {}, 0, 0, 0},
        {0x3130, -1, 2, false, {"F3D=02"}, {}, 1, 1, 1},
        {0x31E0, -1, 1, false, {"FA3=02"}, {}, 1, 1, 1},
        {0x32D0, -1, 0, false, {"FA3=01"}, {}, 0, 1, 1},
        {0x32D0, -1, 2, false, {"FA3=01"}, {}, 1, 1, 1},
        {0x3310, -1, 1, false, {"F6E=02"}, {"SetBitDepth(1)"}, 1, 1, 1},
        {0x3310, 1, 0, false, {"F6E=00"}, {"SetBitDepth(0)"}, 0, 1, 1},
        {0x3320, -1, 0, false, {"F38=01"}, {"SetBitDepth(0)"}, 0, 1, 1},
        {0x3320, -1, 1, false, {"F38=00"}, {"SetBitDepth(1)"}, 1, 1, 1},
        {0x3330, -1, 1, false, {}, {"SetBitDepth(1)"}, 1, 1, 1},
        {0x3180, -1, 0, false, {"F3C=02"}, {}, 1, 1, 1},
        {0x3180, -1, 1, false, {"F3C=02"}, {}, 1, 1, 1},
        // The buffers of this head are made at every start: allocating answers 0.
        {0x3042, -1, 1, false, {"3C=01"}, {"SetBitDepth(1)"}, 1, 1, 0},
        {0x3042, 1, 0, false, {"3C=00"}, {"SetBitDepth(0)"}, 0, 1, 0},
        {0x3150, -1, 1, false, {"F3C=02"}, {"SetBitDepth(1)"}, 1, 1, 1},
        {0x3150, 1, 0, false, {"F3C=01"}, {"SetBitDepth(0)"}, 0, 1, 1},
        // The same depth again writes the register and keeps the buffers.
        {0x3150, 1, 1, false, {"F3C=02"}, {"SetBitDepth(1)"}, 1, 0, 1},
        {0x3150, -1, 0, false, {"F3C=01"}, {"SetBitDepth(0)"}, 0, 0, 1},
        // A product write that fails goes on to the common step.
        {0x31E0, -1, 1, true, {"F3C=02"}, {}, 1, 1, 1},
        {0x3310, -1, 1, true, {"F3C=02"}, {}, 1, 1, 1},
        // A common write that fails answers 0.
        {0x3150, -1, 1, true, {}, {"SetBitDepth(1)"}, 0, 0, 0},
    };
    for (const CASE& c : cases) {
        CSettingsBench bench;
        CTestJ5Camera& camera = bench.Open(c.productId);
        // The product is printed in decimal, so a failure on 0x3150 reads "product 12624".
        const std::string name = "product " + std::to_string(c.productId) + " mode " + std::to_string(c.mode);
        // The earlier depth is set only to change the starting format; its writes, calls and
        // allocations are cleared so that they do not count.
        if (c.before >= 0) {
            camera.SetBitDepth(c.before);
            bench.Clear();
        }
        // Armed after opening and after the earlier depth, otherwise one of their transfers would
        // use up the single stall.
        if (c.failFirstWrite)
            bench.m_Device->SetFault(0, SIMFX3_STALL, 1);
        EXPECT_EQ(camera.SetBitDepth(c.mode), c.result) << name;
        // Writes and sensor calls are kept in separate lists, so the order inside each is checked
        // but not the order between the two.
        EXPECT_EQ(bench.Writes(), c.writes) << name;
        EXPECT_EQ(bench.Calls(), c.calls) << name;
        EXPECT_EQ(camera.GetPixelFormat(), c.formatAfter) << name;
        EXPECT_EQ(camera.m_Allocations, c.allocations) << name;
    }
}

TEST(RadUvaU3J5Settings, SixteenBitBuffersHoldTwoBytesAPixel)
{
    CSettingsBench bench;
    CTestJ5Camera& camera = bench.Open(0x3150);
    // Opening makes no buffers; the size is 0 until the first change of depth allocates them. It
    // then goes to 6144 bytes and back to 3072.
    EXPECT_EQ(camera.GetFrameBytes(), 0u);
    ASSERT_EQ(camera.SetBitDepth(1), 1);
    EXPECT_EQ(camera.GetFrameBytes(), 64u * 48u * 2u);
    ASSERT_EQ(camera.SetBitDepth(0), 1);
    EXPECT_EQ(camera.GetFrameBytes(), 64u * 48u);
}

TEST(RadUvaU3J5SettingsConcurrency, BitDepthLeavesTheBuffersOfARunningCaptureAlone)
{
    CSettingsBench bench;
    CTestJ5Camera& camera = bench.Open(0x3150);
    bench.m_Device->SetFrameRate(10);  // the thread waits for a frame the test clock never brings
    ASSERT_EQ(camera.StartCapture(0), 1);
    bench.Clear();
    // Taken while the capture runs, as the reference for the refused change and for the doubled
    // size after the stop.
    const uint64_t frameBytes = camera.GetFrameBytes();
    // The refusal comes before any side effect: no register write, no sensor call, the old format
    // and the old buffers, with the capture still running.
    EXPECT_EQ(camera.SetBitDepth(1), 0);
    EXPECT_EQ(bench.Writes(), Lines{});
    EXPECT_EQ(bench.Calls(), Lines{});
    EXPECT_EQ(camera.GetPixelFormat(), 0);
    EXPECT_EQ(camera.m_Allocations, 0);
    EXPECT_EQ(camera.GetFrameBytes(), frameBytes);
    EXPECT_EQ(camera.IsCapturing(), 1);
    camera.StopCapture(0);
    EXPECT_EQ(camera.SetBitDepth(1), 1);  // stopped first, as the caller must
    EXPECT_EQ(camera.GetFrameBytes(), frameBytes * 2);
}

// ---- capture window --------------------------------------------------------------------------------

TEST(RadUvaU3J5Settings, AnUnchangedWindowReachesTheSensorOnlyOnTheHeadsThatAlwaysTakeIt)
{
    struct CASE {
        uint16_t productId;
        bool sensorCalled;
    };
    for (const CASE& c : {CASE{0x3150, false}, CASE{0x32D0, true}, CASE{0x3310, true}, CASE{0x3320, true},
                          CASE{0x3330, true}, CASE{0x3340, true}}) {
        CSettingsBench bench;
        CTestJ5Camera& camera = bench.Open(c.productId);
        // Needed because a dirty window reaches the sensor even when nothing changed, which would
        // hide the difference between the products.
        bench.Sensor().m_RoiDirty = 0;
        EXPECT_EQ(camera.SetROI(0, 0, 64, 48, 0), 1) << c.productId;
        EXPECT_EQ(bench.Calls().size(), c.sensorCalled ? 1u : 0u) << c.productId;
    }
    // A window the sensor marked dirty, or a changed one, reaches it everywhere.
    CSettingsBench bench;
    CTestJ5Camera& camera = bench.Open(0x3150);
    EXPECT_EQ(camera.SetROI(0, 0, 64, 48, 0), 1);
    bench.Sensor().m_RoiDirty = 0;
    EXPECT_EQ(camera.SetROI(0, 2, 64, 46, 0), 1);
    // The camera takes x, y, width, height, but the sensor is called with x, width, y, height. The
    // window (0, 2, 64, 46) therefore arrives as 0, 64, 2, 46.
    EXPECT_EQ(bench.Calls(), (Lines{"SetROI(0, 64, 0, 48, 0)", "SetROI(0, 64, 2, 46, 0)"}));
}

TEST(RadUvaU3J5Settings, AWindowIsKeptAsTheSensorAppliedItAndSizesTheNextStart)
{
    CSettingsBench bench;
    CTestJ5Camera& camera = bench.Open(0x3150);
    // One start and stop makes the buffers, so they are known to be current before the window is
    // changed.
    ASSERT_EQ(camera.StartCapture(1), 1);
    camera.StopCapture(0);
    ASSERT_EQ(camera.AreBuffersStale(), 0);

    // A window the sensor refuses must leave no trace: the old width 64 stays and the buffers are
    // not marked stale.
    bench.Sensor().m_RoiAnswer = 0;
    EXPECT_EQ(camera.SetROI(8, 4, 32, 16, 1), 0);
    EXPECT_EQ(camera.AreBuffersStale(), 0);
    EXPECT_EQ(camera.Sensor()->m_Geometry.m_RoiWidth, 64);

    bench.Sensor().m_RoiAnswer = 1;
    bench.Clear();
    EXPECT_EQ(camera.SetROI(8, 4, 32, 16, 1), 1);
    EXPECT_EQ(bench.Calls(), (Lines{"SetROI(8, 32, 4, 16, 1)"}));
    // The scripted sensor reports x 1, width 2, y 3, height 4, mode 5.
    const SENSORGEOMETRY& g = camera.Sensor()->m_Geometry;
    EXPECT_EQ(std::vector<int32_t>({g.m_RoiX, g.m_RoiY, g.m_RoiWidth, g.m_RoiHeight, g.m_RoiMode}),
              std::vector<int32_t>({1, 3, 2, 4, 5}));
    EXPECT_EQ(camera.AreBuffersStale(), 1);
    EXPECT_EQ(camera.m_Allocations, 0);  // not before the start

    // This list belongs to the FPGA and Clear() does not empty it, so the sizes written by the
    // first start would still be in it.
    bench.Fpga().m_Writes.clear();
    ASSERT_EQ(camera.StartCapture(1), 1);
    camera.StopCapture(0);
    EXPECT_EQ(camera.m_Allocations, 1);
    EXPECT_EQ(camera.AreBuffersStale(), 0);
    // Two by four pixels as the sensor reported them, not the 32 by 16 that were asked for.
    EXPECT_EQ(camera.GetFrameBytes(), 2u * 4u);
    std::vector<std::pair<uint8_t, uint8_t>> size;
    for (auto write : bench.Fpga().m_Writes)
        if (write.first == 64 || write.first == 65 || write.first == 68 || write.first == 69)
            size.push_back(write);
    // The order matters here as well: width 2 goes to 68 with 0 in 69, then height 4 to 64 with 0
    // in 65.
    EXPECT_EQ(size, (std::vector<std::pair<uint8_t, uint8_t>>{{68, 2}, {69, 0}, {64, 4}, {65, 0}}));
}

TEST(RadUvaU3J5SettingsConcurrency, TheKn58HeadStopsItsCaptureBeforeAWindowChange)
{
    CSettingsBench bench;
    CTestJ5Camera& camera = bench.Open(0x32D0);
    // The thread waits in an image read that only a cancel ends.
    bench.m_Device->SetFault(0x81, SIMFX3_STUCK, -1, 1);
    ASSERT_EQ(camera.StartCapture(0), 1);
    // Counts the bulk transfers on the image endpoint since Open cleared the transcript. Without
    // this wait SetROI could run before the thread is inside its read, and the test would not show
    // that a blocked read gets cancelled.
    auto imageReadPending = [&] {
        int32_t reads = 0;
        for (const SIMFX3TRANSFER& t : bench.m_Device->Transcript())
            reads += t.kind == SIMFX3_BULK && t.endpoint == 0x81 ? 1 : 0;
        return reads >= 2;
    };
    ASSERT_TRUE(Await(imageReadPending, "the capture thread's image read"));
    // The window is the one already set, yet the sensor is asked, as this product takes it
    // regardless. The capture is stopped and SetROI does not start it again.
    EXPECT_EQ(camera.SetROI(0, 0, 64, 48, 0), 1);
    EXPECT_EQ(camera.IsCapturing(), 0);
    EXPECT_EQ(bench.Calls(), (Lines{"SetROI(0, 64, 0, 48, 0)"}));
}

// ---- external trigger ------------------------------------------------------------------------------

TEST(RadUvaU3J5Settings, ExtTriggerRunsEachProductsSteps)
{
    struct CASE {
        uint16_t productId;
        int32_t mode;
        int32_t sensorAnswer;
        Lines writes;
        Lines calls;
        int32_t counterReads;  // FPGA register 8
        // What GetTriggerModeSet gives afterwards: the camera's mode, which can differ from the
        // number sent to the sensor, or -1 when the sensor refused.
        int32_t stored;
        int32_t result;
    };
    // On the 0x3150 the mode 0x87 loses bit 2 and is both written and stored as 0x83. The 0x3320
    // turns mode 1 into 3 for the sensor but stores 1, and the sensor's 0 does not make it fail.
    // The 0x3100 calls the sensor with 1 before 0 to switch the trigger off. On the 0x31B0 a
    // sensor answer of 0 is ignored for modes 0 and 7, while for 1 and 3 it gives -1 and the
    // result 0.
    const CASE cases[] = {
        {0x3150, 0x87, 1, {"F24=83"}, {}, 0, 0x83, 1},
        {0x3170, 1, 1, {"F24=01"}, {}, 0, 1, 1},
        {0x30F0, 1, 1, {"F30=00", "F30=01"}, {"SetExtTrigger(1)"}, 0, 1, 1},
        {0x3100, 0, 1, {"F30=00"}, {"SetExtTrigger(1)", "SetExtTrigger(0)"}, 0, 0, 1},
        {0x3320, 1, 0, {}, {"SetExtTrigger(3)"}, 0, 1, 1},
        {0x3320, 0, 0, {}, {"SetExtTrigger(0)"}, 0, 0, 1},
        {0x3310, 1, 0, {}, {"SetExtTrigger(1)"}, 0, 1, 1},
        {0x3340, 2, 0, {}, {"SetExtTrigger(2)"}, 0, 2, 1},
        // Products without steps of their own: the sensor decides modes 1-3.
        {0x31B0, 1, 1, {}, {"SetExtTrigger(1)"}, 1, 1, 1},
        {0x31B0, 1, 0, {}, {"SetExtTrigger(1)"}, 0, -1, 0},
        {0x31B0, 3, 0, {}, {"SetExtTrigger(3)"}, 0, -1, 0},
        {0x31B0, 0, 0, {}, {"SetExtTrigger(0)"}, 0, 0, 1},
        {0x31B0, 7, 0, {}, {"SetExtTrigger(7)"}, 0, 7, 1},
    };
    for (const CASE& c : cases) {
        CSettingsBench bench;
        CTestJ5Camera& camera = bench.Open(c.productId);
        const std::string name = "product " + std::to_string(c.productId) + " mode " + std::to_string(c.mode);
        bench.Sensor().m_TriggerAnswer = c.sensorAnswer;
        // The simulated FPGA keeps a running count, so the reads made by opening are subtracted.
        const int32_t reads = bench.Fpga().ReadsOf(8);
        EXPECT_EQ(camera.SetExtTrigger(c.mode, 0), c.result) << name;
        EXPECT_EQ(bench.Writes(), c.writes) << name;
        EXPECT_EQ(bench.Calls(), c.calls) << name;
        EXPECT_EQ(bench.Fpga().ReadsOf(8) - reads, c.counterReads) << name;
        EXPECT_EQ(camera.GetTriggerModeSet(), c.stored) << name;
    }
}

TEST(RadUvaU3J5SettingsConcurrency, TheSameTriggerModeLeavesCaptureRunningUnlessForced)
{
    CSettingsBench bench;
    CTestJ5Camera& camera = bench.Open(0x31B0);
    bench.m_Device->SetFrameRate(10);  // the thread waits for a frame the test clock never brings
    // Stores mode 0 before the capture starts, so that the next call really repeats the mode in
    // force.
    ASSERT_EQ(camera.SetExtTrigger(0, 0), 1);
    ASSERT_EQ(camera.StartCapture(0), 1);
    bench.Clear();
    EXPECT_EQ(camera.SetExtTrigger(0, 0), 1);
    EXPECT_EQ(camera.IsCapturing(), 1);
    EXPECT_EQ(bench.Calls(), Lines{});
    // The second argument forces the steps although the mode is the same: the sensor is asked
    // again and the capture ends stopped.
    EXPECT_EQ(camera.SetExtTrigger(0, 1), 1);
    EXPECT_EQ(camera.IsCapturing(), 0);
    EXPECT_EQ(bench.Calls(), Lines{"SetExtTrigger(0)"});
}

TEST(RadUvaU3J5SettingsConcurrency, TheSonyHeadsTakeTheTriggerByTheirBoardVersion)
{
    struct CASE {
        int32_t version;  // -1 unreadable
        int32_t mode;
        Lines calls;
        int32_t counterReads;
        int32_t triggeredFrames;
    };
    // Versions 272 and 273 sit on the two sides of a change. Mode 1 reaches the sensor on both,
    // but just 273 counts a triggered frame, and mode 2 there does not reach the sensor. With an
    // unreadable version nothing is sent, though the call still answers 1 and stores the mode.
    const CASE cases[] = {
        {-1, 1, {}, 0, 0},
        {272, 1, {"SetExtTrigger(1)"}, 1, 0},
        {272, 0, {"SetExtTrigger(0)"}, 0, 0},
        {273, 1, {"SetExtTrigger(1)"}, 1, 1},
        {273, 0, {"SetExtTrigger(0)"}, 0, 0},
        {273, 2, {}, 0, 0},
    };
    for (const CASE& c : cases) {
        CSettingsBench bench;
        CTestJ5Camera& camera = bench.Open(0x3270);
        const std::string name = "version " + std::to_string(c.version) + " mode " + std::to_string(c.mode);
        if (c.version < 0) {
            bench.Fpga().Script(0x10, {-1});
            bench.Fpga().Script(0x11, {-1});
        } else {
            // The version is split over two registers with the low byte in 0x10: 273 is 0x0111, so
            // both get 0x11 and 0x01 in turn, and 272 gives 0x10 and 0x01.
            bench.Fpga().m_Registers[0x10] = uint8_t(c.version & 0xFF);
            bench.Fpga().m_Registers[0x11] = uint8_t(c.version >> 8);
        }
        const int32_t reads = bench.Fpga().ReadsOf(8);
        EXPECT_EQ(camera.SetExtTrigger(c.mode, 0), 1) << name;
        EXPECT_EQ(bench.Calls(), c.calls) << name;
        EXPECT_EQ(bench.Fpga().ReadsOf(8) - reads, c.counterReads) << name;
        EXPECT_EQ(camera.GetTriggeredFrameCount(), c.triggeredFrames) << name;
        EXPECT_EQ(camera.GetTriggerModeSet(), c.mode) << name;
        // Ends a capture that the trigger change may have started, before the next bench is built.
        camera.StopCapture(0);
    }
}

TEST(RadUvaU3J5SettingsConcurrency, TheArmedHeadsReadTheCounterThenWaitForOneTriggeredFrame)
{
    CSettingsBench bench;
    CTestJ5Camera& camera = bench.Open(0x3030);
    bench.m_Device->SetPayloadBytes(0);  // status packets alone: the head's counter
    EXPECT_EQ(camera.SetExtTrigger(1, 0), 1);
    EXPECT_EQ(bench.Writes(), Lines{"F24=01"});
    EXPECT_EQ(bench.Calls(), Lines{"SetExtTrigger(1)"});
    EXPECT_EQ(camera.GetTriggerModeSet(), 1);
    // No StartCapture was called: arming the trigger started the capture by itself.
    EXPECT_EQ(camera.GetCaptureMode(), 2);
    // A status packet alone is no frame: it is counted lost, and the
    // triggered frame is the next one that comes whole.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Polls against the real clock, because the capture thread counts the loss in its own time;
    // the deadline keeps a failure from hanging here.
    while (camera.GetLostFrameCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(camera.GetLostFrameCount(), 1u);
    EXPECT_EQ(camera.WaitForFrame(0), 2);
    // The trigger source pulses ten times a second: the thread may compare
    // the head's counter with a number it read before the trigger mode was
    // set, which the first pulse alone can match.
    bench.m_Device->SetPayloadBytes(-1);
    // 2 is the answer while no frame has come, so the loop goes on pulsing until the answer
    // changes or 500 tries are used up.
    int32_t answer = 2;
    for (int32_t i = 0; i < 500 && answer == 2; ++i) {
        bench.m_Device->PulseTrigger();
        answer = camera.WaitForFrame(100);
    }
    EXPECT_EQ(answer, 3);
    // One frame is counted however many pulses the loop had to send.
    EXPECT_EQ(camera.GetTriggeredFrameCount(), 1);
    camera.StopCapture(0);

    // Free run: the flag cleared, no capture of its own.
    EXPECT_EQ(camera.SetExtTrigger(0, 0), 1);
    // Writes() was last emptied after F24=01, so this also shows that neither the capture nor the
    // pulses wrote a settings register in between.
    EXPECT_EQ(bench.Writes(), Lines{"F24=00"});
    EXPECT_EQ(camera.IsCapturing(), 0);
    EXPECT_EQ(camera.GetCaptureMode(), 0);
}
