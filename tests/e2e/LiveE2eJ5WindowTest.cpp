// The capture window and the bit depth of the settings in force on a
// USB3-J5 head, opened by the program's own driver: the sensor and the FPGA
// take the window when the image window starts capture, and the picture has
// the window's size and depth.
#include "camera/CameraKind.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "shell/MainDlg.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/Watchdog.h"
#include "view/ImageDlg.h"

#include <gtest/gtest.h>


using namespace zmtest;

namespace {

int32_t Word(const uint8_t* registers, int32_t low) { return registers[low] | registers[low + 1] << 8; }

// A 16-bit value over two 8-bit sensor registers, low byte first.
uint32_t SensorWord(const CSimSensorChip& chip, uint32_t low)
{
    const auto value = [&](uint32_t reg) {
        const auto found = chip.m_Registers.find(reg);
        return found == chip.m_Registers.end() ? 0u : found->second;
    };
    return value(low) | value(low + 1) << 8;
}

// The driver object of camera record 0 when the program opened a head of
// `kind` with its own driver (not a simulated camera object); else null.
CRadUvaU3J5Base* OwnDriverOf(int32_t kind)
{
    CCameraContext& context = theApp.m_Camera[0];
    if (context.m_Kind != kind || CLiveE2eApp::J5Of(0))
        return nullptr;
    return context.m_pJ5.get();
}

}  // namespace

TEST(LiveJ5WindowE2e, AnImx250HeadStreamsTheWindowOfItsSettings)
{
    CWatchdog watchdog(std::chrono::seconds(120));
    LIVECAMERAS cameras{CAMKIND_IMX250_J5, 1, 640, 480, 10};
    cameras.OwnJ5Driver = true;
    CLiveE2eApp app("j5window", LiveLanguage::English, cameras);
    app.StoreCameraWindow(CAMKIND_IMX250_J5, 640, 480, 64, 32);
    auto chip = std::make_shared<CSimSensorChip>(2, 1);
    const std::shared_ptr<CSimFx3Device> head = app.Devices().Fx3Device(0);
    head->AddI2cDevice(0x48, chip);
    app.Run([&](CMainDlg& main) {
        CRadUvaU3J5Base* camera = OwnDriverOf(CAMKIND_IMX250_J5);
        ASSERT_NE(camera, nullptr);
        CImageDlg& window = main.m_ImageDlg[0];
        app.ZoomTo("100%");
        const int64_t first = CLiveE2eApp::WaitForNewerPicture(window, 0);
        ASSERT_GT(first, 0);
        EXPECT_GT(CLiveE2eApp::WaitForNewerPicture(window, first + 2), first + 2);
        app.Shot("window");

        EXPECT_EQ(SensorWord(*chip, 0x514), 640u);
        EXPECT_EQ(SensorWord(*chip, 0x516), 480u);
        const uint8_t* fpga = head->Fpga().m_Registers;
        EXPECT_EQ(Word(fpga, 68), 640);
        EXPECT_EQ(Word(fpga, 64), 480);
        EXPECT_EQ(camera->GetFrameBytes(), 640u * 480u);

        const RECT picture = window.GetPictureRect();
        EXPECT_EQ(picture.right - picture.left, 640);
        EXPECT_EQ(picture.bottom - picture.top, 480);
        EXPECT_EQ(window.m_DisplayImage[0].m_Width, 640);
        EXPECT_EQ(window.m_DisplayImage[0].m_Height, 480);
    });
}

TEST(LiveJ5WindowE2e, AnImx174HeadInSixteenBitModeStreamsSixteenBitFramesOfTheWindow)
{
    CWatchdog watchdog(std::chrono::seconds(120));
    LIVECAMERAS cameras{CAMKIND_QK86_J5, 1, 640, 480, 10};
    cameras.OwnJ5Driver = true;
    CLiveE2eApp app("j5sixteen", LiveLanguage::English, cameras);
    app.StoreCameraWindow(CAMKIND_QK86_J5, 640, 480);
    app.WriteSetting(u"Camera1", u"Color", "1");
    auto chip = std::make_shared<CSimSensorChip>(2, 1);
    const std::shared_ptr<CSimFx3Device> head = app.Devices().Fx3Device(0);
    head->AddI2cDevice(0x48, chip);
    app.Run([&](CMainDlg& main) {
        CRadUvaU3J5Base* camera = OwnDriverOf(CAMKIND_QK86_J5);
        ASSERT_NE(camera, nullptr);
        CImageDlg& window = main.m_ImageDlg[0];
        app.ZoomTo("100%");
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return camera->GetFrameBytes() == 640u * 480u * 2u; }))
            << camera->GetFrameBytes();
        // The frames go through the window's pipeline.
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return window.m_ProcessedCount.load() > 0; }));
        const int64_t processed = window.m_ProcessedCount.load();
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return window.m_ProcessedCount.load() > processed + 2; }));
        app.Shot("sixteen");
        const uint8_t* fpga = head->Fpga().m_Registers;
        EXPECT_EQ(Word(fpga, 68), 640);
        EXPECT_EQ(Word(fpga, 64), 480);
        EXPECT_EQ(window.m_DataImage[0].m_Width, 640);
        EXPECT_EQ(window.m_DataImage[0].m_Height, 480);
        EXPECT_EQ(window.m_DataImage[0].m_BitCount, 16);
    });
}
