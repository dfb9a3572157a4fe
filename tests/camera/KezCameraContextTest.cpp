// The access layer over the KEZ-board CMOS cameras the program makes
// (kinds 75-82, 84) on simulated cameras: the ranges it answers are the
// model table's, and the trigger reaches each model in the form the model
// takes.
#include "camera/CameraContext.h"
#include "drivers/kez/KezModelTable.h"
#include "drivers/usb2/ZCMSdkLib.h"
#include "tests/camera/KezContext.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace zmtest;

namespace {

// Builds the access layer's object for each of these kinds on a simulated camera, then compares
// its answers with the model table and its writes with the simulated registers. The first two
// tests construct the object with the camera off the bus, which avoids the full-frame buffers; the
// last keeps the camera attached. Kind 83 is not in the list.
constexpr int32_t kKinds[] = {75, 76, 77, 78, 79, 80, 81, 82, 84};

}  // namespace

TEST(KezCameraContext, RangesAreTheModelTables)
{
    for (const int32_t kind : kKinds) {
        CKezContext camera(SimKezProfile(kind), false);
        CCameraContext& c = camera.context;
        ASSERT_NE(c.m_pUsb2, nullptr) << kind;
        const KEZMODEL& model = KezModel(kind);
        EXPECT_EQ(c.GetExposureTimeMin(), model.exposure.min) << kind;
        EXPECT_EQ(c.GetExposureTimeMax(), model.exposure.max) << kind;
        EXPECT_EQ(c.GetDefaultExposureTime(), model.exposure.def) << kind;
        EXPECT_EQ(c.GetGlobalGainMin(), model.gain.min) << kind;
        EXPECT_EQ(c.GetGlobalGainMax(), model.gain.max) << kind;
        EXPECT_EQ(c.GetDefaultGlobalGain(), model.gain.def) << kind;
        EXPECT_EQ(c.GetColorGainMinR(), model.colorGain.min) << kind;
        EXPECT_EQ(c.GetDefaultColorGainR(), model.colorGain.def) << kind;
        EXPECT_EQ(c.GetDefaultColorGainB(), model.colorGain.def) << kind;
        // The condition selects kinds 78, 81, 82 and 84; for the others the colour gain maximum is
        // not compared.
        if (kind == 78 || kind == 84 || kind >= 81) {
            EXPECT_EQ(c.GetColorGainMaxG1(), model.colorGain.max) << kind;
        }
    }
}

TEST(KezCameraContext, TriggersArriveInTheModelsForm)
{
    for (const int32_t kind : kKinds) {
        CKezContext camera(SimKezProfile(kind), false);
        EXPECT_EQ(camera.context.SetExtTrigger(1, 1), 1) << kind;
        switch (kind) {
        case 75:
            EXPECT_EQ(camera.Sensor(7), 0x398u);
            break;
        case 77:
            EXPECT_EQ(camera.Fpga(11), 37u);
            break;
        case 76:
        case 78:
            // The mask limits the check to the bit of interest, so other bits of the register may
            // have any value.
            EXPECT_EQ(camera.Sensor(30) & 0x100, 0x100u) << kind;
            break;
        case 79:
            EXPECT_EQ(camera.Sensor(30) & 0x700, 0x700u);  // the option the layer passes is 1
            break;
        case 80:
            // Bits 0x200 and 0x100 must be set and bit 0x10 clear.
            EXPECT_EQ(camera.Sensor(30) & 0x310, 0x300u);  // the layer passes 0
            break;
        case 81:
        case 82:
            EXPECT_EQ(camera.Fpga(11), 0x25u) << kind;
            EXPECT_EQ(camera.Sensor(0x3160), 0u) << kind;
            break;
        default:
            // Reached by kind 84 only: 0x800 and 0x100 must be set, 0x4 clear.
            EXPECT_EQ(camera.Sensor(0x301A) & 0x904, 0x900u);
            break;
        }
        if (kind != 77) {
            EXPECT_EQ(camera.Fpga(11) != 0, true) << kind;
        }
    }
}

TEST(KezCameraContext, WindowGainAndExposureReachTheCamera)
{
    CKezContext camera(SimKezProfile(78), true);
    CCameraContext& c = camera.context;
    EXPECT_EQ(c.SetGlobalGain(9), 1);
    EXPECT_EQ(c.GetGlobalGain(), 9u);
    EXPECT_EQ(c.SetExposureTime(2000), 1);
    EXPECT_EQ(c.GetExposureTime(), 2000u);
    // Called on the driver object itself, where 0 is the expected answer, unlike the 1 from the
    // context's setters.
    EXPECT_EQ(c.m_pUsb2->SetROI(0, 0, 640, 480, 0), 0);
    // The width is split into two bytes, low one first: 640 is 0x280, so 0x80 in register 141 and
    // 2 in 142.
    EXPECT_EQ(camera.Fpga(141) | camera.Fpga(142) << 8, 640u);
}
