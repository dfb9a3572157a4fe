// Frame processing: which worker takes which slot, the steps of one slot by
// camera kind and setting, the one-shot and camera white balance, and what
// each frame gives the tools (profiles, focus value, display histogram).
#include "app/ZurazuzApp.h"
#include "imaging/ApplyLut.h"
#include "imaging/CpuInfo.h"
#include "imaging/Demosaic.h"
#include "imaging/ImageStats.h"
#include "imaging/ReduceTo8.h"
#include "tests/support/RecordingDrivers.h"
#include "tests/support/Watchdog.h"
#include "tests/view/PipelineFixtures.h"
#include "view/ImageDlg.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

using namespace zmtest;

namespace {

// Checks frame processing in three ways: by capturing frames for running worker threads, by
// calling ProcessFrame on one slot, and by calling a single step directly. The usual path sets
// fields of the global camera context, sizes the window's rings, fills a slot, processes it and
// compares the display image and the still with a reference made by the same imaging operations.
// Camera settings go in before the frame is processed, as they choose the steps. The camera, the
// zoom, the tool switches and the dialog pointers are globals that outlive a test, so they are put
// back afterwards, by the fixture or by the test that set them.
constexpr int kWaitMs = 5000;

class ProcessFixture : public ::testing::Test {
protected:
    // Neutral settings come first and the fields the tests vary are then set one by one, so a test
    // starts from an 8-bit grey frame with no tone step and changes just what it is about.
    void SetUp() override
    {
        CCameraContext& camera = Camera();
        NeutralProcessing(camera);
        camera.m_Kind = 0;
        camera.m_Color = 0;
        // Gamma 100 is the neutral value: the last case of the tone step test has it and expects
        // no step at all.
        camera.m_Gamma = 100;
        camera.m_BayerMode = 0;
        camera.m_MirrorV = 0;
        theApp.m_ActiveCamera = 0;
        m_Window.m_Heartbeat = 1;
    }
    // Restores globals that would leak into later tests. Settings not listed here, such as the
    // contrast or the histogram range, are put back at the end of the tests that change them.
    void TearDown() override
    {
        CCameraContext& camera = Camera();
        camera.DestroySdkObject();
        camera.m_Kind = 0;
        camera.m_Color = 0;
        camera.m_Gamma = 0;
        camera.m_BayerAutoWB = 0;
        camera.m_HistogramFlg = 0;
        g_FocusMeterOn = 0;
        g_HistogramTool.Shown = 0;
        CImageDlg::s_ShiftDown = 0;
    }
    static CCameraContext& Camera() { return theApp.m_Camera[0]; }

    // Declared before the window and so destroyed after it: the watchdog is still there while the
    // window is being torn down.
    CWatchdog m_Watchdog{std::chrono::seconds(60)};
    CImageDlg m_Window;
};

// A Bayer frame whose samples differ from cell to cell.
void FillBayer(CDibImage& image)
{
    // The odd column adds 60 and the odd row 30 on top of a slope, so the four cells of a Bayer
    // block differ: the first block holds 0, 67, 43 and 110. A wrong phase or flip therefore
    // changes the demosaiced colours. Larger sums wrap at 256: x = 63 in row 0 gives 501, stored
    // as 245.
    for (int32_t y = 0; y < image.m_Height; ++y)
        for (int32_t x = 0; x < image.m_Width; ++x)
            image.Row(y)[x] = uint8_t((x * 7 + y * 13 + (x % 2) * 60 + (y % 2) * 30) & 0xFF);
}

}  // namespace

// ---- workers ----------------------------------------------------------------------------

TEST_F(ProcessFixture, SixWorkersTakeOnlyTheNewestSlotAndOnlyTheirOwn)
{
    PrepareRings(m_Window, 0, 16, 8, 6);
    CRecordingTool tool;
    // Declared after the recording tool, so that on an early return from a failed assertion the
    // threads object is destroyed before the tool its workers call.
    CPipelineThreads threads(m_Window, false);
    // The workers take frames captured after they started.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_Window.m_WorkersStarted.load() == m_Window.m_WorkerCount; }, kWaitMs));
    // Frame 14 lands in slot 13: worker 1's (13 mod 6). The frames before it
    // were overtaken before any worker looked.
    CaptureAfter(m_Window, 13, [&](int32_t slot, int64_t count) {
        EXPECT_EQ(slot, 13);
        FillImage(m_Window.m_DisplayImage[slot], int32_t(count));
    });
    // Frame 14 must be through before the next batch is written. Otherwise it could be overtaken
    // as well, and one call would be recorded instead of two.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_Window.GetProcessedFrame().Count == 14; }, kWaitMs));
    // Frames 15 to 19 are written at once: only the newest, 20 in slot 1,
    // is processed, by worker 1 again; the overtaken ones are skipped.
    CaptureAfter(m_Window, 19, [&](int32_t slot, int64_t count) {
        // Six workers have 18 slots and frame c goes to slot (c - 1) mod 18, so frame 20 wraps
        // round to slot 1, which is again worker 1's (1 mod 6).
        EXPECT_EQ(slot, 1);
        FillImage(m_Window.m_DisplayImage[slot], int32_t(count));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_Window.GetProcessedFrame().Count == 20; }, kWaitMs));
    // Every call a worker made is in once they have ended.
    threads.Stop();
    const auto calls = tool.Calls();
    // Twenty frames captured and two calls recorded: this is the proof that overtaken frames were
    // skipped and not merely processed late.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Thread, threads.WorkerId(1));
    // The frame was filled with its own count and neutral grey processing leaves the samples
    // alone, so the first sample tells which frame the worker handed to the tool.
    EXPECT_EQ(calls[0].FirstSample, 14);
    EXPECT_EQ(calls[1].Thread, threads.WorkerId(1));
    EXPECT_EQ(calls[1].FirstSample, 20);
    EXPECT_EQ(m_Window.GetProcessedFrame().Slot, 1);
    EXPECT_EQ(m_Window.m_DisplaySlot.load(), 1);
    EXPECT_EQ(m_Window.m_ProcessedCount.load(), 20);
}

