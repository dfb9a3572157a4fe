#include "camera/CameraContext.h"

#include "tests/support/RecordingDrivers.h"

#include <gtest/gtest.h>

namespace {

TEST(CameraContext, FreshRecordHoldsNothing)
{
    CCameraContext camera;
    EXPECT_EQ(camera.m_Kind, 0);
    EXPECT_FALSE(camera.HasSdkObject());
    EXPECT_EQ(camera.m_DeviceNames[9][0], 0);
    camera.ReleaseCamera();
    EXPECT_EQ(camera.m_Kind, 0);
}

TEST(CameraContext, ReleaseDeletesTheDriverObject)
{
    CCameraContext camera;
    camera.m_pRoic = std::make_unique<zmtest::CRecordingRoic>();
    camera.m_Kind = 2;
    camera.m_DriveList[3] = 4;
    camera.m_DeviceNames[1][0] = u'x';
    EXPECT_TRUE(camera.HasSdkObject());
    camera.m_Kind = -1;
    EXPECT_FALSE(camera.HasSdkObject());
    camera.m_Kind = 2;
    EXPECT_EQ(camera.DestroySdkObject(), 1);
    EXPECT_EQ(camera.m_pRoic, nullptr);
    EXPECT_EQ(camera.m_Kind, 0);
    EXPECT_EQ(camera.m_DriveList[3], 0);
    EXPECT_EQ(camera.m_DeviceNames[1][0], 0);
}

}  // namespace
