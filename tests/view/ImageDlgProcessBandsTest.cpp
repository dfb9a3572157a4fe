// A window with one worker processes large frames in row bands on its band
// pool; six workers give no pool. Both give the same display image and
// still, pixel for pixel: colour frames of every Bayer phase, frames turned
// over in software, 16-bit grey frames, odd sizes, with the defect pass,
// the demosaic and the tone table all at work.
#include "app/ZurazuzApp.h"
#include "tests/support/RecordingDrivers.h"
#include "tests/support/Sanitized.h"
#include "tests/support/Watchdog.h"
#include "tests/view/PipelineFixtures.h"
#include "view/ImageDlg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <thread>

using namespace zmtest;

namespace {

// At least the pixels that get a band pool, with odd sides.
constexpr int32_t kImageDlgProcessBandsWidth = 1001, kHeight = 1003;

class ProcessBandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CCameraContext& camera = theApp.m_Camera[0];
        NeutralProcessing(camera);
        camera.m_Gamma = 150;
    }
    void TearDown() override
    {
        CCameraContext& camera = theApp.m_Camera[0];
        camera.DestroySdkObject();
        camera.m_Kind = 0;
        camera.m_Color = 0;
        camera.m_Gamma = 0;
        camera.m_MirrorV = 0;
        camera.m_BayerMode = 0;
    }

    // Processes the same random frame with `workers` workers; the display
    // image and the still into display and still. Each frame is a round of
    // the watchdog's: on a busy machine the cases may take as long as their
    // frames need, and only a frame that stalls ends the test.
    void Process(int32_t workers, int32_t color, CDibImage& display, CDibImage& still)
    {
        CImageDlg window;
        window.m_Heartbeat = 1;
        PrepareRings(window, color, kImageDlgProcessBandsWidth, kHeight, workers);
        CDibImage& data = window.m_DataImage[0];
        if (workers > 2) {
            EXPECT_EQ(window.BandPoolFor(data), nullptr);
        } else if (std::thread::hardware_concurrency() > 3) {
            EXPECT_NE(window.BandPoolFor(data), nullptr);
        }
        std::mt19937 random(11);
        for (size_t i = 0; i < data.ImageSize(); ++i)
            data.m_pBits[i] = uint8_t(random());
        ASSERT_EQ(window.ProcessFrame(0), 1);
        display.Copy(&window.m_DisplayImage[0]);
        window.m_Still.CopyTo(still);
        m_Watchdog.Progress();
    }

    CWatchdog m_Watchdog{std::chrono::seconds(120)};
};

TEST_F(ProcessBandsTest, BandsGiveTheDisplayAndStillOfOneBand)
{
    struct CASE {
        int32_t kind, mirror, color, phase;
    } const cases[] = {
        {60, 0, 2, 0}, {60, 0, 2, 1}, {60, 0, 2, 2}, {60, 0, 2, 3},  // every Bayer phase
        {50, 1, 2, 1},                                               // turned over in software
        {60, 0, 1, 0}, {50, 1, 1, 0},                                // 16-bit grey, upright and turned over
    };
    for (const CASE& c : cases) {
        // The four phases take the same bands on the same threads: under
        // ThreadSanitizer the first stands for them.
        if (kUnderThreadSanitizer && c.kind == 60 && c.color == 2 && c.phase != 0)
            continue;
        const std::string what = "kind " + std::to_string(c.kind) + " mirror " + std::to_string(c.mirror) +
                                 " colour " + std::to_string(c.color) + " phase " + std::to_string(c.phase);
        CCameraContext& camera = theApp.m_Camera[0];
        camera.DestroySdkObject();
        // A wide sensor: the software defect pass runs.
        InstallJ5(camera, c.kind)->SetAnswer("GetMaxWidth", 4000);
        camera.m_MirrorV = c.mirror;
        camera.m_Color = c.color;
        camera.m_BayerMode = c.phase;
        ASSERT_EQ(camera.NeedSoftwareFlipV(), c.mirror) << what;
        CDibImage oneDisplay, oneStill, bandsDisplay, bandsStill;
        Process(6, c.color, oneDisplay, oneStill);
        Process(1, c.color, bandsDisplay, bandsStill);
        EXPECT_EQ(FirstPixelDifference(bandsDisplay, oneDisplay), "") << what;
        EXPECT_EQ(FirstPixelDifference(bandsStill, oneStill), "") << what;
    }
}

}  // namespace