TEST_F(ProcessFixture, OneWorkerTakesEachNewestSlot)
{
    PrepareRings(m_Window, 0, 16, 8, 1);
    CRecordingTool tool;
    CPipelineThreads threads(m_Window, false);
    // The workers take frames captured after they started.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_Window.m_WorkersStarted.load() == m_Window.m_WorkerCount; }, kWaitMs));
    for (int64_t frame = 1; frame <= 9; ++frame) {
        CaptureOne(m_Window, [&](int32_t slot, int64_t count) { FillImage(m_Window.m_DisplayImage[slot], int32_t(count)); });
        // Waiting for each frame before capturing the next keeps any from being overtaken, which
        // is why exactly nine calls can be expected below.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_Window.GetProcessedFrame().Count == frame; }, kWaitMs));
        // One worker has a ring of three slots: frames 1, 2 and 3 fill slots 0, 1 and 2, and frame
        // 4 is back in slot 0.
        EXPECT_EQ(m_Window.GetProcessedFrame().Slot, int32_t((frame - 1) % 3));
    }
    threads.Stop();
    const auto calls = tool.Calls();
    ASSERT_EQ(calls.size(), 9u);
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].Thread, threads.WorkerId(0));
        EXPECT_EQ(calls[i].FirstSample, int32_t(i + 1));
    }
    // The still is the newest frame.
    EXPECT_EQ(m_Window.m_Still.Copy().Row(0)[0], 9);
}

TEST_F(ProcessFixture, TheProcessedPairOnlyMovesForwardWithinARun)
{
    PrepareRings(m_Window, 0, 4, 4, 6);
    // The capture count has to be at or above the counts published next, since it is what tells an
    // old run's pair from one of the current run.
    m_Window.m_CaptureCount = 10;
    EXPECT_TRUE(m_Window.PublishProcessed(8, 7));
    EXPECT_FALSE(m_Window.PublishProcessed(7, 6));
    // An equal count is refused too: the pair moves only to a strictly newer frame.
    EXPECT_FALSE(m_Window.PublishProcessed(8, 7));
    EXPECT_EQ(m_Window.GetProcessedFrame().Count, 8);
    EXPECT_EQ(m_Window.GetProcessedFrame().Slot, 7);
    // A new run restarts the counts: the old pair gives way.
    m_Window.m_CaptureCount = 1;
    // The count 1 is accepted although 8 is held, because the capture count has dropped below 8.
    // With the capture count still at 10 it would be an older frame and be refused like 7 above.
    EXPECT_TRUE(m_Window.PublishProcessed(1, 0));
    EXPECT_EQ(m_Window.m_ProcessedCount.load(), 1);
    EXPECT_EQ(m_Window.m_DisplaySlot.load(), 0);
}

// ---- tables -----------------------------------------------------------------------------

TEST(ImageDlgProcess, DemosaicVariantByFeaturesKindAndGains)
{
    // The rows fix three rules. The best instruction set present wins, and AVX gives variant 3
    // even without SSE3. Any one gain above 200 forces variant 0, while exactly 200 does not. Kind
    // 141 keeps the variant passed as current, 2 here where the features alone would give 3, but a
    // gain of 201 still takes it to 0.
    struct CASE {
        int32_t features, kind, current, r, g, b, variant;
    } const cases[] = {
        {0, 60, 0, 100, 100, 100, 0},
        {CPU_SSE2, 60, 0, 100, 100, 100, 1},
        {CPU_SSE2 | CPU_SSE3, 60, 0, 100, 100, 100, 2},
        {CPU_SSE2 | CPU_SSE3 | CPU_AVX, 60, 0, 100, 100, 100, 3},
        {CPU_SSE2 | CPU_AVX, 60, 0, 200, 200, 200, 3},
        {CPU_SSE2 | CPU_SSE3 | CPU_AVX, 60, 0, 201, 100, 100, 0},
        {CPU_SSE2 | CPU_SSE3 | CPU_AVX, 60, 0, 100, 201, 100, 0},
        {CPU_SSE2 | CPU_SSE3 | CPU_AVX, 60, 0, 100, 100, 201, 0},
        {CPU_SSE2 | CPU_SSE3 | CPU_AVX, 141, 2, 100, 100, 100, 2},
        {CPU_SSE2 | CPU_SSE3 | CPU_AVX, 141, 2, 201, 100, 100, 0},
    };
    for (const CASE& c : cases)
        EXPECT_EQ(CImageDlg::DemosaicVariant(c.features, c.kind, c.current, c.r, c.g, c.b), c.variant)
            << c.features << " kind " << c.kind << " gains " << c.r << "/" << c.g << "/" << c.b;
}

