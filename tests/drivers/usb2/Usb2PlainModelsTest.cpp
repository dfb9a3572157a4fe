// The Y34 (timing block) and KP67 (sensor and control words) models, and
// the plain USB2 models made by class name.
#include "drivers/usb2/RadUvaKP67Sdk.h"
#include "drivers/usb2/RadUvaY34Sdk.h"
#include "tests/drivers/usb2/Usb2ModelRig.h"
#include "tests/support/Sanitized.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zmtest;

namespace {

// The command blocks with the code, cut after `bytes` bytes.
std::vector<std::vector<uint8_t>> Blocks(const std::vector<SIMUSB2TRANSFER>& commands, uint8_t code, size_t bytes)
{
    std::vector<std::vector<uint8_t>> blocks;
    for (const SIMUSB2TRANSFER& transfer : commands) {
        // A transfer qualifies by its code alone, and its own first byte stays in the result, so
        // index 0 of each block is the command code. The length is not checked here: bytes may not
        // exceed what a matching transfer holds.
        if (transfer.code == code)
            blocks.emplace_back(transfer.data.begin(), transfer.data.begin() + bytes);
    }
    return blocks;
}

}  // namespace

// Make already opens unit 0, so the timing block is in the transcript before the test calls Open.
// Comparing the whole list, not just its first entry, also proves that the block went out once.
// After the transcript is cleared, a second Open of the same unit succeeds without sending it
// again.
TEST(Usb2Y34, TheFirstOpenOfAUnitSendsTheFirstTimingBlockOnce)
{
    CUsb2ModelRig<CRadUvaY34Sdk> rig("RadUvaY34");
    CRadUvaY34Sdk& model = rig.Make("CRadUvaY34Sdk");
    const std::vector<uint8_t> first{0x31, 0x81, 0x00, 0x80, 0x00, 0x00, 0x00, 0x12, 0x00, 0x00};
    EXPECT_EQ(Blocks(rig.Commands(), 0x31, 10), std::vector<std::vector<uint8_t>>{first});
    rig.device->ClearTranscript();
    EXPECT_EQ(model.Open(0), 0);
    EXPECT_TRUE(Blocks(rig.Commands(), 0x31, 10).empty());
    EXPECT_EQ(model.m_RawWidth, 780);
    EXPECT_EQ(model.m_ActiveLines, 480);
    EXPECT_EQ(model.m_BayerPhase, 2);
}

TEST(Usb2Y34, TimingReversesTheExposureIntoTheBlock)
{
    CUsb2ModelRig<CRadUvaY34Sdk> rig("RadUvaY34");
    CRadUvaY34Sdk& model = rig.Make("CRadUvaY34Sdk");
    // All bits are set beforehand so that the next block shows which of them SetTiming preserves:
    // 0xFF goes out as 0xC0, the low six bits cleared. The byte appears at index 3 of the sent
    // block because the command code takes index 0.
    model.m_TimingBlock[2] = 0xFF;
    rig.device->ClearTranscript();
    EXPECT_EQ(model.SetTiming(0, 1), 1);
    const auto blocks = Blocks(rig.Commands(), 0x31, 10);
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0][3], 0xC0);  // byte 2 keeps bits 6-7
    EXPECT_EQ(blocks[0][4], 0x20);
    EXPECT_EQ(blocks[0][5], 0x00);
    EXPECT_EQ(model.GetExposureTime(), 1u);
    // An exposure beyond the range is accepted and limited, not refused: 9999 reads back as 524.
    // An unknown shutter step is refused with 0, while step 3 is accepted and brings the exposure
    // read back to 462.
    EXPECT_EQ(model.SetExposureTime(9999), 1);
    EXPECT_EQ(model.GetExposureTime(), 524u);
    EXPECT_EQ(model.SetShutterStep(9), 0);
    EXPECT_EQ(model.SetShutterStep(3), 1);
    EXPECT_EQ(model.GetExposureTime(), 462u);
    EXPECT_EQ(model.SetGlobalGain(1000), 1);
    EXPECT_EQ(model.GetGlobalGain(), 767u);
    const auto words = Blocks(rig.Commands(), 0x32, 3);
    ASSERT_FALSE(words.empty());
    // The gain goes out unreversed in the low bits: 1000 is limited to 767, which is 0x2FF, and
    // with 0x400 set above it the word is 0x06FF, high byte first.
    EXPECT_EQ(words.back(), (std::vector<uint8_t>{0x32, 0x06, 0xFF}));
}

