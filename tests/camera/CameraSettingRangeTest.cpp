// The range a camera takes for each setting the program sends it, and a
// value from outside brought into it: the camera's own ends, the width of
// the number its model takes, and the width a camera without a range
// falls back on.
#include "camera/CameraSettingRange.h"

#include "camera/CameraContext.h"
#include "camera/CameraKind.h"
#include "tests/support/RecordingDrivers.h"
#include "tests/support/SimCameras.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

using namespace zmtest;

namespace {

constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

struct RANGECASE {
    const char* what;
    std::function<void(CCameraContext&)> install;
    CAMERASETTING setting;
    SETTINGRANGE range;
};

void NoObject(CCameraContext& camera, int32_t kind)
{
    camera.m_Kind = kind;
}

// A USB3 disk camera whose gains go to 127 (16-bit colour gains, 32-bit exposure).
void DiskQP32(CCameraContext& camera)
{
    InstallSimUsb3Disk(camera, CAMKIND_QP32_USB3);
}

// A USB3-J5 camera answering op + "Min" and op + "Max".
void J5Answering(CCameraContext& camera, const std::string& op, double min, double max)
{
    CRecordingJ5* j5 = InstallJ5(camera, CAMKIND_IMX226_J5);
    j5->SetAnswer(op + "Min", min);
    j5->SetAnswer(op + "Max", max);
}

}  // namespace

TEST(CameraSettingRange, TheCamerasEndsWithinItsModelsWidth)
{
    const RANGECASE cases[] = {
        {"QP32 gain", DiskQP32, CAMERASETTING::GlobalGain, {0, 127}},
        {"QP32 red", DiskQP32, CAMERASETTING::ColorGainR, {0, 127}},
        {"QP32 exposure", DiskQP32, CAMERASETTING::Exposure, {1, 8191}},
        {"QP32 mirror", DiskQP32, CAMERASETTING::MirrorH, {0, 1}},
        // The model whose gains start at 1.
        {"QH28 second green", [](CCameraContext& c) { InstallSimUsb3Disk(c, CAMKIND_QH28_USB3); },
         CAMERASETTING::ColorGainG2, {1, 125}},
        // A model that answers more than its 8-bit gain register holds.
        {"8-bit gain",
         [](CCameraContext& c) { InstallUsb2(c, 3)->SetAnswer("GetGlobalGainMax", 1000); },
         CAMERASETTING::GlobalGain, {0, 255}},
        // A USB3-J5 camera answering a maximum past what the record holds.
        {"J5 exposure", [](CCameraContext& c) { J5Answering(c, "GetExposureTimeUs", 10, -1); },
         CAMERASETTING::Exposure, {10, std::numeric_limits<int32_t>::max()}},
        {"J5 gain", [](CCameraContext& c) { J5Answering(c, "GetGlobalGain", 5, 480); }, CAMERASETTING::GlobalGain,
         {5, 480}},
        // No range from the camera: what its model's width holds.
        {"video device colour gain", [](CCameraContext& c) { NoObject(c, CAMKIND_DIRECTSHOW); },
         CAMERASETTING::ColorGainG1, {0, 255}},
        {"video device gain", [](CCameraContext& c) { NoObject(c, CAMKIND_DIRECTSHOW); }, CAMERASETTING::GlobalGain,
         {0, 65535}},
        {"video device exposure", [](CCameraContext& c) { NoObject(c, CAMKIND_DIRECTSHOW); },
         CAMERASETTING::Exposure, {0, 65535}},
        {"USB2 model without its object", [](CCameraContext& c) { NoObject(c, 3); }, CAMERASETTING::GlobalGain,
         {0, 255}},
    };
    for (const RANGECASE& c : cases) {
        CCameraContext camera;
        c.install(camera);
        const SETTINGRANGE range = CameraSettingRange(camera, c.setting);
        EXPECT_EQ(range.Min, c.range.Min) << c.what;
        EXPECT_EQ(range.Max, c.range.Max) << c.what;
    }
}