TEST_F(ProcessFixture, Kind114MirroredSwapsTheBayerPhase)
{
    for (const int32_t mirror : {0, 1}) {
        CCameraContext& camera = Camera();
        camera.m_Kind = CAMKIND_QN84;
        camera.m_Color = 2;
        camera.m_MirrorV = mirror;
        camera.m_BayerMode = 2;
        PrepareRings(m_Window, 2, 16, 12, 6);
        FillBayer(m_Window.m_DataImage[0]);
        ASSERT_EQ(m_Window.ProcessFrame(0), 1);
        // Against the data as processing left it (the defect pass runs in place).
        CDibImage reference;
        reference.Create(16, 12, 24);
        IMGBAYERPARAM block;
        block.flipVertical = camera.NeedSoftwareFlipV();
        // Phases 2 and 3 trade places when this kind is mirrored. The reference gets the phase by
        // hand, so the test fails if processing passes the stored phase through unchanged.
        block.phase = mirror ? 3 : 2;
        reference.ApplyOperation(ImgDemosaic, &m_Window.m_DataImage[0], reinterpret_cast<IMGPARAM*>(&block));
        EXPECT_EQ(FirstPixelDifference(m_Window.m_DisplayImage[0], reference), "") << "MirrorV " << mirror;
    }
}

namespace {

// Counts, after a whole and then a partial pass of a colour frame in a
// window zoomed to 400 % and scrolled down by scrollRows, the pixels outside
// the grown visible area that changed and the visible ones that differ from
// the whole pass. The window's height is chosen so that the grown area's
// height is odd when oddArea is set.
void RunPartialPass(int32_t kind, int32_t mirror, bool oddArea, int32_t* outsideChanged, int32_t* insideDiffers)
{
    CCameraContext& camera = theApp.m_Camera[0];
    camera.m_Kind = kind;
    camera.m_MirrorV = mirror;
    camera.m_Color = 2;
    camera.m_BayerArea = 1;
    camera.m_CaptureMode = CAPTURE_LIVE;
    theApp.m_Zoom[0] = 400;
    QWidget host;
    CImageDlg window;
    window.Create(&host);
    PrepareRings(window, 2, 64, 48, 6);
    RECT visible = {};
    // The parity of the grown area depends on how many rows fit into the window, so window heights
    // are tried until it is the wanted one. At 400 % four window rows show one frame row, hence
    // the range of several heights.
    for (int32_t height = 80; height < 100; ++height) {
        window.setGeometry(0, 0, 100, height);
        window.LayoutPicture();
        // Scrolling down leaves frame rows above the visible area, so that its upper margin lies
        // inside the frame and there are untouched rows above it to check.
        window.OnVScroll(SB_THUMBTRACK, 40);
        window.GetVisibleRect(&visible);
        // The area grows by two rows at either end and is cut to the 48 rows of the frame: visible
        // rows from 10 up to but not including 30 give 32 - 8 = 24, even, and one row more gives
        // 25, odd.
        const int32_t grown = std::min(visible.bottom + 2, 48) - std::max(visible.top - 2, 0);
        if ((grown % 2 == 1) == oddArea)
            break;
    }
    ASSERT_LT(visible.right - visible.left, 64);
    ASSERT_GT(visible.top, 2);
    FillBayer(window.m_DataImage[0]);
    // The demosaic leaves the frame's last row alone: both passes start from 7.
    FillImage(window.m_DisplayImage[0], 7);
    // Clearing the flag makes the next pass process the whole frame. That pass sets the flag
    // again, so the second ProcessFrame below is the partial one without further setup.
    window.m_PartialProcess = 0;
    ASSERT_EQ(window.ProcessFrame(0), 1);
    EXPECT_EQ(window.m_PartialProcess.load(), 1);
    const CDibImage whole(window.m_DisplayImage[0]);
    // Wipes the result of the whole pass, so that pixels the partial pass leaves alone can be told
    // by their 7s.
    FillImage(window.m_DisplayImage[0], 7);
    ASSERT_EQ(window.ProcessFrame(0), 1);
    const CDibImage& display = window.m_DisplayImage[0];
    *outsideChanged = *insideDiffers = 0;
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x) {
            const uint8_t* got = display.PictureRow(y) + x * 3;
            const uint8_t* want = whole.PictureRow(y) + x * 3;
            // The two-pixel ring between the visible and the grown area is counted by neither
            // check. The partial pass may write there, but its values may differ from the whole
            // pass, as neighbours beyond the grown area are not part of it.
            const bool inGrown = x >= visible.left - 2 && x < visible.right + 2 && y >= visible.top - 2 &&
                                 y < visible.bottom + 2;
            const bool inVisible = x >= visible.left && x < visible.right && y >= visible.top && y < visible.bottom;
            if (!inGrown && (got[0] != 7 || got[1] != 7 || got[2] != 7))
                ++*outsideChanged;
            if (inVisible && std::memcmp(got, want, 3) != 0)
                ++*insideDiffers;
        }
    // The fixture's TearDown does not restore the zoom or the capture mode, so they are put back
    // here.
    theApp.m_Zoom[0] = 100;
    camera.m_CaptureMode = CAPTURE_STOPPED;
    camera.m_MirrorV = 0;
}

}  // namespace

