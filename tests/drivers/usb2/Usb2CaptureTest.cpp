// The continuous capture of the USB2 camera base against a simulated camera:
// frames reach the reader whole, faults end the run with their code, a stop
// never waits out a transfer time-out.
#include "tests/drivers/usb2/Usb2TestSupport.h"
#include "tests/support/Await.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <thread>

namespace zmtest {
namespace {

constexpr uint32_t kCaptureLine = 256;
constexpr int32_t kCaptureLines = 16;  // 4096 bytes: one transfer block

// A rig whose camera transfers 256 x 16 frames of the simulator's pattern.
struct CCaptureRig : CUsb2Rig {
    CCaptureRig()
    {
        device->SetLineBytes(kCaptureLine);
        EXPECT_EQ(camera.SetGeometry(int32_t(kCaptureLine), 0, int32_t(kCaptureLine), kCaptureLines, 0, kCaptureLines, 3), 0);
    }
    // Polls the hand-off until it answers something other than 2.
    int32_t Wait()
    {
        int32_t answer = 2;
        EXPECT_TRUE(Await([&] { return (answer = camera.WaitForFrame()) != 2; }, "the camera's answer to a frame wait"));
        return answer;
    }
    std::vector<uint8_t> frame = std::vector<uint8_t>(kCaptureLine * kCaptureLines);
};

TEST(Usb2Capture, WholeFramesReachTheReaderUntilTheStop)
{
    CWatchdog watchdog;
    CCaptureRig rig;
    ASSERT_EQ(rig.camera.StartCapture(), 0);
    EXPECT_EQ(rig.camera.StartCapture(), 21);
    uint32_t last = 0;
    for (int n = 0; n < 5; ++n) {
        ASSERT_EQ(rig.Wait(), 3);
        ASSERT_EQ(rig.camera.GetFrame(rig.frame.data(), 0, 0, 1), 0);
        uint32_t number = 0;
        ASSERT_TRUE(CSimUsb2Device::IsWholeFrame(rig.frame.data(), rig.frame.size(), kCaptureLine, &number));
        EXPECT_TRUE(n == 0 || number > last) << number << " after " << last;
        last = number;
    }
    EXPECT_EQ(rig.camera.GetFrame(nullptr, 0, 0, 1), 14);
    EXPECT_EQ(rig.camera.StopCapture(), 0);
    EXPECT_EQ(rig.camera.WaitForFrame(), 0);
    EXPECT_GE(rig.camera.m_FrameCount.load(), 5u);
    EXPECT_EQ(rig.camera.StopCapture(), 0);
    ASSERT_EQ(rig.camera.StartCapture(), 0);  // and again
    EXPECT_EQ(rig.Wait(), 3);
    EXPECT_EQ(rig.camera.StopCapture(), 0);
}

TEST(Usb2Capture, FaultsEndTheRunWithTheirCode)
{
    struct FAULT {
        int32_t fault, times, after;
        int32_t reader;  // what WaitForFrame answers once the run ended
        int32_t code;
        uint32_t frames;
    } const faults[] = {
        {SIMUSB2_SHORT, -1, 0, 1, 19, 0},      // the first short frame is retried, the second ends the run
        {SIMUSB2_SHORT, 1, 2, -1, 0, 0},       // one short frame alone costs nothing
        {SIMUSB2_STALL, 1, 3, 1, 19, 3},       // a failed transfer is not counted
        {SIMUSB2_UNPLUG_MID, 1, 2, 1, 19, 2},  // unplugged mid-run
    };
    for (const FAULT& f : faults) {
        CWatchdog watchdog;
        CCaptureRig rig;
        rig.device->SetFault(2, f.fault, f.times, f.after);
        ASSERT_EQ(rig.camera.StartCapture(), 0);
        if (f.reader < 0) {
            for (int n = 0; n < 4; ++n) {
                ASSERT_EQ(rig.Wait(), 3);
                rig.camera.GetFrame(rig.frame.data(), 0, 0, 1);
            }
            EXPECT_EQ(rig.camera.StopCapture(), 0);
            continue;
        }
        int32_t answer = 3;
        ASSERT_TRUE(Await([&] { return (answer = rig.camera.WaitForFrame()) < 2; }, "the end of the run")) << f.fault;
        EXPECT_EQ(answer, f.reader) << f.fault;
        EXPECT_EQ(rig.camera.m_FrameCount.load(), f.frames) << f.fault;
        EXPECT_EQ(rig.camera.StartCapture(), 21) << "an ended run waits for its stop";
        EXPECT_EQ(rig.camera.StopCapture(), f.code) << f.fault;
        EXPECT_EQ(rig.camera.WaitForFrame(), 0);
    }
}

TEST(Usb2Capture, AnAbsentUnitFailsTheRunAndAnUnselectedOneAnswers10)
{
    CWatchdog watchdog;
    CCaptureRig rig;
    rig.device->Unplug();
    ASSERT_EQ(rig.camera.StartCapture(), 0);
    ASSERT_TRUE(Await([&] { return rig.camera.WaitForFrame() < 2; }, "the end of the absent unit's run"));
    EXPECT_EQ(rig.camera.WaitForFrame(), 1);
    EXPECT_EQ(rig.camera.StopCapture(), 19);

    CUsb2BareCamera unselected("ZA12");
    ASSERT_EQ(unselected.SetGeometry(64, 0, 64, 16, 0, 16, 2), 0);
    EXPECT_EQ(unselected.StartCapture(), 10);  // its frame size reached no camera
    EXPECT_EQ(unselected.WaitForFrame(), 0);
    EXPECT_EQ(unselected.StopCapture(), 0);
}

// A frame read that ends short in the middle of a frame whose rest follows:
// the frame is counted lost, its rest is read and dropped, and the run goes
// on with whole frames.
TEST(Usb2Capture, AFrameCutShortIsLostAndItsRestNeverShown)
{
    CWatchdog watchdog;
    CCaptureRig rig;
    rig.device->SetFault(2, SIMUSB2_CUT, 1, 1);
    ASSERT_EQ(rig.camera.StartCapture(), 0);
    for (int n = 0; n < 4; ++n) {
        ASSERT_EQ(rig.Wait(), 3) << n;
        ASSERT_EQ(rig.camera.GetFrame(rig.frame.data(), 0, 0, 1), 0);
        EXPECT_TRUE(CSimUsb2Device::IsWholeFrame(rig.frame.data(), rig.frame.size(), kCaptureLine, nullptr)) << n;
    }
    EXPECT_EQ(rig.camera.StopCapture(), 0);
    EXPECT_EQ(rig.camera.GetLostFrameCount(), 1u);
    ASSERT_EQ(rig.camera.StartCapture(), 0);
    EXPECT_EQ(rig.camera.GetLostFrameCount(), 0u);  // counted per run
    EXPECT_EQ(rig.camera.StopCapture(), 0);
}

// A frame size the camera did not take is reported, and sent again before
// the next start or snapshot; a camera it cannot reach then starts nothing.
TEST(Usb2Capture, AFrameSizeThatDidNotReachTheCameraIsSentAgainOrTheStartRefuses)
{
    CWatchdog watchdog;
    CCaptureRig rig;
    rig.device->SetFault(0, SIMUSB2_STALL, 1);
    EXPECT_EQ(rig.camera.WriteFrameSize(), 0);
    EXPECT_EQ(rig.camera.WriteFrameSize(), 1);

    // Half the lines: the new size stalls, the camera keeps the old one.
    constexpr int32_t kHalf = kCaptureLines / 2;
    rig.device->SetFault(0, SIMUSB2_STALL, 1);
    ASSERT_EQ(rig.camera.SetGeometry(int32_t(kCaptureLine), 0, int32_t(kCaptureLine), kHalf, 0, kHalf, 3), 0);
    EXPECT_EQ(rig.device->m_FrameSize, kCaptureLine * kCaptureLines);
    ASSERT_EQ(rig.camera.StartCapture(), 0);
    for (int n = 0; n < 4; ++n) {
        ASSERT_EQ(rig.Wait(), 3) << n;
        ASSERT_EQ(rig.camera.GetFrame(rig.frame.data(), 0, 0, 1), 0);
        EXPECT_TRUE(CSimUsb2Device::IsWholeFrame(rig.frame.data(), kCaptureLine * kHalf, kCaptureLine, nullptr)) << n;
    }
    EXPECT_EQ(rig.camera.StopCapture(), 0);
    EXPECT_EQ(rig.device->m_FrameSize, kCaptureLine * kHalf);

    rig.device->SetFault(0, SIMUSB2_STALL, -1);
    ASSERT_EQ(rig.camera.SetGeometry(int32_t(kCaptureLine), 0, int32_t(kCaptureLine), kCaptureLines, 0, kCaptureLines, 3), 0);
    EXPECT_EQ(rig.camera.StartCapture(), 19);
    EXPECT_EQ(rig.camera.WaitForFrame(), 0);
    EXPECT_EQ(rig.camera.Snapshot(), 19);
    EXPECT_EQ(rig.camera.EndSnapshot(), 19);
    EXPECT_EQ(rig.camera.StopCapture(), 0);
    rig.device->SetFault(0, SIMUSB2_NONE);
    EXPECT_EQ(rig.camera.Snapshot(), 0);
    EXPECT_EQ(rig.device->m_FrameSize, kCaptureLine * kCaptureLines);
}

TEST(Usb2Snapshot, SingleFramesAndTheirStatus)
{
    CWatchdog watchdog;
    CCaptureRig rig;
    EXPECT_EQ(rig.camera.EndSnapshot(), 21);
    ASSERT_EQ(rig.camera.Snapshot(), 0);
    EXPECT_EQ(rig.camera.EndSnapshot(), 0);
    EXPECT_EQ(rig.camera.GetImage(nullptr, 0, 0, 1), 14);
    ASSERT_EQ(rig.camera.GetImage(rig.frame.data(), 0, 0, 1), 0);
    uint32_t first = 0;
    ASSERT_TRUE(CSimUsb2Device::IsWholeFrame(rig.frame.data(), rig.frame.size(), kCaptureLine, &first));
    ASSERT_EQ(rig.camera.Snapshot(), 0);
    ASSERT_EQ(rig.camera.GetImage(rig.frame.data(), 0, 0, 1), 0);
    uint32_t second = 0;
    ASSERT_TRUE(CSimUsb2Device::IsWholeFrame(rig.frame.data(), rig.frame.size(), kCaptureLine, &second));
    EXPECT_GT(second, first);

    rig.device->SetFault(2, SIMUSB2_SHORT, 1);
    EXPECT_EQ(rig.camera.Snapshot(), 19);
    EXPECT_EQ(rig.camera.EndSnapshot(), 19);  // a triggered loop arms again on 19
    EXPECT_EQ(rig.camera.Snapshot(), 0);
    rig.camera.CloseDevice();
    EXPECT_EQ(rig.camera.EndSnapshot(), 21);
    rig.device->Unplug();
    EXPECT_EQ(rig.camera.Snapshot(), 19);
    EXPECT_EQ(rig.camera.EndSnapshot(), 19);

    CUsb2BareCamera unselected("ZA12");
    ASSERT_EQ(unselected.SetGeometry(64, 0, 64, 16, 0, 16, 2), 0);
    EXPECT_EQ(unselected.Snapshot(), 10);
    CUsb2BareCamera noBuffers("ZA12");
    EXPECT_EQ(noBuffers.Snapshot(), 7);
}

TEST(Usb2Snapshot, CloseDeviceCancelsAPendingRead)
{
    CWatchdog watchdog;
    CCaptureRig rig;
    ASSERT_EQ(rig.camera.SetTransferTimeout(60000), 1);
    rig.device->SetFault(2, SIMUSB2_HANG, 1);
    int32_t result = -1;
    std::thread taker([&] { result = rig.camera.Snapshot(); });
    EXPECT_TRUE(Await([&] { return !rig.On(2).empty(); }, "the snapshot's read"));
    EXPECT_TRUE(Await(
        [&] {
            rig.camera.CloseDevice();  // until the read it cancels is pending
            return rig.On(2).back().status >= 0;
        },
        "the cancelled read"));
    taker.join();
    EXPECT_EQ(result, 19);
}

TEST(Usb2Capture, AStopDoesNotWaitOutTheTransferTimeOut)
{
    CWatchdog watchdog;
    CCaptureRig rig;
    ASSERT_EQ(rig.camera.SetTransferTimeout(60000), 1);
    rig.device->SetFault(2, SIMUSB2_HANG);
    const uint32_t start = rig.clock.Now();
    ASSERT_EQ(rig.camera.StartCapture(), 0);
    EXPECT_EQ(rig.camera.WaitForFrame(), 2);
    EXPECT_EQ(rig.camera.StopCapture(), 0);
    EXPECT_LT(rig.clock.Now() - start, 60000u);
}

// A camera whose capture thread cannot be made.
class CNoThreadCamera : public CUsb2BareCamera {
public:
    using CUsb2BareCamera::CUsb2BareCamera;

protected:
    bool LaunchCaptureThread() override { return false; }
};

TEST(Usb2Capture, WithoutBuffersOrThreadNothingStarts)
{
    CUsb2Rig rig;
    CUsb2BareCamera bare("ZA12");
    EXPECT_EQ(bare.StartCapture(), 7);
    CNoThreadCamera camera("ZA12");
    camera.SetDeviceIndex(0);
    ASSERT_EQ(camera.SetGeometry(64, 0, 64, 16, 0, 16, 2), 0);
    EXPECT_EQ(camera.StartCapture(), 7);
    EXPECT_EQ(camera.m_StopFlag.load(), 1);
    EXPECT_EQ(camera.StopCapture(), 0);
}

}  // namespace
}  // namespace zmtest
