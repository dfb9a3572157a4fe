// A settings-export file imported while a simulated camera runs live: the
// capture thread's automatic iris reads its mode, area and level and sets
// the exposure, the workers process frames, the overlay painter reads the
// binarisation settings, and the user-interface thread imports two files in
// turn. Every value changes as one whole and the camera keeps within its
// ranges. Run under ThreadSanitizer by ./test.sh --tsan.
#include "app/ModelSettings.h"
#include "app/ZurazuzApp.h"
#include "camera/CameraKind.h"
#include "tests/support/SimCameras.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Watchdog.h"
#include "tests/view/PipelineFixtures.h"
#include "view/AutoExposure.h"
#include "view/ImageDlg.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

using namespace zmtest;

namespace {

constexpr int32_t kImportLevel = 100;
constexpr auto kImportDeadline = std::chrono::seconds(30);  // every wait's own limit

// An export file of camera 1 whose automatic iris drives the exposure
// (mode 1) or is off (0); its exposure lies past the camera's range.
std::string ExportText(int32_t autoIris, int32_t binary, double left)
{
    return "[DE-Zodavi]\nVersion=1000\n[Filter1]\nBrightness=" + std::to_string(binary / 10) +
           "\nMirrorV=1\nBinaryFlg=1\nBinaryType=0\nBinary=" + std::to_string(binary) +
           "\nAutoIris=" + std::to_string(autoIris) + "\nAIArea.l=" + std::to_string(left) +
           "\nAIArea.t=0.2\nAIArea.r=0.8\nAIArea.b=0.8\nAILevel=" + std::to_string(binary) +
           "\n[Analog1]\nGlobalGain=900\nColorGain0=300\nColorGain1=-4\nExposure=-1\n";
}

class ImageDlgImportConcurrency : public ::testing::Test {
protected:
    void SetUp() override
    {
        CCameraContext& camera = theApp.m_Camera[0];
        NeutralProcessing(camera);
        m_Sim = InstallSimUsb3Disk(camera, CAMKIND_QP32_USB3);
        camera.m_Color = 0;
        camera.m_Gamma = 100;
        camera.PublishFrameSettings();
        camera.m_CaptureMode = CAPTURE_LIVE;
        m_Window.m_Heartbeat = 1;
    }
    void TearDown() override
    {
        CCameraContext& camera = theApp.m_Camera[0];
        camera.m_CaptureMode = CAPTURE_STOPPED;
        camera.m_AutoIris = 0;
        camera.m_BinaryFlg = 0;
        camera.m_Brightness = 0;
        camera.m_MirrorV = 0;
        camera.m_Gamma = 0;
        NeutralProcessing(camera);
        camera.m_Kind = 0;
    }

    CWatchdog m_Watchdog{std::chrono::seconds(90)};
    CImageDlg m_Window;
    CSimUsb3DiskCamera* m_Sim = nullptr;
    CTempFolder m_Folder;
};

}  // namespace

TEST_F(ImageDlgImportConcurrency, ImportingSettingsWhileTheCameraRunsLive)
{
    CCameraContext& camera = theApp.m_Camera[0];
    const std::string files[2] = {m_Folder / "iris.ini", m_Folder / "plain.ini"};
    WriteFileBytes(files[0], ExportText(1, 120, 0.25));
    WriteFileBytes(files[1], ExportText(0, 140, 0.3));
    PrepareRings(m_Window, 0, 32, 8, 2);
    CDibImage measured;
    measured.CreateMemory(40, 30, 8);
    FillImage(measured, kImportLevel);
    CDibImage overlaySource, overlay;
    overlaySource.CreateMemory(16, 8, 8);
    FillImage(overlaySource, kImportLevel);

    std::atomic<bool> done{false};
    std::atomic<int32_t> steps{0};
    std::atomic<int32_t> overlays{0};
    {
        CPipelineThreads threads(m_Window, false);
        // The capture thread: a frame for the workers and an automatic-iris step.
        std::thread capture([&] {
            const auto deadline = std::chrono::steady_clock::now() + kImportDeadline;
            while (!done.load() && std::chrono::steady_clock::now() < deadline) {
                CaptureOne(m_Window, [&](int32_t slot, int64_t) {
                    std::lock_guard lock(m_Window.m_CaptureLock);
                    FillImage(m_Window.m_DisplayImage[slot], kImportLevel);
                });
                m_Window.AutoExposureStep(&measured);
                ++steps;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        // The display thread paints the binarised overlay of each picture.
        std::thread display([&] {
            const auto deadline = std::chrono::steady_clock::now() + kImportDeadline;
            while (!done.load() && std::chrono::steady_clock::now() < deadline) {
                m_Window.RenderOverlayImage(overlay, overlaySource);
                ++overlays;
            }
        });
        for (int i = 0; i < 200; ++i)
            ASSERT_EQ(ReadSettingsIni(files[i % 2], camera, 0, {}), 1) << i;
        const auto deadline = std::chrono::steady_clock::now() + kImportDeadline;
        while ((m_Window.GetProcessedFrame().Count < 20 || steps.load() < 20 || overlays.load() < 20) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        done = true;
        capture.join();
        display.join();
    }
    EXPECT_GE(m_Window.GetProcessedFrame().Count, 20);
    EXPECT_GE(steps.load(), 20);
    EXPECT_GE(overlays.load(), 20);

    // The last file read again once the threads have stopped: all of it stored,
    // the camera's values within its ranges and sent as stored.
    m_Sim->ClearCalls();
    ASSERT_EQ(ReadSettingsIni(files[1], camera, 0, {}), 1);
    EXPECT_EQ(camera.m_AutoIris, 0);
    EXPECT_EQ(camera.m_Binary, 140);
    EXPECT_EQ(camera.m_AIArea[0], 0.3);
    EXPECT_EQ(camera.FrameSettings()->Brightness, 14) << "published for the workers";
    EXPECT_EQ(camera.m_GlobalGain, 127);
    EXPECT_EQ(camera.m_ColorGain[0], 127);
    EXPECT_EQ(camera.m_ColorGain[1], 0);
    EXPECT_EQ(camera.m_Exposure, 1);
    EXPECT_EQ(m_Sim->LastCall(), "SetExposureTime(1)");
    EXPECT_EQ(m_Sim->CountCalls("SetExposureTime(4294967295"), 0);
}
