// The access layer over the infrared KEZ cameras the program makes (kinds
// 3-6, 17 and the short-wave-infrared kind 22) on simulated cameras: the
// ranges it answers, the cooler, the trigger form and the seconds slots.
#include "camera/CameraContext.h"
#include "drivers/kez/ZCMSdkLibKEZ.h"
#include "tests/camera/KezContext.h"
#include "tests/support/Sanitized.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

using namespace zmtest;

namespace {

// Made as the program makes the object (kind 22 with its open flag 0), then
// opened as the program opens the first camera.
std::unique_ptr<CKezContext> Opened(int32_t kind)
{
    auto camera = std::make_unique<CKezContext>(SimKezProfile(kind), true);
    EXPECT_EQ(camera->context.OpenDevice(0, 0), 0) << kind;
    return camera;
}

}  // namespace

TEST(KezInfraredCameraContext, RangesOfEachKind)
{
    struct CASE {
        int32_t kind;
        uint32_t exposure[3], gain[3];
    } const cases[] = {
        {3, {1, 65500, 100}, {0, 1, 1}},       {4, {0, 32767, 100}, {0, 255, 32}},
        {5, {5, 65535, 10000}, {0, 255, 32}},  {6, {0, 32767, 100}, {0, 255, 32}},
        {17, {5, 65535, 10000}, {0, 255, 32}}, {22, {1, 16777200, 2048}, {0, 420, 0}},
    };
    for (const CASE& c : cases) {
        CKezContext camera(SimKezProfile(c.kind), false);
        CCameraContext& context = camera.context;
        ASSERT_NE(context.m_pUsb2, nullptr) << c.kind;
        EXPECT_EQ(context.GetExposureTimeMin(), c.exposure[0]) << c.kind;
        EXPECT_EQ(context.GetExposureTimeMax(), c.exposure[1]) << c.kind;
        EXPECT_EQ(context.GetDefaultExposureTime(), c.exposure[2]) << c.kind;
        EXPECT_EQ(context.GetGlobalGainMin(), c.gain[0]) << c.kind;
        EXPECT_EQ(context.GetGlobalGainMax(), c.gain[1]) << c.kind;
        EXPECT_EQ(context.GetDefaultGlobalGain(), c.gain[2]) << c.kind;
        if (c.kind != 22) {
            EXPECT_EQ(context.GetColorGainMaxR(), 127u) << c.kind;
            EXPECT_EQ(context.GetDefaultColorGainR(), 14u) << c.kind;
        }
    }
}

// The cooler's drive through the access layer (kind 5 has none), its
// monitor for all five.
TEST(KezInfraredCameraContext, CoolerDriveAndMonitor)
{
    struct CASE {
        int32_t kind;
        int32_t set;
        uint32_t fpga25;
    } const cases[] = {{3, 1, 100}, {4, 1, 100}, {6, 1, 100}, {17, 1, 142}, {5, 0, 0}, {22, 0, 0}};
    // No thread runs here: under ThreadSanitizer the first case stands for all.
    for (const CASE& c : FirstUnderThreadSanitizer(cases)) {
        auto opened = Opened(c.kind);
        CKezContext& camera = *opened;
        EXPECT_EQ(camera.context.SetPeltier(100), c.set) << c.kind;
        EXPECT_EQ(camera.Fpga(25), c.fpga25) << c.kind;
        {
            std::lock_guard<std::mutex> guard(camera.sim.device->Lock());
            camera.sim.device->m_Fpga[26] = 0x80;
            camera.sim.device->m_Fpga[27] = 0;
        }
        EXPECT_EQ(camera.context.GetPeltierVoltage(), c.kind == 22 ? -1 : 1649) << c.kind;
    }
}

TEST(KezInfraredCameraContext, TriggerReachesEachModel)
{
    struct CASE {
        int32_t kind;
        uint32_t fpga11;
    } const cases[] = {{3, 1}, {4, 1}, {5, 5}, {6, 1}, {17, 5}, {22, 9}};
    for (const CASE& c : cases) {
        auto opened = Opened(c.kind);
        CKezContext& camera = *opened;
        EXPECT_EQ(camera.context.SetExtTrigger(1, 1), 1) << c.kind;
        EXPECT_EQ(camera.Fpga(11), c.fpga11) << c.kind;
    }
}

TEST(KezInfraredCameraContext, SecondsSlotsOfKind22)
{
    auto opened = Opened(22);
    CKezContext& camera = *opened;
    CCameraContext& context = camera.context;
    ASSERT_EQ(context.IsExposureTimeSecSupported(), 1);
    EXPECT_DOUBLE_EQ(context.GetExposureTimeSecMin(), 0.000020333);
    EXPECT_DOUBLE_EQ(context.GetExposureTimeSecMax(), 2.0);
    auto* kez = dynamic_cast<CZCMSdkLibKEZ*>(context.m_pUsb2.get());
    ASSERT_NE(kez, nullptr);
    double seconds = 0;
    ASSERT_EQ(kez->GetExposureSecondsDefault(&seconds), 1);
    EXPECT_DOUBLE_EQ(seconds, 0.0138);
    EXPECT_EQ(kez->GetAttribute1(), 0);
    ASSERT_EQ(context.SetExposureTimeSec(0.0138), 1);
    EXPECT_EQ(context.GetExposureTime(), 1030u);
    ASSERT_EQ(context.GetExposureTimeSec(&seconds), 1);
    EXPECT_DOUBLE_EQ(seconds, 0.0138);
    // A settings file that holds "nan": nothing is sent, the seconds stay.
    EXPECT_EQ(context.SetExposureTimeSec(std::numeric_limits<double>::quiet_NaN()), 0);
    ASSERT_EQ(context.GetExposureTimeSec(&seconds), 1);
    EXPECT_DOUBLE_EQ(seconds, 0.0138);
    EXPECT_EQ(context.SetExposureTime(541), 1);
    EXPECT_EQ(camera.Sensor(0x440), 15u);

    for (const int32_t kind : {3, 5}) {
        CKezContext other(SimKezProfile(kind), false);
        EXPECT_EQ(other.context.IsExposureTimeSecSupported(), 0) << kind;
        EXPECT_EQ(other.context.SetExposureTimeSec(0.01), 0) << kind;
    }
}