TEST_F(ProcessFixture, PartialAreaDemosaicsOnlyTheVisiblePartWithItsMargin)
{
    struct CASE {
        int32_t kind, mirror;
        bool oddArea;
    } const cases[] = {
        {60, 0, false},  // no software flip
        {60, 0, true},
        {50, 1, false},  // flipped in software
        {50, 1, true},   // flipped, odd height: the phase turns once more
    };
    for (const CASE& c : cases) {
        // Confirms that the kind and mirror setting really give the software flip, or the lack of
        // it, that the case is meant to cover. The fields are set inside the expression because
        // NeedSoftwareFlipV reads them.
        ASSERT_EQ(c.mirror, [&] {
            Camera().m_Kind = c.kind;
            Camera().m_MirrorV = c.mirror;
            return Camera().NeedSoftwareFlipV();
        }());
        // An assertion that fails inside RunPartialPass returns from that function alone. The -1
        // then stays and fails the checks below, where a start value of 0 would pass them.
        int32_t outside = -1, inside = -1;
        RunPartialPass(c.kind, c.mirror, c.oddArea, &outside, &inside);
        EXPECT_EQ(outside, 0) << "kind " << c.kind << " odd " << c.oddArea;
        EXPECT_EQ(inside, 0) << "kind " << c.kind << " odd " << c.oddArea;
    }
}

// The tone steps of a grey frame against the same steps done by hand.
TEST_F(ProcessFixture, ToneStepsRunInTheirOrderAndKind129LeavesContrastAndBrightness)
{
    // The modes are the steps expected, in order. A zero contrast, sharpness or brightness and a
    // gamma of 100 add no step. Sharpening comes between contrast and brightness, and CAMKIND_CNV
    // drops contrast and brightness although both are set.
    struct CASE {
        int32_t kind, gamma, contrast, sharpness, brightness;
        std::vector<int32_t> modes;
    } const cases[] = {
        {0, 150, 20, 0, 30, {LUT_GAMMA, LUT_CONTRAST, LUT_BRIGHTNESS}},
        {0, 150, 20, 12, 30, {LUT_GAMMA, LUT_CONTRAST, LUT_SHARPEN, LUT_BRIGHTNESS}},
        {0, 100, 20, 0, 0, {LUT_CONTRAST}},
        {0, 60, 0, 0, -40, {LUT_GAMMA, LUT_BRIGHTNESS}},
        {CAMKIND_CNV, 150, 20, 12, 30, {LUT_GAMMA, LUT_SHARPEN}},
        {0, 100, 0, 0, 0, {}},
    };
    for (const CASE& c : cases) {
        CCameraContext& camera = Camera();
        camera.m_Kind = c.kind;
        camera.m_Color = 0;
        camera.m_Gamma = c.gamma;
        camera.m_Contrast = c.contrast;
        camera.m_Brightness = c.brightness;
        camera.m_Sharpness = c.sharpness;
        PrepareRings(m_Window, 0, 32, 8, 6);
        CDibImage& display = m_Window.m_DisplayImage[0];
        // The 32 by 8 samples run through the values 0 to 255 once each (31 * 8 + 7 = 255), so a
        // difference in any entry of the tone table shows up.
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 32; ++x)
                display.Row(y)[x] = uint8_t(x * 8 + y);
        // Copied before ProcessFrame, because an 8-bit grey frame is toned in place in its display
        // image and the input would be gone afterwards.
        CDibImage expected(display);
        IMGLUTPARAM block;
        InitImgLutParam(&block);
        block.dataBits = camera.GetSensorBitDepth();
        block.gamma = c.gamma;
        block.contrast = c.contrast;
        block.brightness = c.brightness;
        block.sharpStrength = c.sharpness;
        block.lutGrey = camera.m_ToneTable8[0];
        for (const int32_t mode : c.modes) {
            block.mode = mode;
            // The step reads a copy of the previous result, so its source does not change while it
            // writes, and the steps build on one another in the order of the list.
            const CDibImage before(expected);
            expected.ApplyOperation(ImgApplyLut, &before, reinterpret_cast<IMGPARAM*>(&block));
        }
        ASSERT_EQ(m_Window.ProcessFrame(0), 1);
        EXPECT_EQ(FirstPixelDifference(display, expected), "") << "kind " << c.kind << " gamma " << c.gamma;
        // For 8-bit grey frames the still carries the tones as well, unlike the 16-bit still in
        // the next test, which keeps the samples as captured.
        EXPECT_EQ(FirstPixelDifference(m_Window.m_Still.Copy(), expected), "");
    }
    Camera().m_Contrast = Camera().m_Brightness = Camera().m_Sharpness = 0;
}

TEST_F(ProcessFixture, NeutralTonesLeaveTheReductionOf16BitData)
{
    CCameraContext& camera = Camera();
    camera.m_Kind = 60;  // 12-bit samples
    camera.m_Color = 1;
    PrepareRings(m_Window, 1, 24, 6, 6);
    CDibImage& data = m_Window.m_DataImage[0];
    // The 12 bits sit at the top of the 16-bit word, which matches rightAligned = 0 below. The
    // largest sample is 23 * 170 + 5 * 16 = 3990, below 4096, so shifting it left by four gives
    // 63840 and nothing overflows.
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 24; ++x)
            reinterpret_cast<uint16_t*>(data.Row(y))[x] = uint16_t((x * 170 + y * 16) << 4);
    const CDibImage original(data);
    CDibImage expected;
    expected.Create(24, 6, 8);
    IMGFLIPPARAM reduce;
    reduce.dataBits = camera.GetSensorBitDepth();
    reduce.rightAligned = 0;
    expected.ApplyOperation(ImgReduceTo8, &data, reinterpret_cast<IMGPARAM*>(&reduce));
    ASSERT_EQ(m_Window.ProcessFrame(0), 1);
    EXPECT_EQ(FirstPixelDifference(m_Window.m_DisplayImage[0], expected), "");
    // Only the display image is reduced to 8 bits; the still keeps the full 16-bit samples.
    EXPECT_EQ(FirstPixelDifference(m_Window.m_Still.Copy(), original), "");
}

