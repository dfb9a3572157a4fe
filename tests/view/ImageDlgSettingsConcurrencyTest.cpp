// The settings that frame processing reads change while the workers run: a
// settings dialog changed and then cancelled over and over, and the
// automatic histogram range that the capture thread measures. Each frame is
// processed with one whole set of settings, never part of one and part of
// another. Run under ThreadSanitizer by ./test.sh --tsan.
#include "app/ZurazuzApp.h"
#include "dialogs/ControlDlg.h"
#include "dialogs/ControlDlgSettingsBlock.h"
#include "dialogs/ModalDialogRunner.h"
#include "platform/SharedSetting.h"
#include "tests/support/RecordingDrivers.h"
#include "tests/support/Watchdog.h"
#include "tests/view/PipelineFixtures.h"
#include "view/AutoExposure.h"
#include "view/ImageDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

using namespace zmtest;

namespace {

constexpr int32_t kSettingsLevel = 100;

// The tones the dialog sets before it is cancelled.
void ChangeTones(CCameraContext& camera)
{
    camera.m_Gamma = 60;
    camera.m_Contrast = 30;
    camera.m_Brightness = 20;
}

// Whether every pixel of image has the same value; that value in level.
bool UniformFrame(const CDibImage& image, int32_t& level)
{
    level = image.Row(0)[0];
    for (int32_t y = 0; y < image.m_Height; ++y)
        for (int32_t x = 0; x < image.m_Width; ++x)
            if (image.Row(y)[x] != level)
                return false;
    return true;
}

class SettingsConcurrency : public ::testing::Test {
protected:
    void SetUp() override
    {
        CCameraContext& camera = theApp.m_Camera[0];
        NeutralProcessing(camera);
        camera.m_Kind = 0;
        camera.m_Color = 0;
        camera.m_Gamma = 100;
        camera.m_CaptureMode = CAPTURE_LIVE;
        m_Window.m_Heartbeat = 1;
    }
    void TearDown() override
    {
        CCameraContext& camera = theApp.m_Camera[0];
        camera.DestroySdkObject();
        camera.m_Kind = 0;
        camera.m_Color = 0;
        camera.m_Gamma = 0;
        camera.m_Contrast = camera.m_Brightness = 0;
        camera.m_HistogramFlg = camera.m_HistogramAuto = 0;
        camera.m_HistogramMin = camera.m_HistogramMax = 0;
        camera.m_CaptureMode = CAPTURE_STOPPED;
        camera.PublishFrameSettings();
    }

    CWatchdog m_Watchdog{std::chrono::seconds(60)};
    CImageDlg m_Window;
};

}  // namespace

TEST_F(SettingsConcurrency, CancellingTheSettingsDialogWhileWorkersProcess)
{
    CCameraContext& camera = theApp.m_Camera[0];
    // The level a frame of kLevel takes with the dialog's tones.
    PrepareRings(m_Window, 0, 32, 8, 2);
    const IMAGESETTINGSBLOCK opened = SaveImageSettings(camera);
    ChangeTones(camera);
    camera.PublishFrameSettings();
    FillImage(m_Window.m_DisplayImage[0], kSettingsLevel);
    ASSERT_EQ(m_Window.ProcessFrame(0), 1);
    int32_t changed = 0;
    ASSERT_TRUE(UniformFrame(m_Window.m_DisplayImage[0], changed));
    ASSERT_NE(changed, kSettingsLevel);
    RestoreImageSettings(camera, opened);
    PrepareRings(m_Window, 0, 32, 8, 2);
    {
        const auto lock = m_Window.m_Still.Lock();
        FillImage(m_Window.m_Still.Image(lock), kSettingsLevel);
    }

    std::atomic<bool> done{false};
    std::atomic<int32_t> mixed{0};
    std::atomic<int32_t> checked{0};
    {
        CPipelineThreads threads(m_Window, false);
        std::thread capture([&] {
            while (!done.load()) {
                const bool captured = CaptureOne(m_Window, [&](int32_t slot, int64_t) {
                    std::lock_guard lock(m_Window.m_CaptureLock);
                    FillImage(m_Window.m_DisplayImage[slot], kSettingsLevel);
                });
                if (!captured)
                    break;
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        });
        std::thread checker([&] {
            CDibImage copy;
            while (!done.load()) {
                {
                    m_Window.m_Still.CopyTo(copy);
                }
                int32_t level = 0;
                if (!UniformFrame(copy, level) || (level != kSettingsLevel && level != changed))
                    ++mixed;
                ++checked;
            }
        });
        // The dialog opens, changes the tones and is cancelled, again and again.
        for (int i = 0; i < 400; ++i) {
            const IMAGESETTINGSBLOCK block = SaveImageSettings(camera);
            ChangeTones(camera);
            camera.PublishFrameSettings();
            std::this_thread::yield();
            RestoreImageSettings(camera, block);
        }
        // Frames processed and stills checked meanwhile and after.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (m_Window.GetProcessedFrame().Count < 20 || checked.load() < 20) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "20 frames processed and 20 stills checked not reached in 20 s: "
                              << m_Window.GetProcessedFrame().Count << " processed of "
                              << m_Window.m_CaptureCount.load() << " captured, " << checked.load() << " checked";
                break;
            }
            std::this_thread::yield();
        }
        done = true;
        capture.join();
        checker.join();
    }
    EXPECT_EQ(mixed.load(), 0);
    EXPECT_GT(checked.load(), 0);
    EXPECT_EQ(camera.FrameSettings()->Gamma, 100);
    EXPECT_EQ(camera.FrameSettings()->Contrast, 0);
}

