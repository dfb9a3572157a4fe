// The KAI-sensor disk cameras' settings against a simulated timing
// generator: read-out registers written once per mode change or open, gain
// and exposure limits, the gain-control rule.
#include "tests/drivers/disk/KaiTestSupport.h"

#include <gtest/gtest.h>

using namespace zmtest;

namespace {

// The exact write sequence that mode 1 must produce: 0x3000 is cleared before the mode number goes
// to 0x3002 and set again at the end. The tests compare whole vectors, so both the order and the
// count of writes matter.
const WRITES kBinnedReadout = {{0x3000, 0}, {0x3001, 0}, {0x3002, 1}, {0x3000, 1}};

}  // namespace

TEST(DiskCameraKai, TheReadOutIsWrittenOncePerModeChangeAndAfterAnOpen)
{
    CKai rn34(46);
    auto& camera = *rn34.camera;
    EXPECT_EQ(camera.SetROI(0, 0, 3296, 2472, 1), 0);
    // The same window and mode again must add nothing, so the log still holds a single copy of the
    // sequence.
    EXPECT_EQ(camera.SetROI(0, 0, 3296, 2472, 1), 0);
    EXPECT_EQ(rn34.disk.RegisterWrites(), kBinnedReadout);
    // Open makes the driver forget which mode it last wrote. The next SetROI writes the sequence
    // again though nothing changed, and Open adds no register writes of its own.
    EXPECT_EQ(camera.Open(0), 0);
    EXPECT_EQ(camera.SetROI(0, 0, 3296, 2472, 1), 0);
    WRITES twice = kBinnedReadout;
    twice.insert(twice.end(), kBinnedReadout.begin(), kBinnedReadout.end());
    EXPECT_EQ(rn34.disk.RegisterWrites(), twice);
    // A mode above 3 is refused and not kept; the window stays the sensor's.
    EXPECT_EQ(camera.SetROI(0, 0, 100, 100, 17), USB3DISK_REFUSED);
    int32_t x, y, width, height, mode;
    camera.GetROI(&x, &y, &width, &height, &mode);
    EXPECT_EQ(std::vector<int32_t>({x, y, width, height, mode}), std::vector<int32_t>({0, 0, 3296, 2472, 1}));
    EXPECT_EQ(camera.SetROI(0, 0, 3296, 2472, 0), 0);
    EXPECT_EQ(rn34.disk.Word(0x3002), 0);
}

TEST(DiskCameraKai, GainAndExposureFollowEachModelsLimits)
{
    const struct {
        int32_t kind;
        // The written values are what must reach registers 0x0005 and 0x2004 after limiting. For
        // kind 46 a gain of 600 becomes 511, and exposures of 0 and 3000 become 1 and 2523.
        uint32_t gain, gainWritten, exposure, exposureWritten;
    } cases[] = {
        {46, 600, 511, 0, 1},         // RN34
        {46, 100, 100, 3000, 2523},
        {43, 2000, 1023, 1, 2},       // PN35
        {43, 9, 9, 5000, 4453},
        {44, 1024, 1023, 5000, 1267}, // RH67
        {45, 5000, 5000, 0, 0},       // YP65: no limits
        {47, 5000, 5000, 9000, 9000}, // QH34
        {48, 5000, 5000, 0, 0},       // NH47
    };
    for (const auto& c : cases) {
        CKai kai(c.kind);
        EXPECT_EQ(kai.camera->GetGlobalGain(), 0u);
        // The gain and exposure setters answer 1 on success, unlike SetROI, where 0 is success.
        EXPECT_EQ(kai.camera->SetGlobalGain(c.gain), 1);
        // Checked before the exposure is set, so the log holds just the gain's two writes, with
        // the gain control 0x3003 ahead of the gain itself.
        EXPECT_EQ(kai.disk.RegisterWrites(), (WRITES{{0x3003, 1}, {0x0005, uint16_t(c.gainWritten)}})) << "kind " << c.kind;
        EXPECT_EQ(kai.camera->GetGlobalGain(), c.gainWritten);
        EXPECT_EQ(kai.camera->SetExposureTime(c.exposure), 1);
        EXPECT_EQ(kai.disk.Word(0x2004), c.exposureWritten) << "kind " << c.kind;
        EXPECT_EQ(kai.camera->GetExposureTime(), c.exposureWritten);
    }
}

TEST(DiskCameraKai, AFailedGainControlWriteStopsTheGainOfTheLimitedModels)
{
    // Kind 46 limits its gain and kind 47 does not; 300 is below the 511 limit, so only the failed
    // transfer can change the outcome.
    for (const int32_t kind : {46, 47}) {
        CKai kai(kind);
        // The next transfer is the write to 0x3003. Kind 46 then gives up and keeps its old gain
        // of 0, while kind 47 ignores the failure and still writes 300 to 0x0005.
        kai.disk.FailTransfer(1);
        const int32_t result = kai.camera->SetGlobalGain(300);
        if (kind == 46) {
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(kai.disk.RegisterWrites().empty());
            EXPECT_EQ(kai.camera->GetGlobalGain(), 0u);
        } else {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(kai.disk.RegisterWrites(), (WRITES{{0x0005, 300}}));
        }
    }
}
