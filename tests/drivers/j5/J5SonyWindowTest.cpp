// A Sony head opened by the camera object with its own sensor driver: the
// capture window set through the camera reaches the sensor and the FPGA, and
// the frames the head sends have the window's size.
#include "drivers/j5/RadUvaU3J5Base.h"
#include "tests/drivers/j5/J5CameraSupport.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace zmtest;

TEST(J5SonyWindow, AnImx250HeadSendsFramesOfItsWindow)
{
    CWatchdog watchdog(std::chrono::seconds(30));
    CJ5Bench bench;
    auto chip = std::make_shared<CSimSensorChip>(2, 1);
    J5HEAD head = OpenJ5Head(bench, 0x31B0, [&](CSimFx3Device& device) { device.AddI2cDevice(0x48, chip); });
    CRadUvaU3J5Base& camera = *head.camera;
    ASSERT_NE(camera.Sensor(), nullptr);
    ASSERT_EQ(camera.Sensor()->Class(), SENSOR_IMX250);
    head.device->ActAsHead(camera.Sensor()->m_Geometry.m_ReadoutOrientation);

    ASSERT_EQ(camera.SetROI(64, 32, 640, 480, 0), 1);
    EXPECT_EQ(chip->m_Registers[0x514] | chip->m_Registers[0x515] << 8, 640u);
    EXPECT_EQ(chip->m_Registers[0x516] | chip->m_Registers[0x517] << 8, 480u);
    ASSERT_EQ(camera.SnapShot(), 0);
    EXPECT_EQ(camera.GetFrameBytes(), 640u * 480u);
    EXPECT_EQ(head.Fpga().m_Registers[68] | head.Fpga().m_Registers[69] << 8, 640);
    EXPECT_EQ(head.Fpga().m_Registers[64] | head.Fpga().m_Registers[65] << 8, 480);
    std::vector<uint8_t> frame(640 * 480);
    EXPECT_EQ(camera.SnapShotToBuffer(frame.data(), 0, 0, 0, 1), 0);
    // Every row carries its number in bytes 4 and 5: 480 rows of 640 bytes.
    std::vector<uint16_t> rows;
    for (size_t row = 0; row < 480; ++row)
        rows.push_back(uint16_t(frame[row * 640 + 4] | frame[row * 640 + 5] << 8));
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows.front(), 0);
    EXPECT_EQ(rows.back(), 479);
    EXPECT_TRUE(std::adjacent_find(rows.begin(), rows.end()) == rows.end());
}