TEST_F(SettingsConcurrency, AutomaticHistogramRangeIsReadAsOnePair)
{
    CCameraContext& camera = theApp.m_Camera[0];
    camera.m_Kind = CAMKIND_Y26ZELT;  // a USB2 InGaAs kind
    camera.m_Color = 1;
    camera.m_HistogramFlg = 1;
    camera.m_HistogramAuto = 1;
    // The range of the first frame, until the capture thread measures.
    camera.m_HistogramMin = 100;
    camera.m_HistogramMax = 199;
    camera.PublishFrameSettings();
    const int32_t bins = m_Window.GetHistogramSize();
    ASSERT_GT(bins, 2000);
    m_Window.m_HistogramWork = std::make_unique<int32_t[]>(size_t(bins));
    m_Window.m_HistogramSize = bins;
    // Two frames the capture thread measures: samples 100..199 and 1000..1999.
    CDibImage frames[2];
    for (int f = 0; f < 2; ++f) {
        frames[f].Create(100, 10, 16);
        const int32_t low = f == 0 ? 100 : 1000;
        const int32_t step = f == 0 ? 1 : 10;
        for (int32_t y = 0; y < 10; ++y)
            for (int32_t x = 0; x < 100; ++x)
                reinterpret_cast<uint16_t*>(frames[f].Row(y))[x] = uint16_t(low + (x == 99 ? 99 * step + step - 1 : x * step));
    }
    for (int32_t i = 0; i < 4; ++i)
        camera.m_HistRegion[i] = i == 2 ? 100 : i == 3 ? 10 : 0;
    // The frame the worker stretches: 150 and 1500.
    CDibImage src, dst, still;
    src.Create(2, 1, 16);
    dst.Create(2, 1, 8);
    still.Create(2, 1, 16);
    reinterpret_cast<uint16_t*>(src.Row(0))[0] = 150;
    reinterpret_cast<uint16_t*>(src.Row(0))[1] = 1500;
    std::atomic<bool> done{false};
    std::thread capture([&] {
        for (int n = 0; !done.load(); ++n) {
            const CDibImage& frame = frames[n % 2];
            m_Window.ComputeHistogram(frame.m_pBits, 16, frame.m_Width, frame.m_Height, frame.m_Stride, 1);
        }
    });
    int32_t wrong = 0;
    for (int i = 0; i < 3000; ++i) {
        ASSERT_EQ(m_Window.StretchHistogram(&src, &dst, &still, 0, 1), 1);
        const int32_t low = dst.Row(0)[0], high = dst.Row(0)[1];
        // 100..199: 150 -> 129, 1500 -> 255; 1000..1999: 150 -> 0, 1500 -> 128.
        const bool first = low == 50 * 256 / 99 && high == 255;
        const bool second = low == 0 && high == 500 * 256 / 999;
        wrong += !first && !second;
        m_Watchdog.Progress();
    }
    done = true;
    capture.join();
    EXPECT_EQ(wrong, 0);
}

