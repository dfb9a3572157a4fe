// The access layer over the KEZ-board CCD cameras (kinds 85-90, 93-95) and
// the RH24/RH43-KEZ cameras (kinds 7, 8, 11, 12) on simulated cameras: the
// limits and defaults it answers, and the trigger in each model's form.
#include "camera/CameraContext.h"
#include "drivers/usb2/ZCMSdkLib.h"
#include "tests/camera/KezContext.h"
#include "tests/support/SimKezCcdProfiles.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace zmtest;

namespace {

struct KEZCCDKINDROW {
    int32_t kind;
    uint32_t exposureMin, exposureMax, exposureDefault, gainMax, gainDefault;
    uint32_t fpga11;     // after the trigger is switched on
    int32_t register11;  // the camera's register 11 (-1: not written)
};

constexpr KEZCCDKINDROW kKezCcdKindRows[] = {
    {7, 0, 32767, 637, 11, 0, 1, -1},    {8, 1, 32767, 637, 11, 0, 1, -1},    {11, 0, 32767, 637, 11, 0, 1, -1},
    {12, 1, 32767, 637, 11, 0, 1, -1},   {85, 8, 1074, 8, 1023, 512, 1, -1},  {86, 8, 1074, 8, 1023, 512, 1, -1},
    {87, 3, 1070, 3, 1023, 512, 1, -1},  {88, 0, 1014, 1014, 1023, 512, 37, -1}, {89, 2, 524, 2, 1023, 310, 1, 1},
    {90, 1, 8191, 960, 119, 40, 37, -1}, {93, 2, 1252, 2, 1023, 512, 1, -1},  {94, 3, 1003, 3, 1023, 512, 1, -1},
    {95, 2, 2078, 2, 1023, 310, 1, 1},
};

// The kind's object made by the access layer while its camera is off the
// bus (no full-frame buffers), then the camera back and unit 0 selected.
struct CCcdContext : CKezContext {
    explicit CCcdContext(int32_t kind) : CKezContext(SimKezCcdProfile(kind), false)
    {
        if (context.m_pUsb2)
            context.m_pUsb2->SelectDevice(0);
    }
};

}  // namespace

TEST(KezCcdCameraContext, LimitsDefaultsAndTheTriggerOfEachKind)
{
    for (const KEZCCDKINDROW& row : kKezCcdKindRows) {
        CCcdContext camera(row.kind);
        CCameraContext& c = camera.context;
        ASSERT_NE(c.m_pUsb2, nullptr) << row.kind;
        EXPECT_EQ(c.GetExposureTimeMin(), row.exposureMin) << row.kind;
        EXPECT_EQ(c.GetExposureTimeMax(), row.exposureMax) << row.kind;
        EXPECT_EQ(c.GetDefaultExposureTime(), row.exposureDefault) << row.kind;
        EXPECT_EQ(c.GetGlobalGainMin(), 0u) << row.kind;
        EXPECT_EQ(c.GetGlobalGainMax(), row.gainMax) << row.kind;
        EXPECT_EQ(c.GetDefaultGlobalGain(), row.gainDefault) << row.kind;
        EXPECT_EQ(c.GetColorGainMaxR(), 0u) << row.kind;
        EXPECT_EQ(c.SetExtTrigger(1, 1), 1) << row.kind;
        EXPECT_EQ(camera.Fpga(11), row.fpga11) << row.kind;
        if (row.register11 >= 0) {
            EXPECT_EQ(camera.Sensor(11), uint32_t(row.register11)) << row.kind;
        }
        if (row.kind <= 12) {
            EXPECT_EQ(camera.Sensor(1), 1u) << row.kind;
        }
    }
}
