// The camera-level features of USB3-J5 heads in the running program, each
// head opened by the program's own driver: a cooled head switches its cooler
// on when its window opens and shows its temperature in the status bar, and
// its correction and threshold reach its registers through the camera the
// program opened; a line head, opened as the stored camera, reports its FPGA
// temperature and takes its correction; a Sony head runs its test pattern.
#include "camera/CameraKind.h"
#include "drivers/j5/RadUvaU3J5Base.h"
#include "shell/MainDlg.h"
#include "shell/MainStatusBar.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/Watchdog.h"
#include "view/ImageDlg.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zmtest;

namespace {

using WRITES = std::vector<std::pair<uint8_t, uint8_t>>;

// The writes of the registers in `regs`, in the order the head took them.
WRITES WritesOf(const CSimFpga& fpga, std::initializer_list<uint8_t> regs)
{
    WRITES writes;
    std::copy_if(fpga.m_Writes.begin(), fpga.m_Writes.end(), std::back_inserter(writes), [&](const auto& write) {
        return std::find(regs.begin(), regs.end(), write.first) != regs.end();
    });
    return writes;
}

}  // namespace

TEST(LiveJ5CameraE2e, ACooledImx990HeadCoolsShowsItsTemperatureAndTakesItsCorrection)
{
    CWatchdog watchdog(std::chrono::seconds(90));
    LIVECAMERAS cameras{CAMKIND_Q26REDE_TEC_J5, 1, 1280, 1024, 10};
    cameras.OwnJ5Driver = true;
    CLiveE2eApp app("j5cooled", LiveLanguage::English, cameras);
    const std::shared_ptr<CSimFx3Device> head = app.Devices().Fx3Device(0);
    head->AddI2cDevice(0x48, std::make_shared<CSimSensorChip>(2, 1));  // takes the window's checked writes
    CSimFpga& fpga = head->Fpga();
    fpga.m_Registers[0x10] = 0x24;
    fpga.m_Registers[0x11] = 0x80;  // board 0x8024: corrects defects, its temperature code in FPGA 229/230
    fpga.m_Registers[229] = 0x90;
    fpga.m_Registers[230] = 0x01;  // code 0x190
    fpga.m_Registers[209] = 0x06;  // correction off, the other bits kept
    app.Run([&](CMainDlg& main) {
        ASSERT_EQ(app.PickerLines().size(), 1);
        CCameraContext& context = theApp.m_Camera[0];
        ASSERT_NE(CLiveE2eApp::OwnJ5DriverOf(CAMKIND_Q26REDE_TEC_J5), nullptr);
        CRadUvaU3J5Base& camera = *context.m_pJ5;

        EXPECT_TRUE(CLiveE2eApp::WaitFor(
            [&] { return main.m_StatusBar->PaneText(PANE_TEMPERATURE) == QString::fromUtf8("50.0 \u00B0C"); }))
            << main.m_StatusBar->PaneText(PANE_TEMPERATURE).toStdString();
        EXPECT_EQ(fpga.m_Registers[151] & 0x01, 0x01);  // the cooler, switched on as the window opened
        EXPECT_EQ(camera.GetPeltier(), 1);
        EXPECT_TRUE(main.windowTitle().endsWith(QStringLiteral("[Peltier]ON"))) << main.windowTitle().toStdString();
        EXPECT_TRUE(CLiveE2eApp::FramesGoThrough(main.m_ImageDlg[0]));
        app.Shot("cooled");

        EXPECT_EQ(camera.IsDefectPixelCorrectionAvailable(), 1);
        EXPECT_EQ(camera.SetDefectPixelCorrection(1), 1);
        EXPECT_EQ(fpga.m_Registers[209], 0x07);
        EXPECT_EQ(camera.GetDefectPixelCorrection(), 1);
        fpga.m_Writes.clear();
        EXPECT_EQ(context.SetDefectPixelThreshold(0x1234), 1);
        EXPECT_EQ(WritesOf(fpga, {208, 209, 210}), (WRITES{{208, 0x34}, {210, 0x12}}));
        int32_t threshold = 0;
        EXPECT_EQ(camera.GetDefectPixelThreshold(&threshold), 1);
        EXPECT_EQ(threshold, 0x1234);
        EXPECT_EQ(camera.EnablePatternGenerator(1), 0);  // no test pattern on this head

        // A new code shows at the next readings.
        fpga.m_Registers[229] = 0x98;  // 0x198: 51.0
        EXPECT_TRUE(CLiveE2eApp::WaitFor(
            [&] { return main.m_StatusBar->PaneText(PANE_TEMPERATURE) == QString::fromUtf8("51.0 \u00B0C"); }))
            << main.m_StatusBar->PaneText(PANE_TEMPERATURE).toStdString();
    });
}

