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

// Camera 1 stored as a head of `kind` that the program opens with its own
// driver, a 640 x 480 window at (x, y), a sensor chip on the head's bus.
std::shared_ptr<CSimSensorChip> StoreHead(CLiveE2eApp& app, int32_t kind, int32_t x = 0, int32_t y = 0)
{
    app.StoreCameraWindow(kind, 640, 480, x, y);
    auto chip = std::make_shared<CSimSensorChip>(2, 1);
    app.Devices().Fx3Device(0)->AddI2cDevice(0x48, chip);
    return chip;
}

LIVECAMERAS OwnHeads(int32_t kind)
{
    LIVECAMERAS cameras{kind, 1, 640, 480, 10};
    cameras.OwnJ5Driver = true;
    return cameras;
}

}  // namespace

TEST(LiveJ5WindowE2e, AnImx250HeadStreamsTheWindowOfItsSettings)
{
    CWatchdog watchdog(std::chrono::seconds(120));
    CLiveE2eApp app("j5window", LiveLanguage::English, OwnHeads(CAMKIND_IMX250_J5));
    const std::shared_ptr<CSimSensorChip> chip = StoreHead(app, CAMKIND_IMX250_J5);
    app.StoreCameraWindow(CAMKIND_IMX250_J5, 640, 480, 64, 32);
    const std::shared_ptr<CSimFx3Device> head = app.Devices().Fx3Device(0);
    app.Run([&](CMainDlg& main) {
        CRadUvaU3J5Base* camera = CLiveE2eApp::OwnJ5DriverOf(CAMKIND_IMX250_J5);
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
    CLiveE2eApp app("j5sixteen", LiveLanguage::English, OwnHeads(CAMKIND_QK86_J5));
    StoreHead(app, CAMKIND_QK86_J5);
    app.WriteSetting(u"Camera1", u"Color", "1");
    const std::shared_ptr<CSimFx3Device> head = app.Devices().Fx3Device(0);
    app.Run([&](CMainDlg& main) {
        CRadUvaU3J5Base* camera = CLiveE2eApp::OwnJ5DriverOf(CAMKIND_QK86_J5);
        ASSERT_NE(camera, nullptr);
        CImageDlg& window = main.m_ImageDlg[0];
        app.ZoomTo("100%");
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return camera->GetFrameBytes() == 640u * 480u * 2u; }))
            << camera->GetFrameBytes();
        EXPECT_TRUE(CLiveE2eApp::FramesGoThrough(window));
        app.Shot("sixteen");
        const uint8_t* fpga = head->Fpga().m_Registers;
        EXPECT_EQ(Word(fpga, 68), 640);
        EXPECT_EQ(Word(fpga, 64), 480);
        EXPECT_EQ(window.m_DataImage[0].m_Width, 640);
        EXPECT_EQ(window.m_DataImage[0].m_Height, 480);
        EXPECT_EQ(window.m_DataImage[0].m_BitCount, 16);
    });
}
