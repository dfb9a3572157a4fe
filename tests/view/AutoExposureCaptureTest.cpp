// Auto exposure through a running capture pipeline: a simulated USB2 camera
// whose picture follows its exposure, the image window's capture thread
// measuring every live frame. The scene darkens; after five frames out of
// band the camera receives one new exposure, and the picture is back in band.
#include "tests/support/FakeClock.h"
#include "tests/view/CaptureFixtures.h"
#include "view/AutoExposure.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace zmtest;

namespace {

constexpr int32_t kKind = CAMKIND_QP32;  // a USB2 camera with a settable frame
constexpr int32_t kAutoExposureCaptureWidth = 64;
constexpr int32_t kAutoExposureCaptureHeight = 48;
constexpr int32_t kTarget = 100;
constexpr int32_t kExposure = 400;

std::vector<std::pair<int32_t, int32_t>> g_CaptureShown;

void RecordCaptureShown(int32_t control, int32_t value)
{
    g_CaptureShown.emplace_back(control, value);
}

// A clock reading at which the controller that all windows share starts
// afresh, whatever earlier tests left in it: its clamp windows have run out
// and a halved step is back at its initial size.
uint32_t FreshControllerTime()
{
    const AESTATE s = CAutoExposure::Shared().State();
    for (uint32_t t = s.lastHalving + 0x40000000u;; t += 0x01000000u)
        if (t != 0 && t - s.upperStart > 3000 && t - s.lowerStart > 3000 && t - s.lastHalving > 3000)
            return t;
}

class AutoExposureCapture : public CaptureWindowTest {
protected:
    void SetUp() override
    {
        // The window takes its display-rate start from this clock; the clock
        // stands still, so no display rate is ever measured and no change is
        // paced away.
        m_Clock = std::make_unique<CFakeClock>(FreshControllerTime());
        CaptureWindowTest::SetUp();
        g_CaptureShown.clear();
        CImageDlg::s_ShowImageSetting.store(&RecordCaptureShown);
        CCameraContext& camera = Camera();
        camera.ReleaseCamera();
        m_Sim = InstallInto<CPulsedUsb2>(camera, camera.m_pUsb2, kKind);
        m_Sim->source.SetSize(kAutoExposureCaptureWidth, kAutoExposureCaptureHeight);
        m_Sim->source.SetDepth(8);
        m_Sim->SetAnswer("GetExposureTimeMin", 1);
        m_Sim->SetAnswer("GetExposureTimeMax", 60000);
        SetFrameSettings(kAutoExposureCaptureWidth, kAutoExposureCaptureHeight);
        camera.m_AutoIris = AUTOIRIS_EXPOSURE;
        camera.m_AILevel = kTarget;
        const double area[4] = {0.3, 0.3, 0.7, 0.7};
        std::copy(area, area + 4, camera.m_AIArea);
        camera.m_Exposure = kExposure;
        camera.m_GlobalGain = 1;
    }
    void TearDown() override
    {
        CaptureWindowTest::TearDown();
        CImageDlg::s_ShowImageSetting.store(nullptr);
        m_Clock.reset();
    }

    // One frame of the scene through the capture thread, auto exposure included.
    void CaptureOne()
    {
        const int64_t before = m_Window->m_CaptureCount.load();
        m_Sim->source.Trigger();
        ASSERT_TRUE(WaitUntil([&] { return m_Window->m_CaptureCount.load() > before; }));
    }
    std::vector<std::string> ExposureCalls() const
    {
        std::vector<std::string> found;
        for (const std::string& call : m_Sim->Calls())
            if (call.rfind("SetExposureTime(", 0) == 0)
                found.push_back(call);
        return found;
    }

    std::unique_ptr<CFakeClock> m_Clock;
    CPulsedUsb2* m_Sim = nullptr;
};

}  // namespace

TEST_F(AutoExposureCapture, FiveDarkFramesSetTheExposureOnce)
{
    Watch(m_Sim);
    ASSERT_EQ(m_Window->StartCapture(), 1);
    // The start applies the stored exposure; the scene gives the target level.
    ASSERT_EQ(ExposureCalls(), std::vector<std::string>{"SetExposureTime(400)"});
    m_Sim->source.SetGain(0.25);
    ASSERT_EQ(m_Sim->source.Level(), uint32_t(kTarget));
    CaptureOne();

    // The scene darkens to 80: ratio 1.25, out of band, limited to 1 + 0.2.
    m_Sim->source.SetGain(0.2);
    for (int i = 0; i < 4; ++i)
        CaptureOne();
    EXPECT_EQ(ExposureCalls().size(), 1u) << "changed before the fifth frame";
    CaptureOne();
    EXPECT_EQ(ExposureCalls(), (std::vector<std::string>{"SetExposureTime(400)", "SetExposureTime(480)"}));
    EXPECT_EQ(Camera().m_Exposure, 480);

    // The camera now delivers 96: in band, nothing more changes.
    EXPECT_EQ(m_Sim->source.Level(), 96u);
    for (int i = 0; i < 6; ++i)
        CaptureOne();
    EXPECT_EQ(ExposureCalls().size(), 2u);
    EXPECT_TRUE(WaitUntil([] { return !g_CaptureShown.empty(); }));
    EXPECT_EQ(g_CaptureShown, (std::vector<std::pair<int32_t, int32_t>>{{4047, 480}}));
}

TEST_F(AutoExposureCapture, AutoIrisOffLeavesTheExposure)
{
    Camera().m_AutoIris = AUTOIRIS_OFF;
    Watch(m_Sim);
    ASSERT_EQ(m_Window->StartCapture(), 1);
    m_Sim->source.SetGain(0.1);
    for (int i = 0; i < 7; ++i)
        CaptureOne();
    EXPECT_EQ(ExposureCalls(), std::vector<std::string>{"SetExposureTime(400)"});
    EXPECT_EQ(Camera().m_Exposure, kExposure);
}
