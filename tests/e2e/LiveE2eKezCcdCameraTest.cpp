// KEZ-board cameras programmed register by register, from start to unplug:
// an RH24-KEZ found on the bus and picked, opened with its three-table
// programme from its camera data file, and an RH47-KEZ stored as the camera
// to open, its window cut by the FPGA; both stream into the image window
// and end with an unplug.
#include "app/ZurazuzApp.h"
#include "camera/CameraKind.h"
#include "drivers/kez/RadUvaRH24KEZSdk.h"
#include "drivers/usb2/ZCMSdkLib.h"
#include "platform/WideText.h"
#include "shell/MainDlg.h"
#include "tests/drivers/kez/KezCcdTestSupport.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Watchdog.h"
#include "view/ImageDlg.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace zmtest;

namespace {

uint32_t Register(CSimUsb2Device& device, uint32_t reg)
{
    std::lock_guard<std::mutex> guard(device.Lock());
    return device.m_Sensor[reg];
}

uint32_t Fpga(CSimUsb2Device& device, uint32_t reg)
{
    std::lock_guard<std::mutex> guard(device.Lock());
    return device.m_Fpga[reg];
}

// Frames come (their stamps shown when the picture keeps them, else
// counted as they are processed), and stop for good once the camera is
// unplugged.
void StreamsAndEndsOnUnplug(CLiveE2eApp& app, CImageDlg& window, CSimUsb2Device& device, bool stamped)
{
    app.ZoomTo("100%");
    if (stamped) {
        const int64_t first = CLiveE2eApp::WaitForNewerPicture(window, 0);
        ASSERT_GT(first, 0) << "frames sent " << device.FramesSent();
        EXPECT_GT(CLiveE2eApp::WaitForNewerPicture(window, first + 2), first + 2);
    } else {
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return window.m_ProcessedCount.load() >= 1; }))
            << "frames sent " << device.FramesSent();
        const int64_t first = window.m_ProcessedCount.load();
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return window.m_ProcessedCount.load() >= first + 3; }));
    }
    app.Shot("live");
    device.Unplug();
    ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return CLiveE2eApp::ThreadsEnded(window); }));
    const int64_t lost = CLiveE2eApp::ShownSequence(window);
    app.Pump(300);
    EXPECT_EQ(CLiveE2eApp::ShownSequence(window), lost);
}

}  // namespace

TEST(KezCcdLivePathE2e, DiscoveredRH24OpensWithItsProgrammeAndStreams)
{
    CWatchdog watchdog(std::chrono::seconds(120));
    CCameraDataHome data;
    data.Write("RH24-KEZ-programme.txt", KezRhProgrammeText(CRadUvaRH24KEZSdk::ModelRow()));
    CLiveE2eApp app("kezccd-rh24", LiveLanguage::English, {CAMKIND_RH24_KEZ, 1, 1292, 1040, 10});
    const std::shared_ptr<CSimUsb2Device> device = app.Devices().Usb2Device(0);
    ASSERT_NE(device, nullptr);
    // The camera's defect list (a config file the kind asks for): empty.
    CTempFolder folder;
    const std::string defects = folder.Path() + "/Config.dat";
    std::ofstream(defects, std::ios::binary).flush();
    theApp.SetConfigFileChooser([&](const std::u16string&, const std::u16string&, std::u16string& chosen) {
        chosen = FromUtf8(defects);
        return true;
    });
    app.Run([&](CMainDlg& main) {
        ASSERT_EQ(app.PickerLines().size(), 1);
        EXPECT_EQ(theApp.m_Camera[0].m_Kind, CAMKIND_RH24_KEZ);
        const auto* camera = dynamic_cast<const CRadUvaRH24KEZSdk*>(CLiveE2eApp::Usb2Of(0));
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->ProgrammeFlag(), 1);
        EXPECT_EQ(Register(*device, 0x8000), 9u);
        EXPECT_EQ(Register(*device, 46), 2512u);
        EXPECT_EQ(Register(*device, 62), 1u);
        EXPECT_EQ(Register(*device, 255), 1u);
        EXPECT_EQ(Fpga(*device, 13), 137u);
        // The kind's dot filter works on the picture, stamps included.
        StreamsAndEndsOnUnplug(app, main.m_ImageDlg[0], *device, false);
    });
    theApp.SetConfigFileChooser(nullptr);
    EXPECT_EQ(device->LiveHandles(), 0);
}

TEST(KezCcdLivePathE2e, StoredRH47StreamsTheWindowTheFpgaCuts)
{
    constexpr int32_t kLiveE2eKezCcdCameraWidth = 640, kHeight = 480;
    CWatchdog watchdog(std::chrono::seconds(120));
    CLiveE2eApp app("kezccd-rh47", LiveLanguage::English, {CAMKIND_RH47_KEZ, 1, kLiveE2eKezCcdCameraWidth, kHeight, 20});
    app.StoreCameraWindow(CAMKIND_RH47_KEZ, kLiveE2eKezCcdCameraWidth, kHeight);
    const std::shared_ptr<CSimUsb2Device> device = app.Devices().Usb2Device(0);
    ASSERT_NE(device, nullptr);
    app.Run([&](CMainDlg& main) {
        EXPECT_TRUE(app.PickerLines().isEmpty());  // opened without the picker
        EXPECT_EQ(theApp.m_Camera[0].m_Kind, CAMKIND_RH47_KEZ);
        const CZCMSdkLib* camera = CLiveE2eApp::Usb2Of(0);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->m_ActiveWidth, kLiveE2eKezCcdCameraWidth);
        EXPECT_EQ(camera->m_ActiveLines, kHeight);
        EXPECT_EQ(Fpga(*device, 37) | Fpga(*device, 38) << 8, uint32_t(kLiveE2eKezCcdCameraWidth));
        EXPECT_EQ(Fpga(*device, 39) | Fpga(*device, 40) << 8, uint32_t(kHeight));
        EXPECT_EQ(Register(*device, 25), uint32_t(kLiveE2eKezCcdCameraWidth & 0xFF));
        StreamsAndEndsOnUnplug(app, main.m_ImageDlg[0], *device, true);
    });
    EXPECT_EQ(device->LiveHandles(), 0);
}
