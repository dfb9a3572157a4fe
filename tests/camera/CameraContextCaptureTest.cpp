// Capture, frames, format, trigger, clock, mirrors and camera modes of the
// camera context over every kind code: which driver operation each reaches,
// with which arguments and widths, and what the layer answers itself. The
// kind lists are typed here by hand.
#include "platform/Sleep.h"
#include "tests/camera/KindCameras.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>

using namespace zmtest;

namespace {

// Marks a row whose result must be the driver's own answer. Sweep swaps it for kModelAnswer before
// comparing, so no row can use -4242.5 as a literal result.
constexpr double kModel = -4242.5;  // "the model's answer"
// Overlaps many of the narrower lists in the rows below, so a row with this list has to stand
// after the special cases it contains.
const char* const kUsb2 = "3-8, 11, 12, 17, 22, 75-130";

// An empty calls text means that no driver operation may be recorded for these kinds; the value is
// then the context's own answer.
struct EXPECTROW {
    const char* kinds;
    const char* calls;  // "; " between calls
    double value;
};

// Rows are tried from the top and the first one that holds the kind wins. A kind found in no row
// must return otherKinds and reach no driver.
struct OPCASE {
    const char* name;
    std::function<double(CCameraContext&)> call;
    double otherKinds;
    std::vector<EXPECTROW> rows;
};

// The separator goes in front of every call but the first, so no recorded call gives an empty
// text, equal to the calls of a row that expects none.
std::string Joined(const std::vector<std::string>& calls)
{
    std::string text;
    for (const std::string& call : calls)
        text += (text.empty() ? "" : "; ") + call;
    return text;
}

// Gives the operations a recognisable result, so that a row can tell an answer passed on from the
// driver from one the context makes itself.
void AnswerAll(CCallRecorder* recorder)
{
    for (const char* op : {"StartCapture", "StopCapture", "Snapshot", "GetFrame", "GetImage", "GetLatestFrame",
                           "SetExtTrigger", "SetROI", "SetBitDepth", "SetTransfer16Bit", "SetPixelClockMode",
                           "ApplyPixelClockMode", "SetMirrorH", "SetMirrorV", "SetHdrMode",
                           "SetDefectPixelThreshold", "GetPertierMonitor", "StartPreview", "DestroyGraph",
                           "GetMeasuredFrameRate", "GetFrameRate", "StartTransfer"})
        recorder->SetAnswer(op, kModelAnswer);
    // The mode comes back as an output, not as the operation's answer, which is why the rows
    // expect 6 and not kModel.
    recorder->SetOutput("GetPixelClockMode", 6);
    // These two sizes reappear as arguments: kind 53 asks for them and programs SetROI(0, 0, 4000,
    // 3000, 1) whatever window it was given.
    recorder->SetAnswer("GetMaxWidth", 4000);
    recorder->SetAnswer("GetMaxHeight", 3000);
}

// Runs one operation for every swept kind and compares both the result and the exact call
// sequence. For StartCapture on kind 1 the second row matches: StartPreview() must be recorded and
// 0 returned, although the driver answered kModelAnswer.
void Sweep(const OPCASE& op)
{
    for (int32_t kind = kFirstSweptKind; kind <= kLastSweptKind; ++kind) {
        // A fresh camera for each kind keeps the calls of one kind out of the record of the next.
        CAMERA camera(kind);
        // There may be no recorder for a kind; then only the context itself can answer.
        if (camera.recorder)
            AnswerAll(camera.recorder);
        std::string calls;
        double expected = op.otherKinds;
        for (const EXPECTROW& row : op.rows) {
            if (In(row.kinds, kind)) {
                calls = row.calls;
                expected = row.value == kModel ? kModelAnswer : row.value;
                break;
            }
        }
        const double result = op.call(camera.context);
        EXPECT_EQ(result, expected) << op.name << " kind " << kind;
        EXPECT_EQ(Joined(camera.Calls()), calls) << op.name << " kind " << kind;
    }
}

// Row order matters here. Kind 7 is also in kUsb2, for example, so the TriggerSnapshot row with
// StartTransfer() has to precede the general Snapshot() row.
const std::vector<OPCASE>& Cases()
{
    // Static, so the lambdas can use it without a capture and still convert to the plain call
    // type.
    static uint8_t buffer[16];
    // Arguments are chosen to show the width passed on. 0x1234 is 4660 and its low byte 0x34 is
    // 52, so SetPixelClockMode(52) marks the 8-bit kinds; 0x12345 cut to 16 bits is 0x2345, or
    // 9029. In SetCaptureFormat, kind 102 turns x 10 into 66, kind 93 replaces the window by 1600
    // x 1200 at the origin in mode 0, and kind 60 gets y = 1080 - 20 - 200 / 2 = 960. J5 kinds
    // return 0 on success there, not the driver's answer.
    static const std::vector<OPCASE> cases = {
        {"StartCapture", [](CCameraContext& c) { return c.StartCapture(); }, 1,
         {{kJ5, "StartCapture(0)", kModel}, {"1", "StartPreview()", 0}, {"2", "", 0},
          {kUsb2, "StartCapture()", kModel}, {kUsb3Disk, "StartCapture()", kModel}}},
        {"StopCapture", [](CCameraContext& c) { return c.StopCapture(); }, 1,
         {{kJ5, "StopCapture(0)", kModel}, {"1", "DestroyGraph()", 0}, {"2", "", 0},
          {kUsb2, "StopCapture()", kModel}, {kUsb3Disk, "StopCapture()", kModel}}},
        {"TriggerSnapshot", [](CCameraContext& c) { return c.TriggerSnapshot(); }, 1,
         {{kJ5, "StartCapture(2)", 0}, {"7, 8, 11, 12", "StartTransfer(); Snapshot()", kModel},
          {kUsb2, "Snapshot()", kModel}, {kUsb3Disk, "Snapshot()", kModel}}},
        {"GetFrame", [](CCameraContext& c) { return c.GetFrame(buffer, 1, 2, 3); }, 1,
         {{kJ5, "GetLatestFrame(ptr, 1, 2, 3, 0)", kModel}, {kUsb2, "GetFrame(ptr, 1, 2, 3)", kModel},
          {kUsb3Disk, "GetLatestFrame(ptr, 1, 2, 3)", kModel}}},
        {"GetSnapshotFrame", [](CCameraContext& c) { return c.GetSnapshotFrame(buffer, 1, 2, 3); }, 1,
         {{kJ5, "GetLatestFrame(ptr, 1, 2, 3, 0)", kModel}, {kUsb2, "GetImage(ptr, 1, 2, 3)", kModel},
          {kUsb3Disk, "GetImage(ptr, 1, 2, 3)", kModel}}},
        {"SetTimeout", [](CCameraContext& c) { c.SetTimeout(700); return 0.0; }, 0,
         {{kJ5, "SetFrameTimeout(700)", 0}, {kUsb2, "SetTransferTimeout(700)", 0},
          {kUsb3Disk, "SetTransferTimeout(700)", 0}}},
        {"GetFrameRate", [](CCameraContext& c) { return c.GetFrameRate(); }, 0,
         {{kJ5, "GetMeasuredFrameRate()", kModel}, {kUsb3Disk, "GetFrameRate()", kModel}}},
        {"SetExtTrigger", [](CCameraContext& c) { return c.SetExtTrigger(1, 7); }, 0,
         {{kJ5, "SetExtTrigger(1, 7)", kModel},
          {kUsb3Disk, "SetExtTrigger(1, 7)", kModel},
          {"3-8, 11, 12, 17, 75, 76, 78, 80-84, 98", "SetExtTrigger(1, 0)", kModel},
          {"22, 79, 91, 92", "SetExtTrigger(1, 1, 1, 0)", kModel},
          {"101, 124", "SetExtTrigger(1, 1)", kModel},
          {"77, 85-90, 93-97, 99, 102, 104, 105, 107-110, 112, 113, 115-123, 125, 127", "SetExtTrigger(1)",
           kModel},
          {"103, 106, 114", "", 1}}},
        {"SetCaptureFormat", [](CCameraContext& c) { return c.SetCaptureFormat(10, 20, 300, 200, 1, 99, nullptr); },
         1,
         {{"53", "GetMaxWidth(); GetMaxHeight(); SetROI(0, 0, 4000, 3000, 1)", 0},
          {"60", "SetROI(10, 960, 300, 200, 1)", 0},
          {kJ5, "SetROI(10, 20, 300, 200, 1)", 0},
          {"102", "SetROI(66, 20, 300, 200, 1)", kModel},
          {"93", "SetROI(0, 0, 1600, 1200, 0)", kModel},
          {"3-8, 11, 12, 17, 22, 75-84, 90-92, 96-105, 120-124", "SetROI(10, 20, 300, 200, 1)", kModel},
          {"33-37, 43-48", "SetROI(10, 20, 300, 200, 1)", kModel}}},
        {"Set16BitMode", [](CCameraContext& c) { return c.Set16BitMode(1); }, 0,
         {{kJ5, "SetBitDepth(1)", kModel}, {"2", "", 1}, {kUsb2, "SetTransfer16Bit(1)", kModel},
          {kUsb3Disk, "SetTransfer16Bit(1)", kModel}}},
        {"GetPixelClockMode", [](CCameraContext& c) { return c.GetPixelClockMode(); }, 0,
         {{kJ5, "GetPixelClockMode()", 6}, {kUsb3Disk, "GetPixelClockMode()", 6},
          {"7, 8, 11, 12, 75-90, 93-106, 108-110, 112-118, 120-128", "GetPixelClockMode()", 6}}},
        {"SetPixelClockMode", [](CCameraContext& c) { return c.SetPixelClockMode(0x1234); }, 0,
         {{kJ5, "SetPixelClockMode(4660)", kModel},
          {kUsb3Disk, "SetPixelClockMode(4660)", kModel},
          {"83", "SetPixelClockMode(52); ApplyPixelClockMode()", kModel},
          {"7, 8, 11, 12, 75-82, 84-90, 93-95", "SetPixelClockMode(52)", kModel},
          {"96-106, 108-110, 112-118, 120-128", "SetPixelClockMode(4660)", kModel},
          {"1, 22, 91, 92, 129-141", "", 1}}},
        {"SetMirrorH", [](CCameraContext& c) { return c.SetMirrorH(1); }, 1,
         {{kJ5, "SetMirrorH(1)", kModel}, {kUsb3Disk, "SetMirrorH(1)", kModel},
          {"96-98, 103, 108-110, 112-120, 122, 125-130", "", 0}, {"107, 111", "", 1},
          {kUsb2, "SetMirrorH(1)", kModel}}},
        {"SetMirrorV", [](CCameraContext& c) { return c.SetMirrorV(1); }, 1,
         {{kJ5, "SetMirrorV(1)", kModel}, {kUsb3Disk, "SetMirrorV(1)", kModel},
          {"98, 103, 108-110, 112-119, 125-130", "", 0}, {"107, 111", "", 1},
          {kUsb2, "SetMirrorV(1)", kModel}}},
        {"SetHdrMode", [](CCameraContext& c) { return c.SetHdrMode(3); }, 0, {{kJ5, "SetHdrMode(3)", kModel}}},
        {"SetDefectPixelThreshold", [](CCameraContext& c) { return c.SetDefectPixelThreshold(0x12345); }, 0,
         {{kJ5, "SetDefectPixelThreshold(9029)", kModel}}},
        {"GetPeltierVoltage", [](CCameraContext& c) { return c.GetPeltierVoltage(); }, -1,
         {{"3-6, 17", "GetPertierMonitor()", kModel}}},
        {"SetLineTagIndex", [](CCameraContext& c) { return c.SetLineTagIndex(5); }, 0,
         {{"3-8, 11, 12, 17, 75-130", "", 1}}},
    };
    return cases;
}

// Kind 83 waits 100 ms between keeping and applying the clock mode.
std::atomic<uint32_t> g_Slept{0};
// Adds up the requested time and returns at once, so the tests do not spend it.
void CountSleep(uint32_t ms) { g_Slept += ms; }

// Holds the counting sleep function in place for one scope. The count restarts at 0 each time, so
// a test sees its own waits, and the destructor takes the function out again even when a test ends
// early.
struct SLEEPCOUNT {
    SLEEPCOUNT() { g_Slept = 0; SetSleepFunction(&CountSleep); }
    ~SLEEPCOUNT() { SetSleepFunction(nullptr); }
};

}  // namespace

