// The capture thread on simulated cameras: the heartbeat gate, wait answers,
// the routing of frames into the rings, long exposure, mask registration,
// the layout steps and the border, and the camera error that ends the
// pipeline.
#include "tests/support/FakeClock.h"
#include "tests/view/CaptureFixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace zmtest;

namespace {

constexpr int32_t kImageDlgCaptureLoopsJ5Kind = 50;

uint32_t Stamp(const CDibImage& image)
{
    uint32_t stamp = 0;
    if (!image.IsEmpty())
        std::memcpy(&stamp, image.Row(0), 4);
    return stamp;
}

// Waits until the capture loop has gone round twice more: the second pass
// began after this call, so it saw everything set before it, and it ended.
bool TwoMorePasses(const CImageDlg& window)
{
    const uint64_t from = window.m_CapturePasses.load();
    return WaitUntil([&] { return window.m_CapturePasses.load() >= from + 2; });
}

class ImageDlgCaptureLoops : public CaptureWindowTest {
protected:
    // Starts and stops capture with a heartbeat that never comes: the rings
    // exist, the camera has made frames, no thread read any.
    void PrepareRings()
    {
        ASSERT_EQ(m_Window->StartCapture(), 1);
        ASSERT_TRUE(WaitUntil([&] { return Frames() > 0; }));
        m_Window->StopCapture();
        ASSERT_EQ(m_Window->m_CaptureCount.load(), 0);
    }
    uint32_t Frames() const { return m_Source ? m_Source->Sequence() : 0; }