TEST_F(ProcessFixture, StretchWithEqualMinAndMaxUsesRangeOne)
{
    CCameraContext& camera = Camera();
    camera.m_Kind = CAMKIND_Y26ZELT;  // a USB2 InGaAs kind: no still correction
    camera.m_Color = 1;
    camera.m_HistogramFlg = 1;
    camera.m_HistogramMin = camera.m_HistogramMax = 100;
    PrepareRings(m_Window, 1, 4, 1, 6);
    // One sample below the common limit of 100, one on it, one just above and one far above. With
    // the range taken as 1 instead of 0, 101 maps to 1 * bins, which is cut to bins - 1, and 100
    // maps to 0.
    const uint16_t samples[4] = {50, 100, 101, 4000};
    std::memcpy(m_Window.m_DataImage[0].Row(0), samples, sizeof samples);
    ASSERT_EQ(m_Window.ProcessFrame(0), 1);
    const int32_t bins = m_Window.GetHistogramSize();
    const CDibImage stillImage = m_Window.m_Still.Copy();
    const uint16_t* still = reinterpret_cast<const uint16_t*>(stillImage.Row(0));
    EXPECT_EQ(still[0], 0);
    EXPECT_EQ(still[1], 0);
    EXPECT_EQ(still[2], bins - 1);
    EXPECT_EQ(still[3], bins - 1);
    const uint8_t* display = m_Window.m_DisplayImage[0].Row(0);
    CDibImage reduced;
    reduced.Create(4, 1, 8);
    IMGFLIPPARAM reduce;
    reduce.dataBits = camera.GetSensorBitDepth();
    reduced.ApplyOperation(ImgReduceTo8, &stillImage, reinterpret_cast<IMGPARAM*>(&reduce));
    // The display image is the reduction of the stretched still, not of the samples as captured.
    EXPECT_EQ(std::memcmp(display, reduced.Row(0), 4), 0);
    camera.m_HistogramMin = camera.m_HistogramMax = 0;
}

TEST_F(ProcessFixture, StretchOf16BitSamplesStaysInRangeForWideHistograms)
{
    CCameraContext& camera = Camera();
    camera.m_Kind = CAMKIND_Y42REDE;
    camera.m_Color = 1;
    camera.m_HistogramFlg = 1;
    // Stored values are not checked: a range wider than the samples.
    camera.m_HistogramMin = -70000;
    camera.m_HistogramMax = 70000;
    // StretchHistogram is called here without ProcessFrame, so the test publishes the changed
    // settings itself.
    camera.PublishFrameSettings();
    CDibImage src, dst, still;
    src.Create(2, 1, 16);
    dst.Create(2, 1, 8);
    still.Create(2, 1, 16);
    reinterpret_cast<uint16_t*>(src.Row(0))[0] = 0;
    reinterpret_cast<uint16_t*>(src.Row(0))[1] = 65535;
    ASSERT_EQ(m_Window.StretchHistogram(&src, &dst, &still, 0, 1), 1);
    // Held in 64 bits because the products below outgrow 32: 135535 times the bins passes the
    // 32-bit limit from 15845 bins on.
    const int64_t bins = m_Window.GetHistogramSize();
    // Sample 0 lies 70000 above the minimum in a range of 140000, exactly half way, so the display
    // value is 128 and the still gets half the bins. Sample 65535 lies 135535 above it, about 97 %
    // of the range.
    EXPECT_EQ(dst.Row(0)[0], uint8_t(70000LL * 256 / 140000));
    EXPECT_EQ(reinterpret_cast<uint16_t*>(still.Row(0))[0], uint16_t(bins * 70000 / 140000));
    EXPECT_EQ(reinterpret_cast<uint16_t*>(still.Row(0))[1], uint16_t(std::min<int64_t>(bins * 135535 / 140000, bins - 1)));
    // Colour frames are not stretched.
    camera.m_Color = 2;
    EXPECT_EQ(m_Window.StretchHistogram(&src, &dst, &still, 0, 1), 0);
    camera.m_HistogramMin = camera.m_HistogramMax = 0;
}

namespace {

// Columns alternating 100 and 200: two apart (a colour sensor's Bayer
// neighbours) every pixel matches; one apart each differs from the mean of
// its four neighbours by 50.
int32_t PixelsChangedInAlternatingColumns(CImageDlg& window)
{
    CDibImage image;
    image.Create(16, 16, 8);
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            image.Row(y)[x] = x % 2 ? 200 : 100;
    // The -1 keeps a pass that did not run apart from one that ran and changed nothing: both
    // callers' checks, above 0 and equal to 0, fail on it.
    if (window.CorrectDefectsSoftware(&image) != 1)
        return -1;
    int32_t changed = 0;
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x)
            changed += image.Row(y)[x] != (x % 2 ? 200 : 100) ? 1 : 0;
    return changed;
}

}  // namespace

