// The image window's auto-exposure step on a simulated camera: it measures
// the chosen area, and after five out-of-band frames applies one new
// exposure or gain through the camera, stores it and shows it in the
// image-settings controls on the user-interface thread.
#include "app/ZurazuzApp.h"
#include "tests/support/FakeClock.h"
#include "tests/support/RecordingDrivers.h"
#include "view/AutoExposure.h"
#include "view/ImageDlg.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

using namespace zmtest;

namespace {

std::vector<std::pair<int32_t, int32_t>> g_Shown;

void RecordShown(int32_t control, int32_t value)
{
    g_Shown.emplace_back(control, value);
}

class AutoExposureWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_Shown.clear();
        CImageDlg::s_ShowImageSetting.store(&RecordShown);
        m_Recorder = InstallUsb2(Camera(), CAMKIND_QP32);
        m_Recorder->SetAnswer("GetExposureTimeMin", 1);
        m_Recorder->SetAnswer("GetExposureTimeMax", 60000);
        CCameraContext& camera = Camera();
        camera.m_AutoIris = AUTOIRIS_EXPOSURE;
        camera.m_AILevel = 100;
        const double area[4] = {0.3, 0.3, 0.7, 0.7};
        std::copy(area, area + 4, camera.m_AIArea);
        camera.m_Exposure = 1000;
        camera.m_GlobalGain = 0;
        camera.m_Color = 0;
        // Far from any earlier use of the shared controller: its clamp
        // windows and step start afresh.
        m_Clock.Advance(10000);
    }
    void TearDown() override
    {
        CImageDlg::s_ShowImageSetting.store(nullptr);
        Camera().DestroySdkObject();
        Camera().m_AutoIris = 0;
    }
    static CCameraContext& Camera() { return theApp.m_Camera[0]; }

    // A frame of 40 x 30 with `inside` in the measuring area and 200 around it.
    static CDibImage Frame(int32_t inside)
    {
        CDibImage image;
        image.CreateMemory(40, 30, 8);
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x)
                image.Row(y)[x] = uint8_t(x >= 12 && x < 28 && y >= 9 && y < 21 ? inside : 200);
        return image;
    }
    // One in-band frame, then five at `mean`; the answers of the steps.
    std::vector<int32_t> RunFrames(int32_t mean)
    {
        std::vector<int32_t> answers;
        const CDibImage inBand = Frame(100);
        answers.push_back(m_Window.AutoExposureStep(&inBand));
        const CDibImage out = Frame(mean);
        for (int i = 0; i < 5; ++i) {
            m_Clock.Advance(40);
            answers.push_back(m_Window.AutoExposureStep(&out));
        }
        QCoreApplication::processEvents();
        return answers;
    }
    std::vector<std::string> CallsStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : m_Recorder->Calls())
            if (call.rfind(prefix, 0) == 0)
                found.push_back(call);
        return found;
    }

    CFakeClock m_Clock{50000};
    CImageDlg m_Window;
    CRecordingUsb2* m_Recorder = nullptr;
};

}  // namespace

TEST_F(AutoExposureWindowFixture, FiveOutOfBandFramesSetTheExposureOnce)
{
    const std::vector<int32_t> answers = RunFrames(80);
    EXPECT_EQ(answers, std::vector<int32_t>(6, 1));
    // Mean 80 inside the area (the frame as a whole is far brighter): 1000 x 1.2.
    EXPECT_EQ(CallsStartingWith("SetExposureTime("), std::vector<std::string>{"SetExposureTime(1200)"});
    EXPECT_EQ(Camera().m_Exposure, 1200);
    EXPECT_EQ(g_Shown, (std::vector<std::pair<int32_t, int32_t>>{{4047, 1200}}));
    EXPECT_TRUE(CallsStartingWith("SetGlobalGain(").empty());
}

TEST_F(AutoExposureWindowFixture, GainModeSetsTheGlobalGain)
{
    Camera().m_AutoIris = AUTOIRIS_GAIN;
    m_Recorder->SetAnswer("GetGlobalGain", 3);
    const uint32_t low = Camera().GetGlobalGainMin(), high = Camera().GetGlobalGainMax();
    ASSERT_LE(low, 5u);
    ASSERT_GE(high, 5u);
    RunFrames(10);
    EXPECT_EQ(CallsStartingWith("SetGlobalGain("), std::vector<std::string>{"SetGlobalGain(5)"});
    EXPECT_EQ(Camera().m_GlobalGain, 5);
    EXPECT_EQ(g_Shown, (std::vector<std::pair<int32_t, int32_t>>{{4032, 5}}));
    EXPECT_TRUE(CallsStartingWith("SetExposureTime(").empty());
}

TEST_F(AutoExposureWindowFixture, OffMissingImageOrEmptyAreaChangesNothing)
{
    const CDibImage frame = Frame(10);
    Camera().m_AutoIris = 0;
    EXPECT_EQ(m_Window.AutoExposureStep(&frame), 0);
    Camera().m_AutoIris = AUTOIRIS_EXPOSURE;
    EXPECT_EQ(m_Window.AutoExposureStep(nullptr), 0);
    const CDibImage empty;
    EXPECT_EQ(m_Window.AutoExposureStep(&empty), 0);
    // Fractions past the edges are limited, and an area of no pixels measures nothing.
    const double flat[4] = {0.5, 0.2, 0.5, 0.9};
    std::copy(flat, flat + 4, Camera().m_AIArea);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(m_Window.AutoExposureStep(&frame), 0);
    EXPECT_TRUE(CallsStartingWith("SetExposureTime(").empty());
    EXPECT_EQ(Camera().m_Exposure, 1000);
}

TEST_F(AutoExposureWindowFixture, ReversedAndOutsideFractionsMeasureTheSameArea)
{
    // Right before left and bottom above top, and beyond the frame: the area
    // is ordered and limited, here to the whole frame, whose mean is 80.
    const double reversed[4] = {1.5, 2.0, -1.0, -0.5};
    std::copy(reversed, reversed + 4, Camera().m_AIArea);
    CDibImage uniform;
    uniform.CreateMemory(40, 30, 8);
    std::fill(uniform.m_pBits, uniform.m_pBits + uniform.ImageSize(), uint8_t(100));
    m_Window.AutoExposureStep(&uniform);  // in band
    std::fill(uniform.m_pBits, uniform.m_pBits + uniform.ImageSize(), uint8_t(80));
    for (int i = 0; i < 5; ++i) {
        m_Clock.Advance(40);
        m_Window.AutoExposureStep(&uniform);
    }
    EXPECT_EQ(CallsStartingWith("SetExposureTime("), std::vector<std::string>{"SetExposureTime(1200)"});
}
