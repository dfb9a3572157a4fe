// The short-wave-infrared KEZ camera (kind 22) in the live program: found on
// the bus, taken in the picker, opened by the program's own class, streaming
// every line reversed left to right, and its sensor temperature read by the
// image window's timer.
#include "app/ZurazuzApp.h"
#include "camera/CameraKind.h"
#include "drivers/kez/RadUvaQ75SWIRKEZSdk.h"
#include "platform/WideText.h"
#include "shell/MainDlg.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Watchdog.h"
#include "view/ImageDlg.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace zmtest;

namespace {

constexpr int32_t kLiveE2eKezInfraredCameraWidth = 640;
constexpr int32_t kLiveE2eKezInfraredCameraHeight = 512;

// Each raw line as the sensor reads it: column c at level c & 0xFF, so the
// levels rise from left to right within each 256 columns.
void PaintColumns(uint32_t, std::vector<uint8_t>& frame, bool)
{
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = uint8_t(i % kLiveE2eKezInfraredCameraWidth);
}

}  // namespace

TEST(KezInfraredLivePathE2e, DiscoveredQ75StreamsReversedLinesAndItsTemperature)
{
    CWatchdog watchdog(std::chrono::seconds(120));
    CLiveE2eApp app("kezq75", LiveLanguage::English, {CAMKIND_Q75REDE_KEZ, 1, kLiveE2eKezInfraredCameraWidth, kLiveE2eKezInfraredCameraHeight, 20});
    const std::shared_ptr<CSimUsb2Device> device = app.Devices().Usb2Device(0);
    ASSERT_NE(device, nullptr);
    device->SetFramePainter(&PaintColumns);
    const auto sensor = std::dynamic_pointer_cast<CSimKezBehaviour>(device->Behaviour());
    ASSERT_NE(sensor, nullptr);
    sensor->SetTemperatureWord(0x00C8);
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
        EXPECT_EQ(theApp.m_Camera[0].m_Kind, CAMKIND_Q75REDE_KEZ);
        const auto* camera = dynamic_cast<const CRadUvaQ75SWIRKEZSdk*>(CLiveE2eApp::Usb2Of(0));
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->m_ActiveWidth, kLiveE2eKezInfraredCameraWidth);
        CImageDlg& window = main.m_ImageDlg[0];
        app.ZoomTo("100%");
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return CLiveE2eApp::ShownSequence(window) > 0; }))
            << "frames sent " << device->FramesSent();
        const uint32_t sent = device->FramesSent();
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return device->FramesSent() > sent + 2; }));
        // Reversed, image columns 10 and 100 show raw columns 629 and 539:
        // the level falls from left to right (the display maps levels, in order).
        const int left = qGray(CLiveE2eApp::ShownColor(window, 10, 5));
        const int right = qGray(CLiveE2eApp::ShownColor(window, 100, 5));
        EXPECT_GT(left, right);
        EXPECT_TRUE(CLiveE2eApp::WaitFor([] { return theApp.m_Camera[0].m_SensorTemp == 25.0; }));
        app.Shot("live");
    });
    theApp.SetConfigFileChooser(nullptr);
    EXPECT_EQ(device->LiveHandles(), 0);
}