// The line heads' own window: the KP76 (its pixel array small enough for
// the window's rings; the RK94's 19568 x 12588 array is not).
TEST(LiveJ5CameraE2e, AStoredLineHeadShowsItsFpgaTemperatureAndTakesItsCorrection)
{
    CWatchdog watchdog(std::chrono::seconds(90));
    LIVECAMERAS cameras{CAMKIND_KP76_J5, 1, 2160, 1280, 10};
    cameras.OwnJ5Driver = true;
    CLiveE2eApp app("j5line", LiveLanguage::English, cameras);
    app.StoreCameraWindow(CAMKIND_KP76_J5, 2160, 480);  // a model the picker does not list
    CSimFpga& fpga = app.Devices().Fx3Device(0)->Fpga();
    fpga.m_Registers[142] = 0x00;
    fpga.m_Registers[143] = 0xB0;  // FPGA die code 0xB000
    fpga.m_Registers[98] = 0x10;   // correction off, the other bits kept
    app.Run([&](CMainDlg& main) {
        CCameraContext& context = theApp.m_Camera[0];
        ASSERT_NE(CLiveE2eApp::OwnJ5DriverOf(CAMKIND_KP76_J5), nullptr);
        CRadUvaU3J5Base& camera = *context.m_pJ5;
        EXPECT_TRUE(CLiveE2eApp::FramesGoThrough(main.m_ImageDlg[0]));
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return context.m_FpgaTempText == u"73.333 \u00B0C"; }));
        app.Shot("live");
        fpga.m_Registers[143] = 0xC0;  // 0xC000
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return context.m_FpgaTempText != u"73.333 \u00B0C"; }));

        EXPECT_EQ(camera.IsDefectPixelCorrectionAvailable(), 1);
        EXPECT_EQ(camera.SetDefectPixelCorrection(1), 1);
        EXPECT_EQ(fpga.m_Registers[98], 0x11);
        EXPECT_EQ(camera.GetDefectPixelCorrection(), 1);
        EXPECT_EQ(context.SetDefectPixelThreshold(0x1234), 0);  // no threshold on this head
        EXPECT_EQ(camera.EnablePatternGenerator(1), 0);
    });
}

// The test pattern of a Sony head through the camera the program opened:
// the pattern id reaches the sensor's generator register.
TEST(LiveJ5CameraE2e, AStoredImx536HeadRunsItsTestPattern)
{
    // Its rings are made for the sensor's whole 2848 x 2848 array: slow to clear
    // on a loaded machine.
    CWatchdog watchdog(std::chrono::seconds(240));
    LIVECAMERAS cameras{CAMKIND_IMX536_J5, 1, 2848, 2848, 10};
    cameras.OwnJ5Driver = true;
    CLiveE2eApp app("j5pattern", LiveLanguage::English, cameras);
    app.StoreCameraWindow(CAMKIND_IMX536_J5, 640, 480);
    auto chip = std::make_shared<CSimSensorChip>(2, 1);
    app.Devices().Fx3Device(0)->AddI2cDevice(0x48, chip);
    app.Run([&](CMainDlg& main) {
        CCameraContext& context = theApp.m_Camera[0];
        ASSERT_NE(CLiveE2eApp::OwnJ5DriverOf(CAMKIND_IMX536_J5), nullptr);
        CRadUvaU3J5Base& camera = *context.m_pJ5;
        EXPECT_TRUE(CLiveE2eApp::FramesGoThrough(main.m_ImageDlg[0]));
        ASSERT_EQ(camera.IsPatternGeneratorAvailable(), 1);
        EXPECT_EQ(camera.SetPatternId(9), 1);
        chip->m_Writes.clear();
        EXPECT_EQ(camera.EnablePatternGenerator(1), 1);
        const std::vector<std::pair<uint32_t, uint32_t>> on = {{512, 1}, {1824, 31}, {1856, 0}, {1873, 8}, {1872, 5}, {512, 0}};
        std::vector<std::pair<uint32_t, uint32_t>> generator;
        std::copy_if(chip->m_Writes.begin(), chip->m_Writes.end(), std::back_inserter(generator),
                     [](const auto& write) { return write.first >= 512; });
        EXPECT_EQ(generator, on);
        int32_t state = 0;
        EXPECT_EQ(camera.GetPatternGenerator(&state), 1);
        EXPECT_EQ(state, 1);
        app.Shot("live");
        EXPECT_EQ(camera.EnablePatternGenerator(0), 1);
        EXPECT_EQ(camera.GetPatternGenerator(&state), 1);
        EXPECT_EQ(state, 0);
    });
}
