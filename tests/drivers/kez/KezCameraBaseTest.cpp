// The KEZ-board camera base: the slots every KEZ model has, the 8/16-bit
// selection table, the configuration memory, construction without a log
// file, and Open on a unit that is not there.
#include "drivers/kez/RadUvaHN78KEZSdk.h"
#include "drivers/kez/RadUvaKP59KEZSdk.h"
#include "drivers/kez/RadUvaQH28KEZSdk.h"
#include "drivers/kez/RadUvaQH32KEZSdk.h"
#include "drivers/kez/RadUvaQK24KEZSdk.h"
#include "drivers/kez/RadUvaQP32KEZSdk.h"
#include "drivers/kez/RadUvaRK64KEZSdk.h"
#include "drivers/kez/RadUvaYH48KEZSdk.h"
#include "platform/UserFolders.h"
#include "tests/drivers/kez/KezTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

using namespace zmtest;

TEST(KezCameraBase, ANewObjectAnswersItsBaseSlotsAndWritesNoLog)
{
    CKezRig<CRadUvaHN78KEZSdk> rig(76);
    CZCMSdkLibKEZ& kez = *rig.camera;
    EXPECT_EQ(kez.GetAttribute1(), 1);
    EXPECT_EQ(kez.GetAttribute2(), 1);
    EXPECT_EQ(kez.IsExposureUnitsSupported(), 0);
    EXPECT_EQ(kez.IsExposureSecondsSupported(), 0);
    // The two getters treat their output differently when they return 0: the seconds value stays
    // at the 7.5 passed in, while the units value is overwritten with 0. The non-zero starting
    // values make that difference visible.
    double seconds = 7.5;
    EXPECT_EQ(kez.GetExposureSeconds(&seconds), 0);
    EXPECT_EQ(seconds, 7.5);
    int32_t units = 9;
    EXPECT_EQ(kez.GetExposureUnits(&units), 0);
    EXPECT_EQ(units, 0);
    EXPECT_EQ(kez.Reserved14(), 0);
    EXPECT_EQ(kez.GetPertierVoltage(), 0);
    EXPECT_EQ(kez.SetPertierVoltage(3), 0);
    EXPECT_EQ(kez.IsSensorTemperatureAvailable(), 0);
    uint16_t version = 1, year = 1;
    uint8_t month = 1, day = 1;
    EXPECT_EQ(kez.GetDeviceInfo(&version, &year, &month, &day), 0);
    const std::filesystem::path log(std::u16string(kez.DebugLogPath()));
    EXPECT_EQ(log.filename(), "DEBUGLOG.txt");
    EXPECT_EQ(log.parent_path(), std::filesystem::path(std::u16string(GetProgramFolder())));
    // A log write is attempted before the file is looked for, so the check covers WriteDebugLog
    // itself and not just construction.
    kez.WriteDebugLog(u"text");
    EXPECT_FALSE(std::filesystem::exists(log));
}

// Slot 6 by variant and flag: the transfer mode always says 16 bits, FPGA
// register 14 takes the model's value; QH32-KEZ then starts one transfer.
TEST(KezCameraBase, TheDepthSelectionFollowsTheModelsTable)
{
    // One model's row. wide and narrow are appended as they stand to the register 14 block (0E in
    // hex) for flag 1 and flag 0, so a value carries its own leading space.
    struct CASE {
        const char* name;
        std::function<std::vector<std::string>()> run;  // flag 1, then flag 0
        const char* wide;
        const char* narrow;
        bool start;
    };
    // The null pointer passed as tag only carries the camera type and is not dereferenced. The rig
    // is made inside the returned lambda, so each row gets its own camera and transcript when run
    // is called.
    auto slot6 = [](auto* tag, int32_t kind) {
        return [kind]() {
            CKezRig<std::remove_pointer_t<decltype(tag)>> rig(kind, 0, false);
            rig.BuildOffBus();
            EXPECT_EQ(rig.camera->SetTransfer16Bit(1), 1);
            EXPECT_EQ(rig.camera->m_Transfer16Bit, 1);
            EXPECT_EQ(rig.camera->SetTransfer16Bit(0), 1);
            EXPECT_EQ(rig.camera->m_Transfer16Bit, 0);
            return rig.Lines();
        };
    };
    const CASE cases[] = {
        {"YH48-KEZ", slot6((CRadUvaYH48KEZSdk*)nullptr, 75), " 01", "", false},
        {"HN78-KEZ", slot6((CRadUvaHN78KEZSdk*)nullptr, 76), " 01", "", false},
        {"KP59-KEZ", slot6((CRadUvaKP59KEZSdk*)nullptr, 77), " 01", "", false},
        {"QK24-KEZ", slot6((CRadUvaQK24KEZSdk*)nullptr, 78), " 05", " 04", false},
        {"QH32-KEZ", slot6((CRadUvaQH32KEZSdk*)nullptr, 80), " 85", " 84", true},
        {"QP32-KEZ", slot6((CRadUvaQP32KEZSdk*)nullptr, 81), " 85", " 84", false},
        {"RK64-KEZ", slot6((CRadUvaRK64KEZSdk*)nullptr, 82), " 05", " 04", false},
        {"QH28-KEZ", slot6((CRadUvaQH28KEZSdk*)nullptr, 83), " 05", " 04", false},
    };
    for (const CASE& c : cases) {
        // Both flag calls land in one transcript, flag 1 first. For QH32-KEZ that gives 0A 01, 25
        // 0E 85, 01, then 0A 01, 25 0E 84, 01, with each start 2 ms after its register write.
        std::vector<std::string> expected;
        for (const char* value : {c.wide, c.narrow}) {
            expected.push_back("+0 0A 01");
            expected.push_back(std::string("+0 25 0E") + value);
            if (c.start)
                expected.push_back("+2 01");
        }
        EXPECT_EQ(c.run(), expected) << c.name;
    }
}