TEST(CameraSettingRange, ValuesFromOutsideKeepWithinTheRange)
{
    CCameraContext camera;
    DiskQP32(camera);
    struct CLAMPCASE {
        CAMERASETTING setting;
        int64_t value;
        int32_t kept;
    };
    for (const CLAMPCASE& c : {CLAMPCASE{CAMERASETTING::ColorGainG1, 300, 127},
                               CLAMPCASE{CAMERASETTING::ColorGainR, -4, 0},
                               CLAMPCASE{CAMERASETTING::ColorGainB, 40, 40},
                               CLAMPCASE{CAMERASETTING::Exposure, -1, 1},
                               CLAMPCASE{CAMERASETTING::Exposure, 4294967295LL, 8191},
                               CLAMPCASE{CAMERASETTING::Exposure, kInt64Min, 1},
                               CLAMPCASE{CAMERASETTING::GlobalGain, kInt64Max, 127},
                               CLAMPCASE{CAMERASETTING::MirrorV, 5, 1},
                               CLAMPCASE{CAMERASETTING::MirrorV, -1, 0}}) {
        EXPECT_EQ(ClampCameraSetting(camera, c.setting, c.value), c.kept)
            << int(c.setting) << " " << c.value;
    }
    // The channels in the record's order.
    EXPECT_EQ(ColorGainSetting(0), CAMERASETTING::ColorGainG1);
    EXPECT_EQ(ColorGainSetting(3), CAMERASETTING::ColorGainG2);
    EXPECT_EQ(ClampColorGain(camera, 1, -4), 0);
}

TEST(CameraSettingRange, TheCameraIsSentNoMoreThanItsModelsWidth)
{
    // The width the range keeps to is the one the camera's setters narrow to.
    CCameraContext camera;
    CRecordingUsb2* usb2 = InstallUsb2(camera, 3);
    camera.SetGlobalGain(1000);
    EXPECT_EQ(usb2->Calls().back(), "SetGlobalGain(255)");
    EXPECT_EQ(GlobalGainBits(camera), 8);
    EXPECT_EQ(ColorGainBits(camera), 8);
    EXPECT_EQ(ExposureTimeBits(camera), 16);
    CCameraContext disk;
    InstallSimUsb3Disk(disk, CAMKIND_QP32_USB3);
    EXPECT_EQ(GlobalGainBits(disk), 16);
    EXPECT_EQ(ColorGainBits(disk), 16);
    EXPECT_EQ(ExposureTimeBits(disk), 32);
}

TEST(CameraSettingRange, ExposureSecondsKeepWithinTheCamerasRangeInSeconds)
{
    // A USB3-J5 camera taking 10 us to 10 s.
    CCameraContext j5;
    CRecordingJ5* head = InstallJ5(j5, CAMKIND_IMX226_J5);
    for (const char* op : {"GetExposureSecMin", "GetExposureSecMax"})
        head->SetAnswer(op, 1);
    head->SetOutput("GetExposureSecMin", 1e-5);
    head->SetOutput("GetExposureSecMax", 10.0);
    // A camera without seconds.
    CCameraContext plain;
    DiskQP32(plain);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        CCameraContext* camera;
        double seconds;
        double kept;
    } cases[] = {
        {&j5, 0.5, 0.5},   {&j5, 20.0, 10.0}, {&j5, -3.0, 1e-5},   {&j5, inf, 10.0},    {&j5, -inf, 1e-5},
        {&j5, nan, 1e-5},  {&plain, 20.0, 20.0}, {&plain, -3.0, -3.0}, {&plain, inf, 0.0}, {&plain, nan, 0.0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClampExposureSeconds(*c.camera, c.seconds), c.kept) << (c.camera == &j5 ? "J5 " : "") << c.seconds;
}
