// Capture start and stop of an image window on simulated cameras: the rings
// it makes, the camera calls in their order, the failures that refuse a
// start, and the stop that ends every thread.
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TempFolder.h"
#include "tests/view/CaptureFixtures.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace zmtest;

namespace {

// Index of the first call starting with text after position from; -1 when none.
int64_t Find(const std::vector<std::string>& calls, const std::string& text, int64_t from = 0)
{
    // A from of -1, left by an earlier search that found nothing, counts as 0, so a chained search
    // then starts over at the first call. That is why the tests also compare the positions with
    // one another. The call at from itself is searched too.
    for (int64_t i = std::max<int64_t>(from, 0); i < int64_t(calls.size()); ++i)
        if (calls[size_t(i)].rfind(text, 0) == 0)
            return i;
    return -1;
}

constexpr int32_t kImageDlgCaptureJ5Kind = 50;  // USB3-J5, settable frame, not InGaAs, size from the camera

class ImageDlgCapture : public CaptureWindowTest {};

// Each pass starts a live capture with another m_Color and checks the depth of every ring slot,
// then stops before the next camera is set up.
TEST_F(ImageDlgCapture, RingsFollowColorAndTheFrameSize)
{
    struct CASE {
        int32_t color, displayBits, dataBits, rawBits;
    };
    // A dataBits of 0 means that the data ring is expected to stay empty. Colour 2, for example,
    // has 8-bit data and raw images but a 24-bit display image, while colour 1 keeps 16 bits in
    // data and raw and shows 8.
    const CASE cases[] = {{0, 8, 0, 8}, {1, 8, 16, 16}, {2, 24, 8, 8}};
    for (const CASE& c : cases) {
        CSimJ5Camera* sim = SetUpJ5Camera(kImageDlgCaptureJ5Kind, 64, 48);
        Watch(sim);
        Camera().m_Color = c.color;
        ASSERT_EQ(m_Window->StartCapture(), 1) << c.color;
        // The loop below indexes all three rings up to 17, which relies on this slot count.
        EXPECT_EQ(m_Window->m_SlotCount, 18);
        EXPECT_EQ(m_Window->m_WorkerCount, 6);
        for (int32_t n = 0; n < 18; ++n) {
            EXPECT_EQ(m_Window->m_DisplayImage[n].m_Width, 64);
            EXPECT_EQ(m_Window->m_DisplayImage[n].m_Height, 48);
            EXPECT_EQ(m_Window->m_DisplayImage[n].m_BitCount, c.displayBits) << c.color;
            EXPECT_EQ(m_Window->m_DataImage[n].IsEmpty(), c.dataBits == 0) << c.color;
            if (c.dataBits) {
                // An empty data image has no depth to compare, so this is asked only where a data
                // ring is expected.
                EXPECT_EQ(m_Window->m_DataImage[n].m_BitCount, c.dataBits) << c.color;
            }
            EXPECT_EQ(m_Window->m_RawImage[n].m_BitCount, c.rawBits) << c.color;
        }
        EXPECT_EQ(m_Window->m_MaskSet, c.color == 1 ? 1 : 0);
        // The workers write the still while capture runs: it is read as a copy.
        EXPECT_EQ(m_Window->m_Still.Copy().m_BitCount, c.color == 1 ? 16 : c.displayBits);
        // The capture is stopped while the watchdog and the pump still exist. Both are dropped
        // before the next pass sets up its own camera and calls Watch again.
        m_Window->StopCapture();
        m_Watchdog.reset();
        m_Pump.reset();
    }
}

TEST_F(ImageDlgCapture, StartAndStopCallTheCameraInOrder)
{
    CSimJ5Camera* sim = SetUpJ5Camera(kImageDlgCaptureJ5Kind, 64, 48);
    Watch(sim);
    // Both values lie above what 8-bit data allows, so the start has to bring them down: 300
    // becomes 256 for the table size and 255 for the highest level.
    Camera().m_HistogramMax = 300;
    Camera().m_AILevel = 300;
    ASSERT_EQ(m_Window->StartCapture(), 1);
    EXPECT_EQ(Camera().m_CaptureMode.load(), CAPTURE_LIVE);
    for (int32_t f = 0; f < RUNFLAG_COUNT; ++f)
        EXPECT_EQ(m_Window->m_RunFlags[f].load(), RUN_RUNNING) << f;
    // While capture runs there is one event for each run flag; after the stop the same entries are
    // expected to be null.
    for (int32_t e = 0; e < RUNFLAG_COUNT; ++e)
        EXPECT_TRUE(g_CaptureEvents[0].Events[e]) << e;
    // A start that succeeds leaves no start event behind. A refused one leaves an event that is
    // set, as MissingOrFailingUnitsRefuseTheStart checks.
    EXPECT_EQ(m_Window->m_StartEvent.load(), nullptr);
    // 8-bit data: a table of 256.
    EXPECT_EQ(Camera().m_HistogramMax, 256);
    EXPECT_EQ(Camera().m_AILevel, 255);
    // Frames must have arrived before the stop, so that the test ends a live loop that is really
    // delivering.
    ASSERT_TRUE(WaitUntil([&] { return m_Window->m_CaptureCount.load() >= 3; }));

    m_Window->StopCapture();
    for (int32_t f = 0; f < RUNFLAG_COUNT; ++f)
        EXPECT_EQ(m_Window->m_RunFlags[f].load(), RUN_STOPPED) << f;
    for (const auto& event : g_CaptureEvents[0].Events)
        EXPECT_FALSE(event);
    EXPECT_EQ(Camera().m_CaptureMode.load(), CAPTURE_STOPPED);
    const std::vector<std::string> calls = sim->Calls();
    // Each search begins at the previous hit, so a call with the same text from an earlier step is
    // not taken for the one meant. The second argument tells the two trigger calls apart: (0, 1)
    // belongs to the live start and (0, 0) to the stop.
    const int64_t present = Find(calls, "IsDevicePresent(0)");
    const int64_t format = Find(calls, "SetROI(", present);
    const int64_t live = Find(calls, "SetExtTrigger(0, 1)", format);
    const int64_t start = Find(calls, "StartCapture(0)", live);
    const int64_t off = Find(calls, "SetExtTrigger(0, 0)", start);
    const int64_t stop = Find(calls, "StopCapture(0)", off);
    EXPECT_GE(present, 0);
    EXPECT_GT(format, present);
    EXPECT_GT(live, format);
    EXPECT_GT(start, live);
    EXPECT_GT(off, start);
    EXPECT_GT(stop, off);
    // The unit was already open at "Device": no open.
    EXPECT_EQ(Find(calls, "SelectAndOpen"), -1);
}

// Two refusals are tried on one window: a device index beyond the units present, which must fail
// before any open, and a unit that is present but whose open fails, which must end the start
// before the format is set.
TEST_F(ImageDlgCapture, MissingOrFailingUnitsRefuseTheStart)
{
    CSimUsb2Camera* sim = SetUpUsb2Camera(CAMKIND_Q75REDE_KEZ, 64, 48);
    Watch(sim);
    Camera().m_Device = 3;  // one unit present
    EXPECT_EQ(m_Window->StartCapture(), 0);
    EXPECT_EQ(Camera().m_CaptureMode.load(), CAPTURE_STOPPED);
    // The refused start has to leave its event set, so that whoever waits on it is let go.
    const std::shared_ptr<CEvent> event = m_Window->m_StartEvent.load();
    ASSERT_TRUE(event);
    EXPECT_TRUE(event->IsSet());
    EXPECT_EQ(Find(sim->Calls(), "Open("), -1);
    for (const auto& e : g_CaptureEvents[0].Events)
        EXPECT_FALSE(e);

    // Present but not open: the open fails.
    sim->units = 4;
    // The open unit is reported as 0 while the window wants 3, so the start has to call Open, and
    // the answer 22 makes that open fail.
    sim->SetAnswer("GetDeviceIndex", 0);
    sim->SetAnswer("Open", 22);
    // Without this the searches below would also see the calls of the first attempt.
    sim->ClearCalls();
    // The first refusal left the mode at CAPTURE_STOPPED, so live mode has to be asked for again.
    Camera().m_CaptureMode = CAPTURE_LIVE;
    EXPECT_EQ(m_Window->StartCapture(), 0);
    EXPECT_EQ(Camera().m_CaptureMode.load(), CAPTURE_STOPPED);
    EXPECT_GE(Find(sim->Calls(), "Open(3"), 0);
    EXPECT_EQ(Find(sim->Calls(), "SetROI("), -1);
    EXPECT_EQ(m_Window->m_RunFlags[RUNFLAG_CAPTURE].load(), RUN_PAUSED);
    // Stopping a window whose threads never started returns at once.
    m_Window->StopCapture();
}

TEST_F(ImageDlgCapture, RefusedFormatOfAUsb3J5CameraIsReported)
{
    CMessageBoxRecorder boxes;
    CSimJ5Camera* sim = SetUpJ5Camera(kImageDlgCaptureJ5Kind, 64, 48);
    Watch(sim);
    // An answer of 0 from SetROI is the refusal. It ends the start before the camera's
    // StartCapture and, unlike a missing unit, leaves the capture mode as it was.
    sim->SetAnswer("SetROI", 0);
    EXPECT_EQ(m_Window->StartCapture(), 0);
    EXPECT_EQ(Camera().m_CaptureMode.load(), CAPTURE_LIVE);  // unchanged
    EXPECT_EQ(Find(sim->Calls(), "StartCapture("), -1);
    // The box is waited for, so the test does not depend on it being up by the time StartCapture
    // returns.
    ASSERT_TRUE(WaitUntil([&] { return boxes.Count() == 1; }));
    EXPECT_EQ(boxes.Calls()[0].text, theApp.LoadText(3182));
    // The whole mask is compared because MB_ICONWARNING consists of two bits (0x30); either bit
    // alone stands for another icon.
    EXPECT_EQ(boxes.Calls()[0].type & MB_ICONWARNING, MB_ICONWARNING);
}

TEST_F(ImageDlgCapture, Kind24RefusingToLeaveTriggerModeIsReported)
{
    CMessageBoxRecorder boxes;
    CStuckTriggerJ5* sim = SetUpJ5CameraOf<CStuckTriggerJ5>(CAMKIND_KN58_J5, 64, 48);
    Watch(sim);
    sim->SetAnswer("CheckColorModeA", 1);
    // The start is given up before the camera's StartCapture, and the user gets a text of its own,
    // 3917, not the 3182 of a refused format.
    EXPECT_EQ(m_Window->StartCapture(), 0);
    EXPECT_EQ(Find(sim->Calls(), "StartCapture(0)"), -1);
    ASSERT_TRUE(WaitUntil([&] { return boxes.Count() == 1; }));
    EXPECT_EQ(boxes.Calls()[0].text, theApp.LoadText(3917));
}

TEST_F(ImageDlgCapture, TriggeredStartArmsTheTrigger)
{
    CSimUsb2Camera* sim = SetUpUsb2Camera(CAMKIND_Q75REDE_KEZ, 64, 48);
    Watch(sim);
    sim->SetAnswer("EndSnapshot", 21);  // no triggered frame arrives
    Camera().m_CaptureMode = CAPTURE_TRIGGER;
    ASSERT_EQ(m_Window->StartCapture(), 1);
    m_Window->StopCapture();
    const std::vector<std::string> calls = sim->Calls();
    // The snapshot is begun and its timeout set before the trigger is switched on; the chained
    // searches prove that order. The text for the trigger stops after the first argument, so the
    // second one is left open.
    const int64_t snapshot = Find(calls, "Snapshot()");
    const int64_t timeout = Find(calls, "SetTransferTimeout(3000)", snapshot);
    const int64_t trigger = Find(calls, "SetExtTrigger(1", timeout);
    EXPECT_GE(snapshot, 0);
    EXPECT_GT(timeout, snapshot);
    EXPECT_GT(trigger, timeout);
    // A triggered start works through Snapshot and must not also begin the continuous capture.
    EXPECT_EQ(Find(calls, "StartCapture()"), -1);
    EXPECT_GT(Find(calls, "SetExtTrigger(0", trigger), trigger);  // the stop
}

TEST_F(ImageDlgCapture, DefectListIsReadAtStart)
{
    CTempFolder folder;
    const std::string path = folder / "list.dat";
    {
        // The inner block closes the stream, so the file is completely written before StartCapture
        // reads it.
        std::ofstream out(path, std::ios::binary);
        const int32_t pairs[] = {1, 2, 3, 4};
        out.write(reinterpret_cast<const char*>(pairs), sizeof pairs);
        // Two stray bytes make the file 18 bytes long: two whole pairs of 8 bytes and an
        // incomplete rest, which must not become a third entry.
        out.write("\x01\x02", 2);
    }
    CSimUsb2Camera* sim = SetUpUsb2Camera(CAMKIND_Y42ZELT, 64, 48);
    Watch(sim);
    Camera().m_Type = CAMKIND_Y42ZELT;
    const std::u16string name = QString::fromStdString(path).toStdU16String();
    // std::copy writes no terminator, so the next statement adds it. The path and its terminator
    // have to fit into m_DatFile.
    std::copy(name.begin(), name.end(), Camera().m_DatFile);
    Camera().m_DatFile[name.size()] = 0;
    m_Window->StartCapture();
    // An ASSERT is used because the lines below index entry 1.
    ASSERT_EQ(m_Window->m_DefectList.size(), 2u);
    EXPECT_EQ(m_Window->m_DefectList[1].x, 3);
    EXPECT_EQ(m_Window->m_DefectList[1].y, 4);
    EXPECT_EQ(theApp.m_DotFilter.Threshold[0], 30);
    EXPECT_EQ(theApp.m_DotFilter.Threshold[1], 480);
    (void)sim;
}

TEST_F(ImageDlgCapture, ColorIsSettledByWhatTheCameraDelivers)
{
    struct CASE {
        int32_t kind, color;
        const char* answer;  // the colour check's answer of the camera
        int32_t value;
        int32_t settled;
    };
    // For kind 18 the colour wanted decides which check is asked. Colour 0 asks A, and an answer
    // of 0 turns it into 1; colours 1 and 2 ask B, where 1 settles on 1 and 0 on 0. The other
    // kinds have no scripted answer: a colour of -1 becomes 1 for CAMKIND_Y26ZELT and 2 for the J5
    // kind.
    const CASE cases[] = {
        {18, 0, "CheckColorModeA", 0, 1}, {18, 0, "CheckColorModeA", 1, 0},
        {18, 1, "CheckColorModeB", 0, 0}, {18, 1, "CheckColorModeB", 1, 1},
        {18, 2, "CheckColorModeB", 1, 1}, {18, 2, "CheckColorModeB", 0, 0},
        {CAMKIND_Y26ZELT, 2, nullptr, 0, 1}, {CAMKIND_Y26ZELT, -1, nullptr, 0, 1},
        {CAMKIND_Y26ZELT, 0, nullptr, 0, 0}, {kImageDlgCaptureJ5Kind, -1, nullptr, 0, 2},
        {kImageDlgCaptureJ5Kind, 1, nullptr, 0, 1},
    };
    for (const CASE& c : cases) {
        ResetCaptureCamera();
        CCallRecorder* sim = nullptr;
        if (CamKind::IsJ5Kind(c.kind))
            sim = SetUpJ5Camera(c.kind, 64, 48);
        else
            sim = SetUpUsb2Camera(c.kind, 64, 48);
        if (c.answer)
            sim->SetAnswer(c.answer, c.value);
        Camera().m_Color = c.color;
        // The result of the start is not checked here; what counts is the colour left in the
        // camera context afterwards.
        m_Window->StartCapture();
        m_Window->StopCapture();
        EXPECT_EQ(Camera().m_Color, c.settled) << c.kind << " " << c.color << " " << (c.answer ? c.answer : "");
    }
}

TEST_F(ImageDlgCapture, ConverterBoxOpensInTheModeOfItsFrameSize)
{
    CSimUsb2Camera* sim = SetUpUsb2Camera(CAMKIND_CNV, 720, 576);
    Watch(sim);
    // The reported unit differs from the one wanted, which forces the open. The video standard and
    // the sampling rate must both be set before it.
    sim->SetAnswer("GetDeviceIndex", 5);  // another unit is open
    ASSERT_EQ(m_Window->StartCapture(), 1);
    m_Window->StopCapture();
    const std::vector<std::string> calls = sim->Calls();
    const int64_t standard = Find(calls, "SetVideoStandard(1)");
    const int64_t rate = Find(calls, "SetSamplingRate(0)", standard);
    const int64_t open = Find(calls, "Open(0, 4)", rate);
    EXPECT_GE(standard, 0);
    EXPECT_GT(rate, standard);
    EXPECT_GT(open, rate);
}

TEST_F(ImageDlgCapture, AUnitOpenedAtStartChoosesItsConfiguration)
{
    CSimUsb2Camera* sim = SetUpUsb2Camera(CAMKIND_Q75REDE_KEZ, 64, 48);
    Watch(sim);
    sim->units = 2;
    Camera().m_Device = 1;
    // Unit 0 is reported while unit 1 is wanted, so the start cannot keep the open unit and has to
    // call Open for index 1.
    sim->SetAnswer("GetDeviceIndex", 0);
    ASSERT_EQ(m_Window->StartCapture(), 1);
    EXPECT_GE(Find(sim->Calls(), "Open(1)"), 0);
}

TEST_F(ImageDlgCapture, RoicControllerInErrorEndsThePipeline)
{
    CRoic64Sdk* roic = InstallRoic(Camera(), 1);
    SetFrameSettings(64, 64);
    Watch(nullptr);
    // The start itself succeeds; the controller's failure only appears later, in its own thread.
    ASSERT_EQ(m_Window->StartCapture(), 1);
    // No controller answers: the controller's thread ends in its error state.
    ASSERT_TRUE(WaitUntil([&] {
        // Null entries are skipped, so this waits until every event that exists is set. Only then
        // are the state and the run flags read.
        for (const auto& e : g_CaptureEvents[0].Events)
            if (e && !e->IsSet())
                return false;
        return true;
    }));
    EXPECT_EQ(roic->m_CaptureState.load(), ROIC_STATE_ERROR);
    for (const auto& flag : m_Window->m_RunFlags)
        EXPECT_EQ(flag.load(), RUN_STOPPED);
    // The threads have already ended by themselves, yet the stop must still work and leave the
    // mode at CAPTURE_STOPPED.
    m_Window->StopCapture();
    EXPECT_EQ(Camera().m_CaptureMode.load(), CAPTURE_STOPPED);
}

TEST_F(ImageDlgCapture, FrameSizesWithoutRingsRefuseTheStart)
{
    CSimJ5Camera* sim = SetUpJ5Camera(kImageDlgCaptureJ5Kind, 64, 48);
    Watch(sim);
    // Each row holds width, height and m_SubSample. The last one asks for 65535 x 65535 =
    // 4,294,836,225 pixels, more than a signed 32-bit number can hold.
    const int32_t sizes[][3] = {{0, 48, 0}, {64, 0, 0}, {7, 7, 3}, {65535, 65535, 0}};
    for (const auto& size : sizes) {
        sim->ClearCalls();
        Camera().m_SizeEH = size[0];
        Camera().m_SizeEV = size[1];
        Camera().m_SubSample = size[2];
        // Every refusal leaves the mode at CAPTURE_STOPPED, so each pass asks for live mode anew.
        Camera().m_CaptureMode = CAPTURE_LIVE;
        EXPECT_EQ(m_Window->StartCapture(), 0) << size[0] << "x" << size[1];
        EXPECT_EQ(Camera().m_CaptureMode.load(), CAPTURE_STOPPED);
        EXPECT_EQ(Find(sim->Calls(), "StartCapture("), -1);
        for (const auto& e : g_CaptureEvents[0].Events)
            EXPECT_FALSE(e);
        // A refused size must leave no ring image behind.
        EXPECT_TRUE(m_Window->m_DisplayImage[0].IsEmpty());
    }
}

}  // namespace