TEST(KezCameraBase, IoBytesAreTheConfigurationMemory)
{
    CKezRig<CRadUvaHN78KEZSdk> rig(76);
    {
        // The inner block releases the device's mutex before the camera starts talking to that
        // same device.
        std::lock_guard<std::mutex> guard(rig.sim.device->Lock());
        // Io address 5 is board address 0x1800 + 5 = 0x1805. The byte at 0x1900 lies just past
        // 0x18FF, the address that ReadIo(0xFF) sends.
        rig.sim.device->m_Board[0x1805] = 0x5C;
        rig.sim.device->m_Board[0x1900] = 0x77;
    }
    rig.Forget();
    uint8_t byte = 0;
    EXPECT_EQ(rig.camera->ReadIo(5, &byte), 1);
    EXPECT_EQ(byte, 0x5C);
    EXPECT_EQ(rig.camera->ReadIo(0xFF, &byte), 1);
    EXPECT_EQ(rig.camera->WriteIo(5, 0xAA), 1);
    // A read starts with 41 and a write with 40; 18 05 is the board address and AA the byte
    // stored. The +12 shows that an access following another one goes out 12 ms later.
    EXPECT_EQ(rig.Lines(), (std::vector<std::string>{"+0 41 51 02 01 18 05", "+12 41 51 02 01 18 FF",
                                                     "+12 40 51 03 18 05 AA"}));
    std::lock_guard<std::mutex> guard(rig.sim.device->Lock());
    EXPECT_EQ(rig.sim.device->m_Board[0x1805], 0xAA);
}

// A unit that cannot be opened answers 19 (so start-up offers the picker);
// a unit above 8 answers 22 before anything is sent.
TEST(KezCameraBase, OpenOfAUnitThatIsNotThereFails)
{
    CKezRig<CRadUvaHN78KEZSdk> rig(76);
    // Dropping the construction traffic here lets the later count of 0 cover both failed opens.
    rig.Forget();
    EXPECT_EQ(rig.camera->Open(1), USB2_ERR_FRAME);
    EXPECT_EQ(rig.camera->Open(9), USB2_ERR_UNIT);
    EXPECT_EQ(rig.Sent(), 0u);
    // Unit 0 still opens afterwards, so neither failure leaves the camera object unusable.
    EXPECT_EQ(rig.camera->Open(0), 0);
}

// Built without a camera: the object exists, its operations fail one by one.
TEST(KezCameraBase, ConstructionWithoutACameraStillMakesTheObject)
{
    // The order of declaration matters: the camera is destroyed first, while the backend and the
    // clock it runs on still exist. No device is added to the backend, so even unit 0 is absent.
    CFakeClock clock;
    CSimUsbBackend usb{clock};
    CRadUvaQK24KEZSdk camera;
    EXPECT_EQ(camera.IsDevicePresent(0), 0);
    EXPECT_EQ(camera.Open(0), USB2_ERR_FRAME);
    EXPECT_EQ(camera.SetGlobalGain(3), 0);
}
