// The operation table of the USB3-J5 camera: what each slot answers before
// a sensor exists, the forwarding forms against a scripted sensor, and the
// camera-level rules of the pixel clock, the exposure time-out, the sensor
// registers and the console.
#include "drivers/j5/RadUvaU3J5Base.h"
#include "tests/drivers/j5/J5CameraSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

using namespace zmtest;

namespace {

// Not zero, so a slot that clears its output shows up just as one that stores a value does.
constexpr uint8_t kOperationsUntouched = 0xA5;

// Every pointer argument points into one area filled with kUntouched, every
// number argument is 7: a slot that writes an output shows in the area.
struct SENTINELS {
    // The pointer arguments share this one start address, so the alignment has to suit the widest
    // type a slot may take a pointer to, such as a double or a 64-bit integer.
    alignas(8) uint8_t area[1024];
    SENTINELS() { std::memset(area, kOperationsUntouched, sizeof area); }
    bool Untouched() const
    {
        return std::all_of(std::begin(area), std::end(area), [](uint8_t b) { return b == kOperationsUntouched; });
    }
};

// Converts itself to whatever parameter type a slot declares, so the callers need not spell out
// signatures.
struct ANYARG {
    SENTINELS* sentinels;
    template <typename T>
    operator T() const
    {
        // The branch must be chosen at compile time: a reinterpret_cast from the area to a number
        // such as uint8_t does not compile, nor does T(7) for a pointer type. For a double
        // parameter the slot gets 7.0, for a const char* the start of the area.
        if constexpr (std::is_pointer_v<T>)
            return reinterpret_cast<T>(sentinels->area);
        else
            return T(7);
    }
};

// Deduces the parameter list A from the member pointer and builds one ANYARG for each parameter,
// so a slot that gains a parameter is still called without a change here. The pattern has no
// const, so a const member function does not match it.
template <typename R, typename... A>
R CallWithSentinels(CRadUvaU3J5Base& camera, SENTINELS& sentinels, R (CRadUvaU3J5Base::*op)(A...))
{
    return (camera.*op)(static_cast<A>(ANYARG{&sentinels})...);
}

struct SLOTANSWER {
    // Points at a string literal in both functions below, so copying answers between vectors and
    // printing the name later is fine.
    const char* name;
    int32_t answer;
    int32_t expected;
};

// The answers of the rows made from the slot table, on a camera without a sensor.
std::vector<SLOTANSWER> TableAnswers(CRadUvaU3J5Base& camera, SENTINELS& s)
{
    std::vector<SLOTANSWER> answers;
// The table is included below as a list of macro calls, and each definition here turns its kind of
// row into a statement of this function. Camera-level rows expand to nothing, because OwnAnswers
// asks those with hand-written expectations.
#define J5_OWN(slot, ...)
#define J5_FIXED(slot, name, answer) answers.push_back({#name, CallWithSentinels(camera, s, &CRadUvaU3J5Base::name), answer});
#define J5_GEOMETRY(slot, name, member) answers.push_back({#name, camera.name(), 0});
// The expected answer is the row's own "without" column, so table and test cannot drift apart.
// What this checks is that the camera really gives that answer when there is no sensor to pass the
// call to.
#define J5_PASS(slot, name, sensorOp, params, args, without)                                            \
    answers.push_back({#name, CallWithSentinels(camera, s, &CRadUvaU3J5Base::name), without});
// Has no answer to compare, so the row shows just that the call returns; it still runs in table
// order on the same camera as the others.
#define J5_VOID(slot, name) camera.name();
#define J5_VALUE(slot, name) answers.push_back({#name, camera.name(), 0});
#define J5_CHANNEL_VALUE(slot, name) answers.push_back({#name, camera.name(3), 0});
#define J5_GUARDED(slot, name) answers.push_back({#name, camera.name(), 0});
#define J5_POINTER(slot, name) answers.push_back({#name, CallWithSentinels(camera, s, &CRadUvaU3J5Base::name), 0});
#include "drivers/j5/RadUvaU3J5SlotTable.h"
    return answers;
}

// The camera-level slots before Open, through the same sentinel arguments.
std::vector<SLOTANSWER> OwnAnswers(CRadUvaU3J5Base& c, SENTINELS& s)
{
    using B = CRadUvaU3J5Base;
    // A braced list is evaluated from left to right, so these calls run in the order written, on
    // one camera, and whatever state one leaves is seen by the next. The answers are 0 except for
    // GetProductId and GetDeviceInstance (-1), SnapShot (2) and SnapShotToBuffer with a null
    // buffer (-2).
    return {
        {"InitCamera", CallWithSentinels(c, s, &B::InitCamera), 0},
        {"ReadDeviceInfo", CallWithSentinels(c, s, &B::ReadDeviceInfo), 0},
        {"GetGeometry", CallWithSentinels(c, s, &B::GetGeometry), 0},
        {"ReadDeviceInfo2", CallWithSentinels(c, s, &B::ReadDeviceInfo2), 0},
        {"Open", CallWithSentinels(c, s, &B::Open), 0},
        {"IsDevicePresent", CallWithSentinels(c, s, &B::IsDevicePresent), 0},
        {"GetDeviceCount", CallWithSentinels(c, s, &B::GetDeviceCount), 0},
        {"GetDeviceName", CallWithSentinels(c, s, &B::GetDeviceName), 0},
        {"GetProductId", c.GetProductId(), -1},
        {"GetDeviceVendorId", CallWithSentinels(c, s, &B::GetDeviceVendorId), 0},
        {"GetDeviceInstance", CallWithSentinels(c, s, &B::GetDeviceInstance), -1},
        {"GetImage", CallWithSentinels(c, s, &B::GetImage), 0},
        {"SetCaptureMode", CallWithSentinels(c, s, &B::SetCaptureMode), 0},
        {"ResetPipes", c.ResetPipes(), 0},
        {"AllocateBuffers", c.AllocateBuffers(), 0},
        {"ReadTriggerCounter", c.ReadTriggerCounter(), 0},
        {"SnapShot", c.SnapShot(), 2},
        {"SnapShotToBuffer", CallWithSentinels(c, s, &B::SnapShotToBuffer), 0},
        {"SnapShotToBuffer(null)", c.SnapShotToBuffer(nullptr, 0, 0, 0, 1), -2},
        {"GetLatestFrame", CallWithSentinels(c, s, &B::GetLatestFrame), 0},
        {"GetFrameWithInfo", CallWithSentinels(c, s, &B::GetFrameWithInfo), 0},
        {"GetFrameEx", CallWithSentinels(c, s, &B::GetFrameEx), 0},
        {"SetBitDepth", c.SetBitDepth(1), 0},
        {"SetPixelClockMode", c.SetPixelClockMode(2), 0},
        {"SetROI", c.SetROI(0, 0, 64, 48, 0), 0},
        {"GetROI", CallWithSentinels(c, s, &B::GetROI), 0},
        {"SetExtTrigger", c.SetExtTrigger(1, 1), 0},
        {"WriteEeprom", CallWithSentinels(c, s, &B::WriteEeprom), 0},
        {"ReadEeprom", CallWithSentinels(c, s, &B::ReadEeprom), 0},
        {"SetExposureTimeUs", c.SetExposureTimeUs(60000), 0},
        {"SetExposureSec", c.SetExposureSec(9.0), 0},
        {"ReadSensorRegister", CallWithSentinels(c, s, &B::ReadSensorRegister), 0},
        {"ReadSensorRegisterChecked", CallWithSentinels(c, s, &B::ReadSensorRegisterChecked), 0},
        {"WriteFpgaRegister", CallWithSentinels(c, s, &B::WriteFpgaRegister), 0},
        {"WriteSensorBoardWord", CallWithSentinels(c, s, &B::WriteSensorBoardWord), 0},
        {"ReadSensorBoardWord", CallWithSentinels(c, s, &B::ReadSensorBoardWord), 0},
        {"WaitFpgaReady", c.WaitFpgaReady(0), 0},
        {"AccessBoardRegister", CallWithSentinels(c, s, &B::AccessBoardRegister), 0},
        {"ReadSerialConsole", CallWithSentinels(c, s, &B::ReadSerialConsole), 0},
        {"WriteSerialConsole", CallWithSentinels(c, s, &B::WriteSerialConsole), 0},
    };
}

class RadUvaU3J5Operations : public ::testing::Test {
protected:
    // The speed is set before the camera opens, so that opening already sees it. A failed open is
    // recorded with EXPECT, as the ASSERT macros need a function that returns void, and the test
    // then goes on.
    CTestJ5Camera& Open(uint16_t productId, int32_t speed = USB_SPEED_SUPER)
    {
        auto device = m_Bench.Plug(productId, "A");
        device->m_Speed = speed;
        m_Camera = m_Bench.MakeCamera(productId);
        EXPECT_EQ(m_Camera->SelectAndOpen(0), 0);
        return *m_Camera;
    }
    // Valid after Open alone; before it m_Camera is null.
    CScriptedSensor& Sensor() { return *m_Camera->Scripted(); }

    CJ5Bench m_Bench;
    // Declared after the bench, so it is destroyed first, while the simulated devices it uses
    // still exist.
    std::unique_ptr<CTestJ5Camera> m_Camera;
};

}  // namespace

TEST_F(RadUvaU3J5Operations, BeforeOpenEverySlotAnswersAsWithoutSensorAndWritesNothing)
{
    // The second pass gives the camera a device object and a product id but does not open it, and
    // the table rows must answer just the same.
    for (bool created : {false, true}) {
        CTestJ5Camera camera;
        if (created) {
            m_Bench.Plug(0x3150, "A");
            camera.CreateDevice(nullptr);
            camera.SetProductId(0x3150);
        }
        // One area serves the whole pass, so a write by whichever slot survives until the check at
        // the end. That check tells that something wrote, not which slot it was.
        SENTINELS s;
        std::vector<SLOTANSWER> answers = TableAnswers(camera, s);
        if (!created) {
            const std::vector<SLOTANSWER> own = OwnAnswers(camera, s);
            answers.insert(answers.end(), own.begin(), own.end());
        }
        for (const SLOTANSWER& a : answers)
            EXPECT_EQ(a.answer, a.expected) << a.name << (created ? " with a device" : "");
        EXPECT_TRUE(s.Untouched()) << (created ? "with a device" : "without a device");
        // Called apart from the sentinel rows because this slot does write its output when it
        // fails. The preset 9 shows that the 0 was stored and not merely left there.
        int32_t ok = 9;
        EXPECT_EQ(camera.ReadFpgaRegister(2, &ok), 0);
        EXPECT_EQ(ok, 0);  // the FPGA read says it failed
    }
}

TEST_F(RadUvaU3J5Operations, TheFormsForwardAsTheyPromise)
{
    CTestJ5Camera& camera = Open(0x3150);
    struct CASE {
        int32_t written;
        int32_t answer;
        int32_t value;    // GetGlobalGain: whatever the sensor wrote
        int32_t guarded;  // GetMirrorH: only when it answered
        int32_t pointerResult;
        int32_t pointed;  // GetPgaGain's output, preset 77
    };
    // The first row is the plain success. In the second the sensor writes 12 but answers 0:
    // GetGlobalGain still gives 12, GetMirrorH drops it to 0, and GetPgaGain returns 0 with the
    // preset 77 kept. In the third the answer 5 counts as success, and GetPgaGain reports it as 1.
    for (const CASE& c : {CASE{12, 1, 12, 12, 1, 12}, CASE{12, 0, 12, 0, 0, 77}, CASE{-3, 5, -3, -3, 1, -3}}) {
        Sensor().m_Written = c.written;
        Sensor().m_Answer = c.answer;
        EXPECT_EQ(camera.GetGlobalGain(), c.value);
        EXPECT_EQ(camera.GetMirrorH(), c.guarded);
        EXPECT_EQ(camera.GetChannelGain(4), c.written + 4);
        int32_t pointed = 77;
        EXPECT_EQ(camera.GetPgaGain(&pointed), c.pointerResult);
        EXPECT_EQ(pointed, c.pointed);
    }
    // The 5 is the answer left over from the last row above, so this line depends on running after
    // the loop.
    EXPECT_EQ(camera.IsBoardInfoAvailable(), 5);  // asked with (0, 0)
    EXPECT_EQ(camera.AccessBoardRegister(0, 3, nullptr), 13);
    EXPECT_EQ(camera.AccessBoardRegister(1, 3, nullptr), 0);

    Sensor().m_Answer = 1;
    int32_t region[5] = {};
    EXPECT_EQ(camera.GetROI(&region[0], &region[1], &region[2], &region[3], &region[4]), 1);
    // Five different numbers make a swapped output visible. The sensor reports x, width, y, height
    // as 1, 2, 3, 4, while GetROI hands out y before width, hence 3 before 2.
    EXPECT_EQ(std::vector<int32_t>(region, region + 5), (std::vector<int32_t>{1, 3, 2, 4, 5}));  // x, y, w, h, mode

    int32_t ok = 0;
    EXPECT_EQ(camera.ReadSensorRegister(9, 0x1234, &ok), 0x1235);
    EXPECT_EQ(ok, 1);
    Sensor().m_Answer = 0;
    ok = 7;
    EXPECT_EQ(camera.ReadSensorRegister(0, 0x1234, &ok), 0);
    EXPECT_EQ(ok, 7);  // a failed sensor read leaves the flag alone

    camera.m_SensorWrites.clear();
    EXPECT_EQ(camera.WriteSensorRegister(5, 0x3012, 0x40), 1);
    EXPECT_EQ(camera.m_SensorWrites, (std::vector<std::pair<uint32_t, uint32_t>>{{0x3012, 0x40}}));
}

TEST_F(RadUvaU3J5Operations, TheFastPixelClockNeedsASuperSpeedLink)
{
    // At high speed the 0x3150 has mode 2 lowered to 0 while mode 1 passes unchanged; the 0x3042
    // keeps mode 2 even there. SetPixelClockMode answers 1 either way, so the caller is not told
    // of the change.
    const struct {
        uint16_t productId;
        int32_t speed;
        int32_t mode;
        int32_t sent;
    } cases[] = {
        {0x3150, USB_SPEED_HIGH, 2, 0},  {0x3150, USB_SPEED_SUPER, 2, 2}, {0x3150, USB_SPEED_SUPER_PLUS, 2, 2},
        {0x3150, USB_SPEED_HIGH, 1, 1},  {0x3042, USB_SPEED_HIGH, 2, 2},
    };
    for (const auto& c : cases) {
        // A fresh bench for each row keeps m_ClockModes to one entry, which also shows that
        // opening sends no clock mode by itself.
        CJ5Bench bench;
        auto device = bench.Plug(c.productId, "A");
        device->m_Speed = c.speed;
        auto camera = bench.MakeCamera(c.productId);
        ASSERT_EQ(camera->SelectAndOpen(0), 0);
        EXPECT_EQ(camera->SetPixelClockMode(c.mode), 1);
        EXPECT_EQ(camera->Scripted()->m_ClockModes, std::vector<int32_t>{c.sent}) << c.productId << " " << c.speed;
    }
}

TEST_F(RadUvaU3J5Operations, TheQ57HeadKeepsAnExposureForTheCaptureThread)
{
    CTestJ5Camera& camera = Open(0x3200);
    // Success here means accepted, not applied: the sensor's list stays empty and the value is
    // pending, as no capture is running to pick it up.
    EXPECT_EQ(camera.SetExposureTimeUs(50001), 1);
    EXPECT_EQ(camera.GetFrameTimeout(), 10000u);
    EXPECT_TRUE(Sensor().m_Exposures.empty());
    EXPECT_EQ(camera.HasPendingExposure(), 1);
}

TEST_F(RadUvaU3J5Operations, TheConsoleBelongsToTheY87RedeHead)
{
    CTestJ5Camera& camera = Open(0x3180);
    Sensor().m_Console = std::string(40, 'c');
    Sensor().m_ConsoleCount = 40;
    char buffer[16] = {};
    // The return value is the sensor's count, 40, although 10 characters fit the caller's size.
    // The buffer was zeroed, so its eleventh byte ends the string for the comparison.
    EXPECT_EQ(camera.ReadSerialConsole(buffer, 10), 40);
    EXPECT_EQ(std::string(buffer), std::string(10, 'c'));
    Sensor().m_ConsoleCount = 5000;  // never more than the 256 bytes the head was given
    char big[512] = {};
    EXPECT_EQ(camera.ReadSerialConsole(big, 512), 5000);
    EXPECT_EQ(std::string(big).size(), 40u);
    Sensor().m_ConsoleCount = -5;
    // Clears the text of the first read, so that a zero in front proves the failed read copied
    // nothing.
    std::memset(buffer, 0, sizeof buffer);
    EXPECT_EQ(camera.ReadSerialConsole(buffer, 10), -5);
    EXPECT_EQ(buffer[0], 0);

    EXPECT_EQ(camera.WriteSerialConsole("ab", 2), 1);
    // Two characters go out as three bytes, with a closing zero. The explicit length 3 keeps that
    // zero in the expected string.
    EXPECT_EQ(Sensor().m_ConsoleSent, std::string("ab\0", 3));
    EXPECT_EQ(camera.WriteSerialConsole("x", -1), 0);

    CJ5Bench bench;
    bench.Plug(0x3150, "B");
    auto other = bench.MakeCamera(0x3150);
    ASSERT_EQ(other->SelectAndOpen(0), 0);
    // The sensor has text to offer, so the 0 below comes from the camera's product rule and not
    // from an empty console.
    other->Scripted()->m_ConsoleCount = 40;
    EXPECT_EQ(other->ReadSerialConsole(buffer, 10), 0);
    EXPECT_EQ(other->WriteSerialConsole("ab", 2), 0);
}
