// The program's maker of driver objects: which disk-interface camera
// classes it makes.
#include "camera/SdkObjectMaker.h"
#include "drivers/direct/DiskCameraModels.h"
#include "drivers/direct/RadUvaUSB3Lib.h"
#include "tests/support/SimDiskCamera.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

using namespace zmtest;

TEST(SdkObjectMaker, MakesEveryDiskCameraClass)
{
    CTempFolder folder;
    CSimDiskLister disks(folder.Path());  // no disks
    CSdkObjectMaker maker;
    for (const DISKCAMERAMODEL& row : kDiskCameraModels) {
        const std::unique_ptr<CRadUvaUSB3Lib> camera = maker.MakeUsb3Disk(row.className);
        ASSERT_NE(camera, nullptr) << row.className;
        int32_t x, y, width, height, mode;
        camera->GetROI(&x, &y, &width, &height, &mode);
        EXPECT_EQ(width, row.width) << row.className;
        EXPECT_EQ(height, row.height) << row.className;
        EXPECT_EQ(camera->GetMaxDeviceCount(), 0) << row.className;
        EXPECT_EQ(camera->Open(0), 1) << row.className;
    }
}