TEST(CameraCapture, EveryOperationReachesItsDriverByKind)
{
    // Needed because the sweep sets the clock mode of kind 83, which would otherwise really wait.
    SLEEPCOUNT sleeps;
    for (const OPCASE& op : Cases())
        Sweep(op);
}

TEST(CameraCapture, KindsWithoutTheirObjectAnswerTheLayerValues)
{
    // The fallback values differ by operation and equal the otherKinds values in Cases: 1 from
    // StartCapture, GetFrame and SetMirrorH, 0 from SetExtTrigger and SetPixelClockMode, -1 from
    // GetPeltierVoltage. Zero therefore does not mean the same thing for all of them.
    SLEEPCOUNT sleeps;
    for (int32_t kind : {9, 53, 60, 74}) {  // USB3-J5 kinds without the object
        CAMERA camera(kind, false);
        EXPECT_EQ(camera.context.SetExtTrigger(1, 0), 0) << kind;
        EXPECT_EQ(camera.context.SetCaptureFormat(0, 0, 100, 100, 0, 0, nullptr), 1) << kind;
        EXPECT_EQ(camera.context.StartCapture(), 1) << kind;
        EXPECT_EQ(camera.context.GetFrame(nullptr, 0, 0, 1), 1) << kind;
        EXPECT_EQ(camera.context.SetMirrorH(1), 1) << kind;
        EXPECT_EQ(camera.context.SetPixelClockMode(1), 0) << kind;
    }
    // Kind 2 shows that the object matters as well as the kind: with it StartCapture gives 0 and
    // Set16BitMode 1, without it 1 and 0.
    for (int32_t kind : {2, 7, 83, 96, 33}) {
        CAMERA camera(kind, false);
        EXPECT_EQ(camera.context.StartCapture(), 1) << kind;
        EXPECT_EQ(camera.context.Set16BitMode(1), 0) << kind;
        EXPECT_EQ(camera.context.GetPeltierVoltage(), -1) << kind;
        EXPECT_EQ(camera.context.SetLineTagIndex(3), 0) << kind;
    }
}