    CSimFrameSource* m_Source = nullptr;
};

TEST_F(ImageDlgCaptureLoops, HeartbeatOlderThan500MsStopsReading)
{
    CFakeClock clock(10000);
    CSimJ5Camera* sim = SetUpJ5Camera(kImageDlgCaptureLoopsJ5Kind, 64, 48);
    Watch(sim, false);
    m_Window->m_Heartbeat = 10000 - 501;
    ASSERT_EQ(m_Window->StartCapture(), 1);
    ASSERT_TRUE(WaitUntil([&] { return sim->source.Sequence() > 3; }));
    ASSERT_TRUE(TwoMorePasses(*m_Window));
    EXPECT_EQ(m_Window->m_CaptureCount.load(), 0);
    m_Window->m_Heartbeat = 10000 - 500;
    EXPECT_TRUE(WaitUntil([&] { return m_Window->m_CaptureCount.load() > 0; }));
    // Across the wrap of the clock.
    clock.Set(200);
    m_Window->m_Heartbeat = 0xFFFFFFFFu - 299;
    const int64_t before = m_Window->m_CaptureCount.load();
    EXPECT_TRUE(WaitUntil([&] { return m_Window->m_CaptureCount.load() > before + 2; }));
    m_Window->m_Heartbeat = 0xFFFFFFFFu - 300;
    ASSERT_TRUE(TwoMorePasses(*m_Window));
    const int64_t stale = m_Window->m_CaptureCount.load();
    ASSERT_TRUE(TwoMorePasses(*m_Window));
    EXPECT_EQ(m_Window->m_CaptureCount.load(), stale);
}

TEST_F(ImageDlgCaptureLoops, NoFrameYetKeepsSlotAndCount)
{
    CSimJ5Camera* sim = SetUpJ5Camera(kImageDlgCaptureLoopsJ5Kind, 64, 48);
    Watch(sim);
    sim->source.SetForcedWaitAnswer(SIMWAIT_NONE);
    ASSERT_EQ(m_Window->StartCapture(), 1);
    // Several waits answered that no frame was there.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(TwoMorePasses(*m_Window));
    EXPECT_EQ(m_Window->m_CaptureCount.load(), 0);
    EXPECT_EQ(m_Window->m_CaptureSlot.load(), 0);
    sim->source.SetForcedWaitAnswer(0);
    ASSERT_TRUE(WaitUntil([&] { return m_Window->m_CaptureCount.load() >= 20; }));
    m_Window->StopCapture();
    // The slot follows the count round the ring.
    EXPECT_EQ(m_Window->m_CaptureSlot.load(), m_Window->m_CaptureCount.load() % 18);
    // The newest slot holds the newest frame whole.
    const int32_t newest = int32_t((m_Window->m_CaptureCount.load() - 1) % 18);
    const CDibImage& image = m_Window->m_DisplayImage[newest];
    const uint32_t stamp = Stamp(image);
    EXPECT_GT(stamp, 0u);
    for (int32_t y = 0; y < image.m_Height; ++y) {
        uint32_t row = 0;
        std::memcpy(&row, image.Row(y), 4);
        EXPECT_EQ(row, stamp) << y;
    }
}

TEST_F(ImageDlgCaptureLoops, FramesAreRoutedByColorAndKind)
{
    // Which ring the camera's frame is read into: 1 it holds the frame, 0 it
    // was not touched, -1 it may hold a conversion of it.
    struct CASE {
        int32_t kind, color, depth;
        bool defaultFrame;  // the camera delivers its default frame
        int32_t display, data, raw;
    };
    // Kind 5 has no settable frame: a smaller frame goes through the raw
    // ring; kind 88 is decoded from it; kind 105 colour stays raw for the
    // worker.
    const CASE cases[] = {
        {kImageDlgCaptureLoopsJ5Kind, 0, 8, false, 1, 0, 0},
        {kImageDlgCaptureLoopsJ5Kind, 1, 16, false, 0, 1, 0},
        {kImageDlgCaptureLoopsJ5Kind, 2, 8, false, 0, 1, 0},
        {CAMKIND_PK74ZELT, 0, 8, true, -1, 0, 1},
        {CAMKIND_QK43_KEZ, 0, 8, true, -1, 0, 1},
        {CAMKIND_PK65, 2, 16, false, 0, 0, 1},
    };
    for (const CASE& c : cases) {
        ResetCaptureCamera();
        m_Watchdog.reset();  // it reaches the window of the case before
        m_Window = std::make_unique<CImageDlg>();
        CSimFrameSource* source = nullptr;
        const CCallRecorder* recorder = nullptr;
        if (CamKind::IsJ5Kind(c.kind)) {
            CSimJ5Camera* sim = SetUpJ5Camera(c.kind, 64, 48);
            source = &sim->source;
            recorder = sim;
        } else {
            CSimUsb2Camera* sim = SetUpUsb2Camera(c.kind, 64, 48);
            source = &sim->source;
            recorder = sim;
        }
        source->SetDepth(c.depth);
        if (c.defaultFrame)
            source->SetSize(Camera().GetDefaultWidth(), Camera().GetDefaultHeight());
        Camera().m_Color = c.color;
        m_Source = source;
        Watch(recorder, false);
        PrepareRings();
        {
            std::lock_guard lock(m_Window->m_CaptureLock);
            ASSERT_EQ(m_Window->RouteLiveFrame(Camera(), 5), 1) << c.kind << " " << c.color;
        }
        const int32_t expected[3] = {c.display, c.data, c.raw};
        const CDibImage* rings[3] = {&m_Window->m_DisplayImage[5], &m_Window->m_DataImage[5],
                                     &m_Window->m_RawImage[5]};
        for (int32_t r = 0; r < 3; ++r) {
            if (expected[r] >= 0) {
                EXPECT_EQ(Stamp(*rings[r]) != 0, expected[r] == 1) << c.kind << " colour " << c.color << " ring " << r;
            }
        }
        m_Watchdog.reset();
    }
}

TEST_F(ImageDlgCaptureLoops, LongExposureDropsFramesUntilItsTimeThenRearms)
{
    CFakeClock clock(50000);
    CSimUsb2Camera* sim = SetUpUsb2Camera(CAMKIND_Y26ZELT, 640, 512);
    m_Source = &sim->source;
    Watch(sim, false);
    Camera().m_LongExpFlg = 1;
    Camera().m_LongExpTime = 5000;
    Camera().m_Exposure = 50;  // pixels of level 50
    Camera().m_GlobalGain = 1;
    sim->fpga.Write(20, 0x41);
    PrepareRings();
    EXPECT_EQ(m_Window->m_LongExpStart.load(), 50000u);
    uint32_t register20 = 0;
    ASSERT_TRUE(sim->fpga.Read(20, &register20));
    EXPECT_EQ(register20, 0x49u);  // long exposure switched on at the start
    CDibImage* frame = &m_Window->m_DisplayImage[0];
    // The stamp columns take the border's values on this sensor: a pixel
    // further in tells whether the frame arrived.
    auto received = [&] { return frame->Row(5)[10] != 0; };
    EXPECT_EQ(m_Window->ReceiveFrame(frame), 0);
    EXPECT_FALSE(received());
    EXPECT_EQ(m_Window->m_LongExpPending.load(), 1);
    clock.Advance(4999);
    EXPECT_EQ(m_Window->ReceiveFrame(frame), 0);
    clock.Advance(1);
    sim->ClearCalls();
    EXPECT_EQ(m_Window->ReceiveFrame(frame), 1);
    EXPECT_TRUE(received());
    EXPECT_EQ(m_Window->m_LongExpPending.load(), 0);
    EXPECT_EQ(m_Window->m_LongExpStart.load(), 55000u);
    const std::vector<std::string> calls = sim->Calls();
    const auto cleared = std::find(calls.begin(), calls.end(), "WriteFpgaRegister(20, 65)");
    const auto set = std::find(calls.begin(), calls.end(), "WriteFpgaRegister(20, 73)");
    EXPECT_NE(cleared, calls.end());
    EXPECT_GT(set, cleared);
    EXPECT_EQ(m_Window->ReceiveFrame(frame), 0);  // the next exposure runs
}

TEST_F(ImageDlgCaptureLoops, RegistrationMarksAgainstTheDepthLimits)
{
    CSimUsb2Camera* sim = SetUpUsb2Camera(CAMKIND_Y26ZELT, 640, 512);  // 12-bit sensor
    Watch(sim, false);
    m_Window->m_MaskSet = 1;
    CDibImage bright;
    bright.CreateMemory(6, 6, 16);
    auto* pixels = reinterpret_cast<uint16_t*>(bright.m_pBits);
    for (int32_t i = 0; i < 36; ++i)
        pixels[i] = 2000;
    reinterpret_cast<uint16_t*>(bright.Row(2))[2] = 1023;
    reinterpret_cast<uint16_t*>(bright.Row(3))[3] = 1024;
    reinterpret_cast<uint16_t*>(bright.Row(0))[0] = 0;  // the edge is not looked at
    {
        std::lock_guard lock(m_Window->m_MaskLock);
        m_Window->RegisterMaskReference(2, bright);
    }
    const DEFECTMASK& set = m_Window->m_Masks[1];
    ASSERT_FALSE(set.DeadMap.IsEmpty());
    ASSERT_EQ(set.DeadMap.m_BitCount, 16);
    int32_t marked = 0;
    for (int32_t y = 0; y < 6; ++y)
        for (int32_t x = 0; x < 6; ++x)
            marked += reinterpret_cast<const uint16_t*>(set.DeadMap.Row(y))[x] != 0;
    EXPECT_EQ(marked, 1);
    EXPECT_NE(reinterpret_cast<const uint16_t*>(set.DeadMap.Row(2))[2], 0);
    EXPECT_EQ(set.BrightMean, (2000.0 * 2 + 1023 + 1024) / 4);

    // A frame 4 pixels wide has no interior.
    CDibImage narrow;
    narrow.CreateMemory(4, 9, 16);
    {
        std::lock_guard lock(m_Window->m_MaskLock);
        m_Window->RegisterMaskReference(1, narrow);
    }
    EXPECT_EQ(set.DarkMean, 0.0);
    for (size_t i = 0; i < set.HotMap.ImageSize(); ++i)
        ASSERT_EQ(set.HotMap.m_pBits[i], 0);
}

TEST_F(ImageDlgCaptureLoops, RegistrationTakesAHardwareMirroredFrameBackToTheSensor)
{
    CSimJ5Camera* sim = SetUpJ5Camera(18, 64, 48);  // InGaAs, mirrors in hardware
    m_Source = &sim->source;
    Watch(sim, false);
    sim->SetAnswer("CheckColorModeA", 1);
    Camera().m_MirrorH = 1;
    Camera().m_MirrorV = 1;
    PrepareRings();
    ASSERT_EQ(Camera().m_Color, 0);
    Camera().m_MaskFilterMode = 1;
    CDibImage* frame = &m_Window->m_DisplayImage[0];
    ASSERT_EQ(m_Window->ReceiveFrame(frame), 1);
    EXPECT_EQ(Camera().m_MaskFilterMode.load(), 0);
    const CDibImage& dark = m_Window->m_Masks[0].DarkFrame;
    ASSERT_EQ(dark.m_Width, 64);
    ASSERT_EQ(dark.m_Height, 48);
    // Each row starts with the frame's stamp; mirrored back it ends with it.
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 4; ++x)
            ASSERT_EQ(dark.Row(47 - y)[63 - x], frame->Row(y)[x]) << x << "," << y;
}