TEST_F(SettingsConcurrency, CancellingTheSettingsDialogWhileAutoExposureMeasures)
{
    // The capture thread measures the automatic-iris area of every frame
    // while the dialog puts the settings, the area among them, back.
    CCameraContext& camera = theApp.m_Camera[0];
    camera.m_AutoIris = AUTOIRIS_EXPOSURE;
    camera.m_AILevel = kSettingsLevel;
    const double area[4] = {0.3, 0.3, 0.7, 0.7};
    std::copy(area, area + 4, camera.m_AIArea);
    CDibImage frame;
    frame.CreateMemory(40, 30, 8);
    FillImage(frame, kSettingsLevel);

    std::atomic<bool> done{false};
    std::atomic<int32_t> steps{0};
    std::thread capture([&] {
        while (!done.load()) {
            m_Window.AutoExposureStep(&frame);
            ++steps;
        }
    });
    for (int i = 0; i < 400; ++i)
        RestoreImageSettings(camera, SaveImageSettings(camera));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (steps.load() < 20 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    EXPECT_GE(steps.load(), 20) << "the capture thread measured too few frames in 20 s";
    done = true;
    capture.join();
    camera.m_AutoIris = 0;
    EXPECT_EQ(camera.m_AIArea[2], 0.7);
}

TEST_F(SettingsConcurrency, ThePanelsCancelAndIrisSwitchWhileTheCameraBalancesAndTheIrisSteps)
{
    // A camera that balances its own colour (kind 105): while its balance
    // runs, a worker copies the camera's colour gains into the record each
    // frame. The capture thread's iris step reads the mode. Meanwhile the
    // control panel switches the automatic iris and cancels the image
    // settings, whose dialog began a balance.
    CCameraContext& camera = theApp.m_Camera[0];
    theApp.m_ActiveCamera = 0;
    CRecordingUsb2* usb2 = InstallUsb2(camera, CAMKIND_PK65);
    usb2->SetAnswer("GetColorGain", 77);
    camera.m_Type = CAMKIND_PK65;
    camera.m_Color = 2;
    camera.m_AILevel = kSettingsLevel;
    PrepareRings(m_Window, 2, 16, 8, 1);
    m_Window.m_RawImage[0].Create(16, 8, 16);
    CDibImage measured;
    measured.CreateMemory(40, 30, 8);
    FillImage(measured, kSettingsLevel);
    CControlDlg panel;
    // The dialog asks for a balance and is cancelled once a worker has
    // begun it.
    SetModalDialogAnswerer([&camera](int32_t) {
        StoreSharedSetting(camera.m_BayerAutoWB, 1);
        EXPECT_TRUE(
            Await([&] { return LoadSharedSetting(camera.m_BayerAutoWB) != 1; }, "a worker to begin the balance"));
        return IDCANCEL;
    });

    std::atomic<bool> done{false};
    std::atomic<int32_t> frames{0};
    std::atomic<int32_t> steps{0};
    std::thread worker([&] {
        while (!done.load()) {
            m_Window.ProcessFrame(0);
            ++frames;
        }
    });
    std::thread capture([&] {
        while (!done.load()) {
            m_Window.AutoExposureStep(&measured);
            ++steps;
        }
    });
    for (int i = 0; i < 300; ++i) {
        panel.OnItemAutoIris(0);
        panel.OnItemFilterSettings(0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((frames.load() < 20 || steps.load() < 20) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    done = true;
    worker.join();
    capture.join();
    SetModalDialogAnswerer({});
    EXPECT_GE(frames.load(), 20) << "frames processed in 20 s";
    EXPECT_GE(steps.load(), 20) << "iris steps in 20 s";
    EXPECT_EQ(camera.m_AutoIris, 0) << "three switches a round, a hundred rounds";
    EXPECT_GT(usb2->CountCalls("SetSensorModeBit(1)"), 0) << "the camera balanced meanwhile";
    camera.m_BayerAutoWB = 0;
    camera.m_Type = 0;
    camera.m_AILevel = 0;
}