TEST(CameraCapture, Kind60RewritesItsWindow)
{
    // In mode 1 the window is limited to 2048 x 1080 and y becomes 1080 - y - height / 2: 1080 -
    // 10 - 300 = 770. A y of 2000 gives 1080 - 2000 - 300 = -1220 and so 0. A height cut to the
    // full 1080 keeps its y, as 33 does.
    struct WINDOWCASE {
        int32_t y, width, height, mode;
        const char* programmed;
    };
    const WINDOWCASE cases[] = {
        {100, 4000, 2000, 0, "SetROI(0, 900, 4000, 2000, 0)"},
        {100, 4000, 3000, 0, "SetROI(0, 100, 4000, 3000, 0)"},  // the whole height stays
        {2500, 4000, 1000, 0, "SetROI(0, 0, 4000, 1000, 0)"},   // negative becomes 0
        {33, 4000, 2000, 1, "SetROI(0, 33, 2048, 1080, 1)"},
        {10, 1000, 600, 1, "SetROI(0, 770, 1000, 600, 1)"},
        {10, 3000, 601, 1, "SetROI(0, 770, 2048, 601, 1)"},     // 601 / 2 rounds toward zero
        {10, 1000, 1500, 2, "SetROI(0, 0, 1000, 1080, 2)"},
        {2000, 1000, 600, 1, "SetROI(0, 0, 1000, 600, 1)"},
    };
    for (const WINDOWCASE& c : cases) {
        CAMERA camera(60);
        // A non-zero answer counts as accepted on this J5 kind, and SetCaptureFormat turns it into
        // 0.
        camera.recorder->SetAnswer("SetROI", 1);
        EXPECT_EQ(camera.context.SetCaptureFormat(0, c.y, c.width, c.height, c.mode, 0, nullptr), 0);
        EXPECT_EQ(camera.recorder->LastCall(), c.programmed);
    }
}

