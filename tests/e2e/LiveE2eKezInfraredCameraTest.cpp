// The short-wave-infrared KEZ camera (kind 22) in the live program: found on
// the bus, taken in the picker, opened by the program's own class, streaming
// every line reversed left to right, and its sensor temperature read by the
// image window's timer.
#include "camera/CameraKind.h"
#include "drivers/direct/RadUvaQ75SWIRKEZSdk.h"
#include "shell/MainDlg.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/Watchdog.h"
#include "view/ImageDlg.h"

#include <gtest/gtest.h>

using namespace zmtest;

namespace {

constexpr int32_t kWidth = 640;
constexpr int32_t kHeight = 512;

// Each raw line as the sensor reads it: the frame number's bytes from the
// line's right end inwards, and column c's level c & 0xFF; reversed, the
// number starts the line as the harness reads it.
void PaintMirrored(uint32_t number, std::vector<uint8_t>& frame, bool)
{
    for (size_t i = 0; i < frame.size(); ++i) {
        const size_t column = i % kWidth;
        const size_t fromRight = kWidth - 1 - column;
        frame[i] = fromRight < 4 ? uint8_t(number >> (8 * fromRight)) : uint8_t(column);
    }
}

}  // namespace

TEST(KezInfraredLivePathE2e, DiscoveredQ75StreamsReversedLinesAndItsTemperature)
{
    CWatchdog watchdog(std::chrono::seconds(120));
    CLiveE2eApp app("kezq75", LiveLanguage::English, {CAMKIND_Q75REDE_KEZ, 1, kWidth, kHeight, 20});
    const std::shared_ptr<CSimUsb2Device> device = app.Devices().Usb2Device(0);
    ASSERT_NE(device, nullptr);
    device->SetFramePainter(&PaintMirrored);
    const auto sensor = std::dynamic_pointer_cast<CSimKezBehaviour>(device->Behaviour());
    ASSERT_NE(sensor, nullptr);
    sensor->SetTemperatureWord(0x00C8);
    app.Run([&](CMainDlg& main) {
        ASSERT_EQ(app.PickerLines().size(), 1);
        EXPECT_EQ(theApp.m_Camera[0].m_Kind, CAMKIND_Q75REDE_KEZ);
        const auto* camera = dynamic_cast<const CRadUvaQ75SWIRKEZSdk*>(CLiveE2eApp::Usb2Of(0));
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->m_ActiveWidth, kWidth);
        CImageDlg& window = main.m_ImageDlg[0];
        app.ZoomTo("100%");
        const int64_t first = CLiveE2eApp::WaitForNewerPicture(window, 0);
        ASSERT_GT(first, 0) << "frames sent " << device->FramesSent();
        EXPECT_GT(CLiveE2eApp::WaitForNewerPicture(window, first + 2), first + 2);
        EXPECT_EQ(CLiveE2eApp::ShownLevel(window), (kWidth - 1 - 6) & 0xFF);
        EXPECT_TRUE(CLiveE2eApp::WaitFor([] { return theApp.m_Camera[0].m_SensorTemp == 25.0; }));
        app.Shot("live");
    });
    EXPECT_EQ(device->LiveHandles(), 0);
}