TEST_F(ProcessFixture, TheDefectPassTakesTheSensorTypeReadAtTheCaptureStart)
{
    CCameraContext& camera = Camera();
    CRecordingJ5* j5 = InstallJ5(camera, 60);
    j5->SetAnswer("GetMaxWidth", 4000);  // wide enough to be corrected
    j5->SetAnswer("ReadEeprom", 1);
    // The answer stays 1 throughout the test while the output goes from 1 to 2, so it is the
    // output that carries the sensor type.
    j5->SetOutput("ReadEeprom", 1);      // a monochrome sensor
    camera.ReadSensorType();
    camera.PublishFrameSettings();
    // The memory now says colour, but frames never read it.
    j5->SetOutput("ReadEeprom", 2);
    // Drops the reads made by ReadSensorType, so that a ReadEeprom found below can only come from
    // the defect pass.
    j5->ClearCalls();
    // As a monochrome sensor the direct neighbours count. They differ from the pixel by 100 on two
    // of four sides, which makes the mean differ by 50, so pixels are changed.
    EXPECT_GT(PixelsChangedInAlternatingColumns(m_Window), 0);
    for (const std::string& call : j5->Calls())
        EXPECT_EQ(call.find("ReadEeprom"), std::string::npos) << call;
    // The next start reads the colour sensor: Bayer neighbours.
    camera.ReadSensorType();
    // Publishing follows the read, so that the settings the frames use carry the new sensor type.
    camera.PublishFrameSettings();
    EXPECT_EQ(PixelsChangedInAlternatingColumns(m_Window), 0);
}

TEST_F(ProcessFixture, InGaAsKind6IsCorrectedOnlyWhileShiftIsHeld)
{
    CCameraContext& camera = Camera();
    camera.m_Kind = CAMKIND_Y42REDE;
    CDibImage image;
    image.Create(8, 8, 8);
    FillImage(image, 100);
    // A single bright pixel in a flat field: its neighbours are all 100, so a correction from them
    // must give exactly 100.
    image.PictureRow(4)[4] = 250;
    CImageDlg::s_ShiftDown = 0;
    EXPECT_EQ(m_Window.CorrectDefectsSoftware(&image), 0);
    EXPECT_EQ(image.PictureRow(4)[4], 250);
    CImageDlg::s_ShiftDown = 1;
    EXPECT_EQ(m_Window.CorrectDefectsSoftware(&image), 1);
    EXPECT_EQ(image.PictureRow(4)[4], 100);
    // Another InGaAs kind never, Shift or not.
    camera.m_Kind = CAMKIND_Y26ZELT;
    EXPECT_EQ(m_Window.CorrectDefectsSoftware(&image), 0);
}

TEST_F(ProcessFixture, DefectThresholdByKind)
{
    Camera().m_DotFilterLevel = 40;
    // Several kinds here have a direct neighbour in the second list (6 and 7, 12 and 13, 16 and
    // 17, 22 and 23), so the zero threshold goes by single kinds and cannot be written as a range.
    for (const int32_t kind : {7, 12, 16, 18, 22, 26, 27, 30, 31}) {
        Camera().m_Kind = kind;
        EXPECT_EQ(m_Window.GetDefectThreshold(), 0) << kind;
    }
    for (const int32_t kind : {3, 6, 13, 17, 23, 60}) {
        Camera().m_Kind = kind;
        EXPECT_EQ(m_Window.GetDefectThreshold(), 40) << kind;
    }
}

// ---- white balance ----------------------------------------------------------------------

TEST_F(ProcessFixture, OneShotWhiteBalanceMeasuresOnceAndShowsOnTheUserInterfaceThread)
{
    CCameraContext& camera = Camera();
    camera.m_Kind = 60;
    camera.m_Color = 2;
    PrepareRings(m_Window, 2, 16, 16, 6);
    CDibImage& data = m_Window.m_DataImage[0];
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 16; ++x) {
            const BayerColour colour = BayerColourOf(y % 2, x % 2);
            // Three different levels for blue, red and green make the measured gains tell the
            // channels apart, so a swap of two gains would be noticed.
            data.Row(y)[x] = colour == BayerColour::Blue ? 40 : colour == BayerColour::Red ? 160 : 80;
        }
    IMGBAYERPARAM measured;
    {
        // The expected gains come from the same operation run on a copy, which leaves the slot as
        // it was for ProcessFrame.
        CDibImage copy(data);
        copy.ApplyOperation(ImgWhiteBalance, nullptr, reinterpret_cast<IMGPARAM*>(&measured));
    }
    QWidget dialog;
    for (const int32_t id : {4005, 4008, 4011}) {
        auto* edit = new QLineEdit(&dialog);
        // The fields are found by object name: 4005 shows the red gain, 4008 the green and 4011
        // the blue.
        edit->setObjectName(QString::number(id));
    }
    g_pImageSetDlg = &dialog;
    camera.m_BayerAutoWB = 1;
    // Widgets may be touched only on the user-interface thread, so processing runs on another
    // thread here to show that it passes the gains on instead of writing them into the dialog
    // itself.
    std::thread worker([&] { m_Window.ProcessFrame(0); });
    worker.join();
    EXPECT_EQ(camera.m_BayerAutoWB, 0);
    EXPECT_EQ(camera.m_BayerRGain, measured.gainR);
    EXPECT_EQ(camera.m_BayerGGain, measured.gainG);
    EXPECT_EQ(camera.m_BayerBGain, measured.gainB);
    // The dialog's controls change only when the user-interface thread runs.
    EXPECT_EQ(dialog.findChild<QLineEdit*>("4005")->text(), QString());
    // Runs the update that was queued for this thread; until now the fields are still empty.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialog.findChild<QLineEdit*>("4005")->text(), QString::number(measured.gainR));
    EXPECT_EQ(dialog.findChild<QLineEdit*>("4008")->text(), QString::number(measured.gainG));
    EXPECT_EQ(dialog.findChild<QLineEdit*>("4011")->text(), QString::number(measured.gainB));
    // A later frame measures nothing more.
    camera.m_BayerRGain = 123;
    m_Window.ProcessFrame(0);
    EXPECT_EQ(camera.m_BayerRGain, 123);
    // The dialog lives on this function's stack, so the global pointer has to be cleared before
    // the function ends.
    g_pImageSetDlg = nullptr;
}

