// The program's maker of driver objects: which disk-interface camera and
// USB2 classes it makes.
#include "camera/SdkClassTable.h"
#include "camera/SdkObjectMaker.h"
#include "drivers/disk/DiskCameraModels.h"
#include "drivers/disk/RadUvaUSB3Lib.h"
#include "tests/support/SimDiskCamera.h"
#include "tests/support/SimUsb2Device.h"
#include "tests/support/SimUsbBackend.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Usb2TestModel.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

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

// The program makes the USB2 model classes that are built (the converter
// boxes, with their ring count, the KEZ-board CMOS, CCD and timing-programme
// models and the plain models) and no other, while the
// test maker makes the test model for the HN78's class besides them.
TEST(SdkObjectMaker, MakesTheBuiltUsb2ClassesOnlyAndTheTestMakerTheTestModel)
{
    const std::set<std::string> built = {
        "CRadUvaYH48KEZSdk", "CRadUvaHN78KEZSdk", "CRadUvaKP59KEZSdk", "CRadUvaQK24KEZSdk", "CRadUvaNP47KEZSdk",
        "CRadUvaQH32KEZSdk", "CRadUvaQP32KEZSdk", "CRadUvaRK64KEZSdk", "CRadUvaYH26KEZSdk", "CRadUvaHN78Sdk",
        "CRadUvaKP47Sdk",    "CRadUvaNP47Sdk",    "CRadUvaQH32Sdk",    "CRadUvaYK86Sdk",    "CRadUvaQK54Sdk",
        "CRadUvaRH54Sdk",    "CRadUvaRP24Sdk",    "CRadUvaY34Sdk",     "CRadUvaKP67Sdk",    "CRadUvaQP32Sdk",
        "CRadUvaRK64Sdk",    "CRadUvaHN72Sdk",    "CRadUvaYH48Sdk",    "CRadUvaNH82Sdk",    "CRadUvaYP34Sdk",
        "CRadUvaPK65Sdk",    "CRadUvaQK49Sdk",    "CRadUvaRP35Sdk",    "CRadUvaYK83Sdk",    "CRadUvaHN67Sdk",
        "CRadUvaNH24Sdk",    "CRadUvaQH39Sdk",    "CRadUvaQH47Sdk",    "CRadUvaQH36Sdk",    "CRadUvaQN84Sdk",
        "CRadUvaRN83Sdk",    "CRadUvaHN63Sdk",    "CRadUvaHN83Sdk",    "CRadUvaNH96Sdk",    "CRadUvaNP36Sdk",
        "CRadUvaRN39Sdk",    "CRadUvaHN36Sdk",    "CRadUvaQN93KEZSdk", "CRadUvaRP78KEZSdk", "CRadUvaYN47KEZSdk",
        "CRadUvaYH62KEZSdk", "CRadUvaY29UVKEZSdk", "CRadUvaNH94KEZSdk", "CRadUvaQK43KEZSdk", "CRadUvaQN76KEZSdk",
        "CRadUvaRH47KEZSdk", "CRadUvaHN63KEZSdk", "CRadUvaNP36KEZSdk", "CRadUvaHN79KEZSdk", "CRadUvaRH24KEZSdk",
        "CRadUvaRH43KEZSdk", "CRadUvaQ75SWIRKEZSdk", "CRadUvaY26ZELTSdk", "CRadUvaY42ZELTSdk", "CRadUvaY42REDESdk",
        "CRadUvaPK74ZELTSdk", "CRadUvaPK74ZELTTECSdk"};
    CFakeClock clock;
    CSimUsbBackend usb(clock);
    CSdkObjectMaker program;
    CUsb2TestMaker tests;
    for (int32_t kind = 0; kind < CAMKIND_COUNT; ++kind) {
        const SDKCLASS* row = FindSdkClass(kind);
        if (!row || row->family != CAMFAMILY::Usb2)
            continue;
        const bool box = kind == 129 || kind == 130;
        const bool builtClass = box || built.count(row->className) == 1;
        const std::unique_ptr<CZCMSdkLib> made = program.MakeUsb2(row->className, row->argument);
        EXPECT_EQ(made != nullptr, builtClass) << row->className;
        if (made && box) {
            EXPECT_EQ(made->m_RingCount, 10) << row->className;
        }
        const bool testModel = std::string(row->className) == CUsb2TestModel::kClassName;
        EXPECT_EQ(tests.MakeUsb2(row->className, row->argument) != nullptr, testModel || builtClass)
            << row->className;
    }
    EXPECT_EQ(program.MakeUsb2("CRadUvaNoSuchSdk", 0), nullptr);
    const std::unique_ptr<CZCMSdkLib> test = tests.MakeUsb2(CUsb2TestModel::kClassName, 0);
    EXPECT_NE(dynamic_cast<CUsb2TestModel*>(test.get()), nullptr);
}

// The test model opens as a plain model: unit 0 probed by its tags, reset
// once, the full 1280 x 1024 window in the HN78's transfer geometry and
// sensor window, the trigger off.
TEST(SdkObjectMaker, TheTestModelOpensUnitZeroAtTheFullWindow)
{
    CFakeClock clock;
    CSimUsbBackend usb(clock);
    const auto device =
        usb.AddPeripheral(std::make_shared<CSimUsb2Device>(SIMUSB2MODEL{CUsb2TestModel::kDeviceBase}, 0));
    {
        std::lock_guard<std::mutex> guard(device->Lock());
        device->m_Sensor[30] = 0x1FF;
    }
    const std::unique_ptr<CZCMSdkLib> camera = MakeUsb2TestModel(CUsb2TestModel::kClassName);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->IsDevicePresent(0), 1);
    EXPECT_EQ(camera->IsDevicePresent(1), 0);
    EXPECT_EQ(camera->m_RawWidth, 1524);
    EXPECT_EQ(camera->m_OffsetX, 241);
    EXPECT_EQ(camera->m_ActiveWidth, 1280);
    EXPECT_EQ(camera->m_RawLines, 1044);
    EXPECT_EQ(camera->m_ActiveLines, 1024);
    EXPECT_EQ(camera->m_RingCount, 10);
    EXPECT_EQ(camera->m_BayerPhase, 0);
    EXPECT_EQ(camera->Open(0), 0);  // again: no second reset
    std::lock_guard<std::mutex> guard(device->Lock());
    EXPECT_EQ(device->m_Resets, 1);
    EXPECT_EQ(device->m_Sensor[1], 12u);
    EXPECT_EQ(device->m_Sensor[2], 20u);
    EXPECT_EQ(device->m_Sensor[3], 1023u);
    EXPECT_EQ(device->m_Sensor[4], 1279u);
    EXPECT_EQ(device->m_Sensor[30], 0xC3u);  // sub-sampling bits and trigger bit 8 cleared
    EXPECT_EQ(device->m_FrameSize, 1524u * 1024u);  // lines up to the last active one
}
