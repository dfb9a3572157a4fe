// The capture thread of the USB2 camera base beside a reader that converts
// every frame it is handed: no frame mixes two frame numbers, start and stop
// cycles end cleanly, two cameras run apart.
#include "tests/drivers/usb2/Usb2TestSupport.h"
#include "tests/support/Await.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <thread>

namespace zmtest {
namespace {

constexpr uint32_t kLine = 64;
constexpr int32_t kLines = 16;  // 1024 bytes: one transfer block

// Reads `frames` frames through the hand-off; false at the first one that is
// not one whole frame of the pattern.
bool ReadWholeFrames(CUsb2BareCamera& camera, int frames)
{
    std::vector<uint8_t> frame(kLine * kLines);
    std::vector<uint8_t> rgb(kLine * kLines * 3);
    for (int n = 0; n < frames;) {
        const int32_t answer = camera.WaitForFrame();
        if (answer < 2)
            return false;
        if (answer == 2) {
            std::this_thread::yield();
            continue;
        }
        // Every other frame is converted to colour, the others checked whole.
        if (n % 2) {
            if (camera.GetFrame(rgb.data(), 1, 1, 0) != 0)
                return false;
        } else if (camera.GetFrame(frame.data(), 0, 0, 1) != 0 ||
                   !CSimUsb2Device::IsWholeFrame(frame.data(), frame.size(), kLine, nullptr)) {
            return false;
        }
        ++n;
    }
    return true;
}

void SetUpSmallFrames(CUsb2Rig& rig, int32_t ringSlots)
{
    rig.device->SetLineBytes(kLine);
    ASSERT_EQ(rig.camera.SetGeometry(int32_t(kLine), 0, int32_t(kLine), kLines, 0, kLines, ringSlots), 0);
}

TEST(Usb2CaptureConcurrency, ManySmallFramesUnderAConvertingReaderStayWhole)
{
    CWatchdog watchdog;
    for (int32_t ringSlots : {2, 3, 5}) {
        CUsb2Rig rig;
        SetUpSmallFrames(rig, ringSlots);
        ASSERT_EQ(rig.camera.StartCapture(), 0);
        EXPECT_TRUE(ReadWholeFrames(rig.camera, 300)) << ringSlots << " ringSlots";
        EXPECT_EQ(rig.camera.StopCapture(), 0);
    }
}

TEST(Usb2CaptureConcurrency, StartAndStopCyclesEndCleanly)
{
    CWatchdog watchdog;
    CUsb2Rig rig;
    SetUpSmallFrames(rig, 3);
    for (int cycle = 0; cycle < 30; ++cycle) {
        ASSERT_EQ(rig.camera.StartCapture(), 0);
        if (cycle % 2) {
            EXPECT_TRUE(ReadWholeFrames(rig.camera, 2));
        }
        ASSERT_EQ(rig.camera.StopCapture(), 0);
    }
}

TEST(Usb2CaptureConcurrency, StoppingOneCameraLeavesTheOtherRunning)
{
    CWatchdog watchdog;
    CUsb2Rig first({"ZA12"}, 0);
    auto second = first.usb.AddPeripheral(std::make_shared<CSimUsb2Device>(SIMUSB2MODEL{"ZA12"}, 1));
    second->SetLineBytes(kLine);
    CUsb2BareCamera other("ZA12");
    other.SetDeviceIndex(1);
    SetUpSmallFrames(first, 3);
    ASSERT_EQ(other.SetGeometry(int32_t(kLine), 0, int32_t(kLine), kLines, 0, kLines, 3), 0);
    ASSERT_EQ(first.camera.StartCapture(), 0);
    ASSERT_EQ(other.StartCapture(), 0);
    EXPECT_TRUE(ReadWholeFrames(first.camera, 5));
    EXPECT_EQ(first.camera.StopCapture(), 0);
    EXPECT_TRUE(ReadWholeFrames(other, 20));
    EXPECT_EQ(other.StopCapture(), 0);
}

// The capture thread ends a failed run by raising the error flag, then the
// stop flag: a reader polling meanwhile must see the failure, never a run
// that was stopped. Many runs, for the rare interleaving: the watchdog is
// told of each.
TEST(Usb2CaptureConcurrency, AFailedRunNeverAnswersAsStopped)
{
    CWatchdog watchdog;
    CUsb2Rig rig;
    SetUpSmallFrames(rig, 3);
    int32_t stoppedAnswers = 0;
    for (int run = 0; run < 2000; ++run) {
        rig.device->SetFault(2, SIMUSB2_STALL, 1, 0);
        ASSERT_EQ(rig.camera.StartCapture(), 0);
        int32_t answer = 2;
        ASSERT_TRUE(Await([&] { return (answer = rig.camera.WaitForFrame()) < 2; }, "the end of the failed run"));
        stoppedAnswers += answer == 0;
        EXPECT_EQ(rig.camera.StopCapture(), USB2_ERR_FRAME);
        watchdog.Progress();
    }
    EXPECT_EQ(stoppedAnswers, 0);
}

}  // namespace
}  // namespace zmtest
