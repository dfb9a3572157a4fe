// Every built disk camera model streams from its simulated camera: frames
// with rising stamps reach the caller; the sensors that send a frame per
// request get one start command per frame.
#include "drivers/disk/RadUvaHN28USB3Sdk.h"
#include "drivers/disk/RadUvaHN63USB3Sdk.h"
#include "drivers/disk/RadUvaHN79USB3Sdk.h"
#include "drivers/disk/RadUvaQH28USB3Sdk.h"
#include "drivers/disk/RadUvaQH32USB3Sdk.h"
#include "drivers/disk/RadUvaQN76USB3Sdk.h"
#include "drivers/disk/RadUvaQP32USB3Sdk.h"
#include "drivers/disk/RadUvaRK64USB3Sdk.h"
#include "drivers/disk/RadUvaRN34USB3Sdk.h"
#include "drivers/disk/RadUvaRN83USB3Sdk.h"
#include "tests/drivers/disk/DiskCameraSupport.h"
#include "tests/support/FakeClock.h"
#include "tests/support/Sanitized.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <future>

using namespace zmtest;

namespace {

struct STREAMCASE {
    const char* name;
    int32_t kind;
    std::function<std::unique_ptr<CRadUvaUSB3Lib>()> make;
    uint16_t chip;
    bool registers16;
    bool framePerStart;
    bool freeRunning;
    bool window;  // streams a 640 x 480 window its frames follow
    int32_t rowBytes = 0;
};

template <typename T>
std::unique_ptr<CRadUvaUSB3Lib> Make()
{
    return std::make_unique<T>();
}

const STREAMCASE kCases[] = {
    {"QH32", 34, &Make<CRadUvaQH32USB3Sdk>, QH32_SWITCHING_CHIP, true, true, false, false},
    {"QH32 other chip", 34, &Make<CRadUvaQH32USB3Sdk>, 0x1234, false, false, false, false},
    {"QP32", 35, &Make<CRadUvaQP32USB3Sdk>, 0, false, false, false, true},
    {"RK64", 36, &Make<CRadUvaRK64USB3Sdk>, RK64_SWITCHING_CHIP, true, true, false, true},
    {"RK64 other chip", 36, &Make<CRadUvaRK64USB3Sdk>, 0x1234, true, false, false, true},
    {"QH28", 37, &Make<CRadUvaQH28USB3Sdk>, QH28_SWITCHING_CHIP, true, true, false, true},
    {"QH28 other chip", 37, &Make<CRadUvaQH28USB3Sdk>, 0x1234, true, false, false, true},
    {"QN76", 38, &Make<CRadUvaQN76USB3Sdk>, 0, true, false, true, false, 672},
    {"HN28", 39, &Make<CRadUvaHN28USB3Sdk>, 0, false, false, true, false},
    {"RN83", 40, &Make<CRadUvaRN83USB3Sdk>, 0, false, false, true, false},
    {"HN63", 41, &Make<CRadUvaHN63USB3Sdk>, 0, true, false, true, false},
    {"HN79", 42, &Make<CRadUvaHN79USB3Sdk>, 0, true, false, true, false},
};

// The RN83, HN63 and HN79 capture and set as the HN28 does, with their
// base's code alone: under ThreadSanitizer, which looks at how the capture
// thread meets its caller, the HN28 stands for them.
bool LeftToTheHN28UnderThreadSanitizer(int32_t kind)
{
    return kUnderThreadSanitizer && (kind == 40 || kind == 41 || kind == 42);
}

}  // namespace

TEST(DiskCameraModelsConcurrency, EachModelStreamsRisingStamps)
{
    for (const STREAMCASE& c : kCases) {
        if (LeftToTheHN28UnderThreadSanitizer(c.kind))
            continue;
        CWatchdog watchdog;
        CCountedSleeps sleeps;
        CDiskBench bench;
        SIMDISKMODEL model = ModelOfKind(c.kind, c.window ? 0x034C : 0, c.window ? 0x034E : 0);
        model.chipVersion = c.chip;
        model.registers16 = c.registers16;
        model.framePerStart = c.framePerStart;
        model.freeRunning = c.freeRunning;
        model.rowBytes = c.rowBytes;
        CSimDiskCamera& disk = bench.disks.AddCamera(DiskCameraModelOf(c.kind)->pattern, model);
        std::unique_ptr<CRadUvaUSB3Lib> camera = c.make();
        ASSERT_EQ(camera->GetMaxDeviceCount(), 1) << c.name;
        if (c.window) {
            ASSERT_EQ(camera->SetROI(0, 0, 640, 480, 0), 0) << c.name;
        }
        int32_t x, y, width, height, mode;
        camera->GetROI(&x, &y, &width, &height, &mode);
        std::vector<uint8_t> frame(size_t(width) * size_t(height));
        ASSERT_EQ(camera->StartCapture(), 0) << c.name;
        uint32_t last = 0;
        for (int32_t round = 0; round < 3; ++round) {
            ASSERT_TRUE(Await([&] { return camera->WaitForFrame() != 2; }, "the camera's answer to a frame wait"));
            ASSERT_EQ(camera->WaitForFrame(), 3) << c.name;
            ASSERT_EQ(camera->GetLatestFrame(frame.data(), 0, 0, 0), 0) << c.name;
            uint32_t stamp = 0;
            std::memcpy(&stamp, frame.data(), sizeof stamp);
            EXPECT_GT(stamp, last) << c.name;
            last = stamp;
        }
        EXPECT_EQ(camera->StopCapture(), 0) << c.name;
        camera->CloseDevice();  // as the camera's owner does: the thread has ended
        // Each frame is read after a start of its own, and the start of the
        // frame the stop cut short was sent. A frame whose status did not come
        // within the time-out (a busy machine) is started again.
        if (c.framePerStart) {
            EXPECT_GE(disk.StartCommands(), disk.ImageReads() + 1) << c.name;
        }
    }
}