TEST_F(ProcessFixture, Kind105CountsTwentyFramesWithTheCamerasOwnBalance)
{
    CCameraContext& camera = Camera();
    CRecordingUsb2* usb2 = InstallUsb2(camera, CAMKIND_PK65);
    usb2->SetAnswer("GetColorGain", 77);
    camera.m_Color = 2;
    PrepareRings(m_Window, 2, 16, 8, 6);
    m_Window.m_RawImage[0].Create(16, 8, 16);
    // This field is both the request and the counter: it starts at 1, rises by one a frame to 20
    // after the nineteenth, and falls back to 0 on the twentieth.
    camera.m_BayerAutoWB = 1;
    usb2->ClearCalls();
    std::vector<int32_t> seen;
    for (int frame = 0; frame < 20; ++frame) {
        m_Window.ProcessFrame(0);
        seen.push_back(camera.m_BayerAutoWB);
    }
    for (int frame = 0; frame < 19; ++frame)
        EXPECT_EQ(seen[size_t(frame)], frame + 2);
    EXPECT_EQ(seen[19], 0);
    std::vector<std::string> modes;
    for (const std::string& call : usb2->Calls())
        if (call.rfind("SetSensorModeBit", 0) == 0)
            modes.push_back(call);
    // Two calls over all twenty frames: the mode is switched on once at the start and off once at
    // the end, not set again on the frames between.
    EXPECT_EQ(modes, (std::vector<std::string>{"SetSensorModeBit(1)", "SetSensorModeBit(0)"}));
    EXPECT_EQ(camera.m_ColorGain[1], 77);
    // Cleared: the next frame leaves the camera alone.
    usb2->ClearCalls();
    m_Window.ProcessFrame(0);
    EXPECT_EQ(camera.m_BayerAutoWB, 0);
    // Searching backwards from position 0 gives 0 only if the call begins with that name, so any
    // other result means a different call.
    for (const std::string& call : usb2->Calls())
        EXPECT_NE(call.rfind("SetSensorModeBit", 0), 0u);
}

// ---- tools ------------------------------------------------------------------------------

TEST_F(ProcessFixture, ProfilesSampleSetLinesWithLuminanceAndFlip)
{
    CDibImage image;
    image.Create(10, 6, 24);
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 10; ++x) {
            uint8_t* p = image.PictureRow(y) + x * 3;
            p[0] = uint8_t(10 * x);       // blue
            p[1] = uint8_t(20 * y);       // green
            p[2] = uint8_t(100 + x + y);  // red
        }
    int32_t placed = 0, unset = 0;
    {
        placed = theApp.m_ProfileList.Append();
        unset = theApp.m_ProfileList.Append();
        std::shared_lock lock(theApp.m_ProfileList.m_Lock);
        PROFILEENTRY* line = theApp.m_ProfileList.At(placed);
        line->x0 = 1, line->y0 = 1, line->x1 = 7, line->y1 = 1;
        PROFILEENTRY* open = theApp.m_ProfileList.At(unset);
        // Only the starting point is set. Such an unfinished line must be passed over and stay
        // without samples.
        open->x0 = 2, open->y0 = 2;
    }
    ASSERT_EQ(m_Window.UpdateProfiles(&image, 0), 1);
    {
        std::shared_lock lock(theApp.m_ProfileList.m_Lock);
        const PROFILEENTRY* line = theApp.m_ProfileList.At(placed);
        // The line runs from x = 1 to x = 7 and gives six samples: the end point is not included.
        ASSERT_EQ(line->Samples.size(), 6u);
        for (int32_t i = 0; i < 6; ++i) {
            const PROFILESAMPLE& s = line->Samples[size_t(i)];
            const int32_t x = 1 + i;
            EXPECT_EQ(s.B, 10 * x);
            EXPECT_EQ(s.G, 20);
            EXPECT_EQ(s.R, 100 + x + 1);
            // Green weighs 59, red 30 and blue 11 parts in a hundred, in whole numbers. The first
            // sample, with G 20, R 102 and B 10, gives (1180 + 3060 + 110) / 100 = 43.
            EXPECT_EQ(s.Value, (59 * 20 + 30 * (101 + x) + 11 * 10 * x) / 100);
        }
        EXPECT_EQ(line->DataBits, 8);
        EXPECT_TRUE(theApp.m_ProfileList.At(unset)->Samples.empty());
    }
    // Flipped: the line is read from the mirrored row (height - y0 - 1).
    ASSERT_EQ(m_Window.UpdateProfiles(&image, 1), 1);
    {
        std::shared_lock lock(theApp.m_ProfileList.m_Lock);
        // Row 1 of six is read as row 6 - 1 - 1 = 4 when flipped, and green there is 80.
        EXPECT_EQ(theApp.m_ProfileList.At(placed)->Samples[0].G, 20 * 4);
    }
    theApp.m_ProfileList.RemoveLast();
    theApp.m_ProfileList.RemoveLast();
}