TEST_F(ImageDlgCaptureLoops, ExtractFrameRegionPicksRowsByKindAndMirror)
{
    CSimJ5Camera* sim = SetUpJ5Camera(kImageDlgCaptureLoopsJ5Kind, 8, 6);  // default frame 8 x 6
    Watch(sim, false);
    CDibImage src, dst;
    src.CreateMemory(8, 6, 8);
    for (int32_t r = 0; r < 6; ++r)
        for (int32_t x = 0; x < 8; ++x)
            src.Row(r)[x] = uint8_t(16 * r + x);
    dst.CreateMemory(4, 2, 8);
    Camera().m_SizeEHS = 2;
    Camera().m_SizeEVS = 1;
    Camera().m_SizeEV = 2;
    struct CASE {
        int32_t kind, mirrorV, firstRow;
    };
    // Counted from the bottom unless the picture is mirrored (by the
    // setting, not in hardware); kinds 5, 9, 10, 17 and 53 always.
    const CASE cases[] = {{kImageDlgCaptureLoopsJ5Kind, 0, 6 - 2 - 1}, {kImageDlgCaptureLoopsJ5Kind, 1, 1}, {CAMKIND_PN24_J5, 1, 3}};
    for (const CASE& c : cases) {
        Camera().m_Kind = c.kind;
        Camera().m_MirrorV = c.mirrorV;
        ASSERT_EQ(m_Window->ExtractFrameRegion(&src, &dst), 1);
        for (int32_t i = 0; i < 2; ++i)
            for (int32_t x = 0; x < 4; ++x)
                EXPECT_EQ(dst.Row(i)[x], 16 * (i + c.firstRow) + x + 2) << c.kind << " row " << i;
    }
    // A region reaching below the source keeps the old rows there.
    Camera().m_Kind = kImageDlgCaptureLoopsJ5Kind;
    Camera().m_MirrorV = 1;
    Camera().m_SizeEVS = 5;
    std::memset(dst.m_pBits, 0xEE, dst.ImageSize());
    ASSERT_EQ(m_Window->ExtractFrameRegion(&src, &dst), 1);
    EXPECT_EQ(dst.Row(0)[0], 16 * 5 + 2);
    EXPECT_EQ(dst.Row(1)[0], 0xEE);
    EXPECT_EQ(m_Window->ExtractFrameRegion(&src, &src), 0);
    EXPECT_EQ(m_Window->ExtractFrameRegion(nullptr, &dst), 0);
}

