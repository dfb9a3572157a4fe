/*
 * Checks the life of the driver object a camera context holds: an empty record, release with its
 * resets, and release during capture. Compile-time assertions also pin the signatures of three J5
 * operations, so a changed type stops the build.
 */
#include "camera/CameraContext.h"

#include "tests/support/RecordingDrivers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <type_traits>

// The USB3-J5 operations that camera start-up calls, with their types.
static_assert(std::is_same_v<decltype(&CRadUvaU3J5Base::SetHdrMode), int32_t (CRadUvaU3J5Base::*)(int32_t)>);
static_assert(std::is_same_v<decltype(&CRadUvaU3J5Base::IsSensorTempOffsetAvailable),
                             int32_t (CRadUvaU3J5Base::*)()>);
static_assert(std::is_same_v<decltype(&CRadUvaU3J5Base::GetSensorTempOffset),
                             int32_t (CRadUvaU3J5Base::*)(double*)>);

namespace {

TEST(CameraContext, FreshRecordHoldsNothing)
{
    CCameraContext camera;
    EXPECT_EQ(camera.m_Kind, 0);
    EXPECT_FALSE(camera.HasSdkObject());
    EXPECT_EQ(camera.m_DeviceNames[9][0], 0);
    // Releasing an empty record has to be harmless and leave the kind at 0.
    camera.ReleaseCamera();
    EXPECT_EQ(camera.m_Kind, 0);
}

TEST(CameraContext, ReleaseDeletesTheDriverObject)
{
    CCameraContext camera;
    zmtest::InstallRoic(camera);
    // Dirty a drive entry and a name first, so the zeros checked after the release prove a reset.
    camera.m_DriveList[3] = 4;
    camera.m_DeviceNames[1][0] = u'x';
    EXPECT_TRUE(camera.HasSdkObject());
    // The object is still held here, so the false answer shows that the kind counts too, not just
    // the pointer. Kind 2 is put back before the release.
    camera.m_Kind = -1;
    EXPECT_FALSE(camera.HasSdkObject());
    camera.m_Kind = 2;
    EXPECT_EQ(camera.DestroySdkObject(), 1);
    EXPECT_EQ(camera.m_pRoic, nullptr);
    EXPECT_EQ(camera.m_Kind, 0);
    EXPECT_EQ(camera.m_DriveList[3], 0);
    EXPECT_EQ(camera.m_DeviceNames[1][0], 0);
}

// Releasing the camera while the ROIC head's capture thread runs: the
// object stops and joins its thread before it goes away.
TEST(CameraContext, ReleaseStopsTheRoicCaptureThread)
{
    CCameraContext camera;
    CRoic64Sdk* roic = zmtest::InstallRoic(camera);
    EXPECT_EQ(roic->StartCapture(), 0);
    EXPECT_EQ(camera.DestroySdkObject(), 1);
    EXPECT_EQ(camera.m_pRoic, nullptr);
}

}  // namespace
