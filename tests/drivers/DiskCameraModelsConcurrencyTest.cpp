// Every built disk camera model streams from its simulated camera: frames
// with rising stamps reach the caller; the sensors that send a frame per
// request get one start command per frame.
#include "drivers/direct/RadUvaHN28USB3Sdk.h"
#include "drivers/direct/RadUvaHN63USB3Sdk.h"
#include "drivers/direct/RadUvaHN79USB3Sdk.h"
#include "drivers/direct/RadUvaQH28USB3Sdk.h"
#include "drivers/direct/RadUvaQH32USB3Sdk.h"
#include "drivers/direct/RadUvaQN76USB3Sdk.h"
#include "drivers/direct/RadUvaQP32USB3Sdk.h"
#include "drivers/direct/RadUvaRK64USB3Sdk.h"
#include "drivers/direct/RadUvaRN83USB3Sdk.h"
#include "tests/drivers/DiskCameraSupport.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace zmtest;

namespace {

// Runs a table of camera models through the same capture: find the device, set a window where the
// model has one, start, fetch three frames, stop. A row names the class to build and the traits of
// the simulated disk behind it, such as its chip number, 16-bit registers and whether a start
// command yields one frame. The first four bytes of a frame carry a rising stamp, which tells a
// new frame from one delivered twice. For models started frame by frame, the disk's own counters
// are compared at the end.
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

// Models whose behaviour depends on the chip appear twice. With the switching chip they expect a
// start command per frame; with 0x1234, which stands for any other, they stream without.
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

}  // namespace

TEST(DiskCameraModelsConcurrency, EachModelStreamsRisingStamps)
{
    for (const STREAMCASE& c : kCases) {
        CWatchdog watchdog;
        CCountedSleeps sleeps;
        // Declared before the camera, so the camera is destroyed first, while the simulated disks
        // it talks to still exist.
        CDiskBench bench;
        // The two window register numbers are passed just for models whose frames follow the
        // window; 0 stands for none.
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
        // Sized from GetROI after the window is set, at one byte per pixel, so that the buffer
        // matches the frames about to arrive.
        std::vector<uint8_t> frame(size_t(width) * size_t(height));
        ASSERT_EQ(camera->StartCapture(), 0) << c.name;
        // Starts at 0, so the first stamp must be at least 1. Frames may be skipped but not
        // repeated: 1, 4, 5 passes and 1, 1, 2 fails.
        uint32_t last = 0;
        for (int32_t round = 0; round < 3; ++round) {
            // 2 means still waiting. Waiting for anything else, rather than for 3, lets an error
            // code end the wait and fail in the next line. A ready frame has to stay ready when
            // asked for again.
            Await([&] { return camera->WaitForFrame() != 2; });
            ASSERT_EQ(camera->WaitForFrame(), 3) << c.name;
            ASSERT_EQ(camera->GetLatestFrame(frame.data(), 0, 0, 0), 0) << c.name;
            uint32_t stamp = 0;
            std::memcpy(&stamp, frame.data(), sizeof stamp);
            EXPECT_GT(stamp, last) << c.name;
            last = stamp;
        }
        EXPECT_EQ(camera->StopCapture(), 0) << c.name;
        if (c.framePerStart) {
            // One start runs ahead of the reads: after an image is read the next is already
            // requested, so three reads go with four starts. The counts are compared after
            // StopCapture.
            EXPECT_EQ(disk.StartCommands(), disk.ImageReads() + 1) << c.name;
        }
    }
}