TEST_F(ImageDlgCaptureLoops, BorderIsReplicatedOnlyAtTheSensorSize)
{
    Camera().m_Kind = CAMKIND_Y26ZELT;
    Camera().m_Color = 0;
    const int32_t w = Camera().GetSensorWidth();
    const int32_t h = Camera().GetSensorHeight();
    ASSERT_GT(w, 4);
    CDibImage full;
    full.CreateMemory(w, h, 8);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            full.PictureRow(y)[x] = uint8_t(x + 3 * y);
    CDibImage smaller;
    smaller.CreateMemory(w - 1, h, 8);
    std::memset(smaller.m_pBits, 7, smaller.ImageSize());
    smaller.PictureRow(0)[0] = 1;
    m_Window->ReplicateBorder(&full);
    m_Window->ReplicateBorder(&smaller);
    EXPECT_EQ(smaller.PictureRow(0)[0], 1);
    EXPECT_EQ(full.PictureRow(0)[5], full.PictureRow(2)[5]);
    EXPECT_EQ(full.PictureRow(h - 1)[5], full.PictureRow(h - 3)[5]);
    EXPECT_EQ(full.PictureRow(10)[0], full.PictureRow(10)[2]);
    EXPECT_EQ(full.PictureRow(10)[1], full.PictureRow(10)[2]);
    EXPECT_EQ(full.PictureRow(10)[w - 1], full.PictureRow(10)[w - 3]);
    EXPECT_EQ(full.PictureRow(10)[3], uint8_t(3 + 30));
}

TEST_F(ImageDlgCaptureLoops, CameraErrorEndsEveryThreadAndANewStartRuns)
{
    CSimJ5Camera* sim = SetUpJ5Camera(kImageDlgCaptureLoopsJ5Kind, 64, 48);
    Watch(sim);
    ASSERT_EQ(m_Window->StartCapture(), 1);
    ASSERT_TRUE(WaitUntil([&] { return m_Window->m_CaptureCount.load() > 2; }));
    sim->source.SetForcedWaitAnswer(SIMWAIT_ERROR);
    ASSERT_TRUE(WaitUntil([&] {
        for (const auto& e : g_CaptureEvents[0].Events)
            if (e && !e->IsSet())
                return false;
        return true;
    }));
    for (const auto& flag : m_Window->m_RunFlags)
        EXPECT_EQ(flag.load(), RUN_STOPPED);
    EXPECT_EQ(Camera().m_CaptureMode.load(), CAPTURE_LIVE);  // until a stop
    m_Window->StopCapture();
    EXPECT_EQ(Camera().m_CaptureMode.load(), CAPTURE_STOPPED);
    EXPECT_EQ(sim->LastCall(), "StopCapture(0)");
    for (const auto& e : g_CaptureEvents[0].Events)
        EXPECT_FALSE(e);

    sim->source.SetForcedWaitAnswer(0);
    Camera().m_CaptureMode = CAPTURE_LIVE;
    ASSERT_EQ(m_Window->StartCapture(), 1);
    EXPECT_TRUE(WaitUntil([&] { return m_Window->m_CaptureCount.load() > 2; }));
}

}  // namespace
