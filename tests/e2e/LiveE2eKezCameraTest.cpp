// KEZ-board cameras in the live program. The QK24-KEZ from start to unplug:
// stored as the camera to open, found on the bus, opened by the program's own class (its
// window, exposure and blanking in the FPGA, one line more per frame that
// the extraction drops), streaming into the image window, and ended by an
// unplug.
#include "camera/CameraKind.h"
#include "drivers/kez/RadUvaQN93KEZSdk.h"
#include "drivers/usb2/ZCMSdkLib.h"
#include "shell/MainDlg.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/SimQN93Board.h"
#include "tests/support/Watchdog.h"
#include "view/ImageDlg.h"

#include <gtest/gtest.h>

using namespace zmtest;

namespace {

// A window of the sensor (the camera's geometry follows the stored size).
constexpr int32_t kLiveE2eKezCameraWidth = 640;
constexpr int32_t kLiveE2eKezCameraHeight = 480;
// The waits of the kind-83 camera, whose full-sensor frames pass slowly
// under ThreadSanitizer on two loaded cores.
constexpr int kLiveE2eKezFaultWaitMs = 60000;

}  // namespace

TEST(KezLivePathE2e, StoredQK24StreamsIntoTheWindowAndEndsOnUnplug)
{
    CWatchdog watchdog(std::chrono::seconds(120));
    CLiveE2eApp app("kez", LiveLanguage::English, {CAMKIND_QK24_KEZ, 1, kLiveE2eKezCameraWidth, kLiveE2eKezCameraHeight, 20});
    app.StoreCameraWindow(CAMKIND_QK24_KEZ, kLiveE2eKezCameraWidth, kLiveE2eKezCameraHeight);
    const std::shared_ptr<CSimUsb2Device> device = app.Devices().Usb2Device(0);
    ASSERT_NE(device, nullptr);
    app.Run([&](CMainDlg& main) {
        EXPECT_TRUE(app.PickerLines().isEmpty());  // opened without the picker
        EXPECT_EQ(theApp.m_Camera[0].m_Kind, CAMKIND_QK24_KEZ);
        const CZCMSdkLib* camera = CLiveE2eApp::Usb2Of(0);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->m_ActiveWidth, kLiveE2eKezCameraWidth);
        EXPECT_EQ(camera->m_ActiveLines, kLiveE2eKezCameraHeight + 1);  // the line the extraction drops
        {
            std::lock_guard<std::mutex> guard(device->Lock());
            EXPECT_EQ(device->m_Fpga[141] | device->m_Fpga[142] << 8, uint32_t(kLiveE2eKezCameraWidth));
            EXPECT_EQ(device->m_Fpga[137] | device->m_Fpga[138] << 8, uint32_t(kLiveE2eKezCameraHeight));
        }
        CImageDlg& window = main.m_ImageDlg[0];
        app.ZoomTo("100%");
        const int64_t first = CLiveE2eApp::WaitForNewerPicture(window, 0);
        ASSERT_GT(first, 0) << "frames sent " << device->FramesSent();
        EXPECT_GT(CLiveE2eApp::WaitForNewerPicture(window, first + 2), first + 2);
        app.Shot("live");

        device->Unplug();
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return CLiveE2eApp::ThreadsEnded(window); }));
        const int64_t lost = CLiveE2eApp::ShownSequence(window);
        app.Pump(300);
        EXPECT_EQ(CLiveE2eApp::ShownSequence(window), lost);
    });
    EXPECT_EQ(device->LiveHandles(), 0);
}

// The kind-83 camera of the newer revision, stored as the camera to open:
// its capture thread supervises the auxiliary device, and a fault the
// device reports costs one frame, not the stream.
TEST(KezLivePathE2e, StoredKind83KeepsStreamingThroughAnAuxiliaryFault)
{
    // Opening clears the full sensor's buffers twice (about 400 MB), which
    // takes most of a minute under ThreadSanitizer on two loaded cores.
    CWatchdog watchdog(std::chrono::seconds(240));
    CLiveE2eApp app("kez83", LiveLanguage::English, {CAMKIND_QH28_KEZ, 1, kLiveE2eKezCameraWidth * 2, kLiveE2eKezCameraHeight, 20});
    app.StoreCameraWindow(CAMKIND_QH28_KEZ, kLiveE2eKezCameraWidth * 2, kLiveE2eKezCameraHeight);
    const std::shared_ptr<CSimUsb2Device> device = app.Devices().Usb2Device(0);
    ASSERT_NE(device, nullptr);
    const auto board = std::dynamic_pointer_cast<CSimQN93Behaviour>(device->Behaviour());
    ASSERT_NE(board, nullptr);
    app.Run([&](CMainDlg& main) {
        EXPECT_TRUE(app.PickerLines().isEmpty());
        const auto* camera = dynamic_cast<const CRadUvaQN93KEZSdk*>(CLiveE2eApp::Usb2Of(0));
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->SensorRevision(), CRadUvaQN93KEZSdk::kRevisionNewer);
        EXPECT_EQ(camera->m_ActiveWidth, kLiveE2eKezCameraWidth * 2);
        CImageDlg& window = main.m_ImageDlg[0];
        const int64_t first = CLiveE2eApp::WaitForNewerPicture(window, 0);
        ASSERT_GT(first, 0) << "frames sent " << device->FramesSent();
        uint32_t faulty = 0;
        {
            std::lock_guard<std::mutex> guard(device->Lock());
            faulty = board->m_Requests + 2;
            board->m_FaultRequests = {faulty};
        }
        // The fault is seen and handled (the frame logic reset) whenever
        // the capture thread reaches that frame, however slowly it runs.
        const auto resets = [&] {
            std::lock_guard<std::mutex> guard(device->Lock());
            return board->m_FrameLogicResets;
        };
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return resets() > 0; }, kLiveE2eKezFaultWaitMs))
            << "the fault reported for frame request " << faulty << " was not handled";
        // Then the stream goes on.
        const int64_t processed = window.m_ProcessedCount.load();
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return window.m_ProcessedCount.load() > processed + 1; },
                                         kLiveE2eKezFaultWaitMs))
            << "no frame went through after the fault was handled";
        app.Shot("live");
        EXPECT_EQ(resets(), 1);  // handled once
    });
}