TEST(Usb2Kp67, GainAndExposureAreReversedIntoTheirWords)
{
    CUsb2ModelRig<CRadUvaKP67Sdk> rig("KP67");
    CRadUvaKP67Sdk& model = rig.Make("CRadUvaKP67Sdk");
    EXPECT_EQ(model.m_SensorWord & 0x3FFFFF, 0x300000u);
    rig.device->ClearTranscript();
    EXPECT_EQ(model.SetGlobalGain(1), 1);
    EXPECT_EQ(model.SetGlobalGain(600), 1);
    EXPECT_EQ(model.GetGlobalGain(), 511u);
    // Gain bit 0 lands in bit 9 of the word and bit 8 in bit 1, over a fixed 0x3000. So 1 gives
    // 0x3200, and 600, limited to 511 (nine ones), gives 0x33FE.
    EXPECT_EQ(Blocks(rig.Commands(), 0x32, 3),
              (std::vector<std::vector<uint8_t>>{{0x32, 0x32, 0x00}, {0x32, 0x33, 0xFE}}));
    EXPECT_EQ(model.SetExposureTime(1), 1);
    // Exposure bit 0 lands in bit 31, and the low 22 bits checked above must survive the change.
    EXPECT_EQ(model.m_SensorWord, 0x80000000u | 0x300000u);
    EXPECT_EQ(model.SetROI(0, 0, 1600, 1280, 0), 1);
    // The last argument decides whether 1282 rows fit: they are accepted with 1 and refused with
    // 0, where 1280 still passes.
    EXPECT_EQ(model.SetROI(0, 0, 1600, 1282, 1), 1);
    EXPECT_EQ(model.SetROI(0, 0, 1600, 1282, 0), 0);
    EXPECT_EQ(model.m_RawWidth, 2280);
}

TEST(Usb2PlainModels, EachClassNameMakesItsModelOnItsDeviceBase)
{
    struct CASE {
        const char* className;
        const char* base;
    };
    const CASE cases[] = {{"CRadUvaHN78Sdk", "RUvoHN78"},   {"CRadUvaKP47Sdk", "RUvo47KP"},
                          {"CRadUvaNP47Sdk", "RUvo47NP"},   {"CRadUvaQH32Sdk", "RUvo32QH"},
                          {"CRadUvaYK86Sdk", "RadUvaYK86"}, {"CRadUvaQK54Sdk", "RadUvaQK54"},
                          {"CRadUvaRH54Sdk", "RadUvaRH54"}, {"CRadUvaRP24Sdk", "RadUvaRP24"},
                          {"CRadUvaY34Sdk", "RadUvaY34"},   {"CRadUvaKP67Sdk", "KP67"}};
    // No thread runs here: under ThreadSanitizer the first case stands for all.
    for (const CASE& c : FirstUnderThreadSanitizer(cases)) {
        CUsb2ModelRig<> rig(c.base);
        CZCMSdkLib& model = rig.Make(c.className);
        EXPECT_STREQ(model.m_DeviceBaseName, c.base);
        EXPECT_EQ(model.IsDevicePresent(0), 1) << c.className;
        EXPECT_EQ(rig.device->m_Resets, 1) << c.className;
        // The std::string on one side makes this a comparison of text; two const char pointers
        // would compare addresses.
        const bool timingModel = c.base == std::string("RadUvaY34") || c.base == std::string("KP67");
        EXPECT_EQ(model.m_CaptureAlternate.load(), timingModel ? 0 : 1) << c.className;
    }
    // An unknown name and a null name both give an empty pointer, so a caller has to test the
    // result before using it.
    EXPECT_EQ(MakePlainUsb2Model("CRadUvaNoSuchSdk"), nullptr);
    EXPECT_EQ(MakePlainUsb2Model(nullptr), nullptr);
}

TEST(Usb2PlainModels, OpenOfAUnitThatDoesNotOpenAnswers19AndSendsNothing)
{
    {
        // The rig holds unit 0 only. Unit 1 and unit 9 fail with different codes, and neither
        // failure keeps the later Open(0) from succeeding.
        CUsb2ModelRig<CRadUvaY34Sdk> rig("RadUvaY34");
        CRadUvaY34Sdk& model = rig.Make("CRadUvaY34Sdk");
        rig.device->ClearTranscript();
        EXPECT_EQ(model.Open(1), USB2_ERR_FRAME);
        EXPECT_EQ(model.Open(9), USB2_ERR_UNIT);
        EXPECT_TRUE(rig.Commands().empty());
        EXPECT_EQ(model.Open(0), USB2_OK);
    }
    // The camera here has another base name, so the KP67 model finds no unit of its own. The model
    // is declared after the rig and is therefore destroyed before the simulated bus.
    CUsb2ModelRig<CRadUvaKP67Sdk> rig("RUvoOther");
    CRadUvaKP67Sdk absent;  // the constructor's open of an absent unit is ignored
    EXPECT_EQ(absent.Open(0), USB2_ERR_FRAME);
    EXPECT_EQ(absent.Open(0), USB2_ERR_FRAME) << "no flag was set by a unit that never opened";
    EXPECT_TRUE(rig.Commands().empty());
}