// A frame read held past the pause's second: no setter of any model writes
// a register; each answers its failure (20 for window and mirrors, 0 for
// the others, 1 where the model refuses the operation anyway).
TEST(DiskCameraModelsConcurrency, NoSetterWritesWhileCaptureDoesNotPause)
{
    const struct {
        const char* name;
        int32_t kind;
        std::function<std::unique_ptr<CRadUvaUSB3Lib>()> make;
        bool registers16, freeRunning;
        uint16_t colorRegister;
        // SetROI, SetMirrorH, SetMirrorV, SetExposureTime, SetGlobalGain, SetColorGain
        std::vector<int32_t> failures;
    } cases[] = {
        {"QH28", 37, &Make<CRadUvaQH28USB3Sdk>, true, false, 0x3056, {20, 0, 20, 0, 0, 0}},
        {"QH32", 34, &Make<CRadUvaQH32USB3Sdk>, false, false, 43, {20, 1, 20, 0, 0, 0}},
        {"HN28", 39, &Make<CRadUvaHN28USB3Sdk>, false, true, 0x3056, {1, 1, 1, 0, 0, 0}},
        {"HN79", 42, &Make<CRadUvaHN79USB3Sdk>, true, true, 0x3056, {1, 1, 1, 0, 0, 0}},
        {"RN34", 46, &Make<CRadUvaRN34USB3Sdk>, true, false, 0x3056, {20, 1, 1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        if (LeftToTheHN28UnderThreadSanitizer(c.kind))
            continue;
        CWatchdog watchdog;
        CFakeClock clock;
        CDiskBench bench;
        SIMDISKMODEL model = ModelOfKind(c.kind);
        model.chipVersion = 0x1234;  // polls the status sector
        model.registers16 = c.registers16;
        model.freeRunning = c.freeRunning;
        CSimDiskCamera& disk = bench.disks.AddCamera(DiskCameraModelOf(c.kind)->pattern, model);
        std::unique_ptr<CRadUvaUSB3Lib> camera = c.make();
        ASSERT_EQ(camera->StartCapture(), 0) << c.name;
        ASSERT_TRUE(Await([&] { return camera->WaitForFrame() != 2; }, "the camera's answer to a frame wait"));
        disk.HoldReads(0);
        ASSERT_TRUE(Await([&] { return disk.IsHolding(); }, "the held image read"));
        const size_t writes = disk.RegisterWrites().size();
        const std::function<int32_t()> setters[] = {
            [&] { return camera->SetROI(0, 0, 64, 48, 1); }, [&] { return camera->SetMirrorH(1); },
            [&] { return camera->SetMirrorV(1); },           [&] { return camera->SetExposureTime(9); },
            [&] { return camera->SetGlobalGain(9); },        [&] { return camera->SetColorGain(c.colorRegister, 9); },
        };
        for (size_t i = 0; i < std::size(setters); ++i) {
            std::future<int32_t> answer = std::async(std::launch::async, setters[i]);
            ASSERT_TRUE(Await([&] { return answer.wait_for(std::chrono::milliseconds(1)) == std::future_status::ready; },
                              "the answer of setter " + std::to_string(i), [&] { clock.Advance(50); }))
                << c.name;
            EXPECT_EQ(answer.get(), c.failures[i]) << c.name << " setter " << i;
            EXPECT_EQ(camera->State(), USB3DISK_RUNNING) << c.name;
        }
        EXPECT_EQ(disk.RegisterWrites().size(), writes) << c.name;
        disk.ReleaseReads();
        EXPECT_EQ(camera->StopCapture(), 0) << c.name;
    }
}