TEST(CameraCapture, J5RefusalIsMinusOne)
{
    CAMERA camera(20);
    // The driver's 0 is a refusal. It must come out as -1, because 0 is already the success value
    // of this family.
    camera.recorder->SetAnswer("SetROI", 0);
    EXPECT_EQ(camera.context.SetCaptureFormat(0, 0, 64, 64, 0, 0, nullptr), -1);
}

TEST(CameraCapture, VideoDeviceFormatKeepsWhatIsNotGiven)
{
    CAMERA camera(1);
    CCapture& capture = *camera.context.m_pCapture;
    const uint8_t subtype[16] = {'Y', 'U', 'Y', '2', 1};
    const uint8_t none[16] = {};
    // A width of 0 keeps the 640 held before, while 720 replaces the height. The next call does
    // the reverse with a height of -1, so zero and negative sizes both count as not given.
    EXPECT_EQ(camera.context.SetCaptureFormat(5, 5, 0, 720, 0, 0, subtype), 1);
    EXPECT_EQ(capture.m_Width, 640);
    EXPECT_EQ(capture.m_Height, 720);
    EXPECT_EQ(capture.m_Subtype[0], 'Y');
    EXPECT_EQ(camera.context.SetCaptureFormat(0, 0, 1280, -1, 0, 0, none), 1);
    EXPECT_EQ(capture.m_Width, 1280);
    EXPECT_EQ(capture.m_Height, 720);
    // Byte 4 is still the 1 of the first subtype: sixteen zero bytes do not replace a stored one.
    EXPECT_EQ(capture.m_Subtype[4], 1);
    // The format is only stored in the capture object; no driver operation runs at this point.
    EXPECT_TRUE(camera.Calls().empty());
}

TEST(CameraCapture, Kind83WaitsBeforeApplyingTheClock)
{
    SLEEPCOUNT sleeps;
    CAMERA camera(83);
    camera.context.SetPixelClockMode(2);
    // The total since SLEEPCOUNT set the count to 0, so a second pause would show as well.
    EXPECT_EQ(g_Slept.load(), 100u);
}

TEST(CameraCapture, UsbFrameRateAndLineTagAreTheObjectsMembers)
{
    CAMERA camera(96);
    // This family's frame rate is read from the member without a driver call, which is why the
    // sweep has no kUsb2 row for GetFrameRate. 12.5 is exact in float, so plain equality holds.
    camera.context.m_pUsb2->m_MeasuredFrameRate = 12.5f;
    EXPECT_EQ(camera.context.GetFrameRate(), 12.5f);
    EXPECT_EQ(camera.context.SetLineTagIndex(9), 1);
    EXPECT_EQ(camera.context.m_pUsb2->m_LineTagColumn.load(), 9);
    CAMERA kind22(22);
    // Kind 22 has the same sort of object but no line tag: the index is refused with 0.
    EXPECT_EQ(kind22.context.SetLineTagIndex(9), 0);
}