TEST_F(ProcessFixture, FocusValueOfTheCentreForTheActiveWindowWithTheMeterOn)
{
    CDibImage image;
    image.Create(100, 100, 8);
    FillImage(image, 0);
    // Edges only outside the centre: no focus.
    for (int32_t y = 0; y < 100; ++y)
        image.PictureRow(y)[10] = 255;
    g_FocusMeterOn = 0;
    EXPECT_EQ(m_Window.UpdateFocusValue(&image), 0);
    g_FocusMeterOn = 1;
    // The window belongs to camera 0, so with camera 1 active it must leave the focus value alone.
    theApp.m_ActiveCamera = 1;
    EXPECT_EQ(m_Window.UpdateFocusValue(&image), 0);
    theApp.m_ActiveCamera = 0;
    EXPECT_EQ(m_Window.UpdateFocusValue(&image), 1);
    EXPECT_EQ(g_FocusValue.load(), 0);
    // Puts a step from 0 to 40 at column 50, inside the centre, where the edges at column 10 were
    // outside it.
    for (int32_t y = 0; y < 100; ++y)
        for (int32_t x = 50; x < 100; ++x)
            image.PictureRow(y)[x] = 40;
    EXPECT_EQ(m_Window.UpdateFocusValue(&image), 1);
    // The centre is the middle 40 % of each side: columns and rows 30 up to but not including 70
    // of 100.
    const RECT centre = {30, 30, 70, 70};
    IMGSTATPARAM stats = {};
    InitImgStatParam(&stats);
    IMGDESC desc = image.Describe(&centre);
    ASSERT_EQ(ImgEdgeStrength(&desc, nullptr, reinterpret_cast<IMGPARAM*>(&stats), nullptr, 0), IMG_OK);
    EXPECT_GT(stats.edgeMeanInt, 0);
    EXPECT_EQ(g_FocusValue.load(), stats.edgeMeanInt);
}

TEST_F(ProcessFixture, DisplayHistogramOf16BitFramesFoldsInto256Bins)
{
    CDibImage image;
    image.Create(100, 10, 16);
    // The upper half holds 8, 9, 10 and 11, 125 times each, and the lower half 1020. Four values
    // share a bin, so these fall into bins 2 and 255.
    for (int32_t y = 0; y < 10; ++y)
        for (int32_t x = 0; x < 100; ++x)
            reinterpret_cast<uint16_t*>(image.Row(y))[x] = uint16_t(y < 5 ? 8 + x % 4 : 1020);
    g_HistogramTool.Shown = 0;
    EXPECT_EQ(m_Window.ComputeDisplayHistogram(&image), 0);
    g_HistogramTool.Shown = 1;
    theApp.m_ActiveCamera = 1;
    EXPECT_EQ(m_Window.ComputeDisplayHistogram(&image), 0);
    theApp.m_ActiveCamera = 0;
    // A leftover colour count: a grey frame has to clear the colour bins, which the last check
    // confirms.
    g_HistogramTool.Colour[1][5] = 9;
    ASSERT_EQ(m_Window.ComputeDisplayHistogram(&image), 1);
    std::lock_guard lock(g_HistogramTool.Lock);
    // The bin shows a hundredth of the count. Folding has to come before the division: 125 / 100
    // is 1 for each of the four values and would add up to 4 instead of 5.
    EXPECT_EQ(g_HistogramTool.Grey[2], 5);    // 500 samples of 8..11
    EXPECT_EQ(g_HistogramTool.Grey[255], 5);  // 500 of 1020
    int32_t total = 0;
    for (int32_t i = 0; i < 1024; ++i)
        total += g_HistogramTool.Grey[i];
    EXPECT_EQ(total, 10);
    EXPECT_EQ(g_HistogramTool.Colour[1][5], 0);
}

TEST(ImageDlgProcess, AppliedExposureAndGainGoIntoTheOpenQuickPopupOnly)
{
    QWidget popup;
    auto* exposure = new QLineEdit(&popup);
    exposure->setObjectName("4047");
    auto* gain = new QLineEdit(&popup);
    gain->setObjectName("4032");
    // No popup is registered yet, so this call must return without effect; the empty field below
    // confirms it.
    ShowInQuickImageSettings(4047, 1234);
    EXPECT_EQ(exposure->text(), QString());
    g_pImageSetDlgS = &popup;
    ShowInQuickImageSettings(4047, 1234);
    ShowInQuickImageSettings(4032, -5);
    EXPECT_EQ(exposure->text(), "1234");
    EXPECT_EQ(gain->text(), "-5");
    // There is no fixture here to clean up, so the pointer is cleared while the popup on the stack
    // still exists.
    g_pImageSetDlgS = nullptr;
}
