// The plain USB2 CCD models against a simulated camera whose command-4
// blocks are timing-generator words: windows, triggers, gain and exposure
// setters, the QN84's register words and the QH47's exposure steps.
#include "drivers/usb2/RadUvaHN67Sdk.h"
#include "drivers/usb2/Usb2CcdModel.h"
#include "tests/drivers/usb2/Usb2ModelRig.h"
#include "tests/support/CameraDataFiles.h"
#include "tests/support/Sanitized.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace zmtest;

namespace {

// A camera whose command-4 blocks are timing-generator words.
struct CCcdRig : CUsb2ModelRig<CUsb2CcdModel> {
    // Both flags are fixed here, so a test picks just the base name and the serial format. What a
    // model sends in command-4 blocks is then read back with Timing(register).
    explicit CCcdRig(const std::string& base, int32_t serial = SIMUSB2_REG8)
        : CUsb2ModelRig(SIMUSB2MODEL{base, serial, false, true})
    {
    }
};

}  // namespace

// Each case programs one window on a new model and compares the whole transfer geometry with fixed
// numbers. In the second RP35 case x is 5 and the width 635, yet the offset stays 146: the
// window's origin does not move the place in the raw line where the active pixels start.
TEST(Usb2CcdWindow, EachModelTransfersFromItsFixedPosition)
{
    struct CASE {
        const char* className;
        // The base name is the one the simulated camera carries. Its digits need not match the
        // class: CRadUvaNP36Sdk goes with RUvoPN23 and CRadUvaHN36Sdk with RUvoHN39, so neither
        // name may be changed to look like the other.
        const char* base;
        int32_t x, y, width, height;
        // These are the values expected in m_RawWidth to m_BayerPhase. A phase of -1 means that no
        // number is fixed: the check then compares the member with the model's own
        // GetBayerPhase().
        int32_t line, offsetX, activeWidth, lines, offsetY, activeLines, phase;
        // The window the model keeps can differ from both the request and the transfer: the QH36
        // is asked for 100 x 100, transfers 2894 x 2027 active pixels and keeps 2560 x 1920.
        int32_t keptWidth, keptHeight;
    };
    const CASE cases[] = {
        {"CRadUvaRP35Sdk", "RUvoRP35", 0, 0, 640, 480, 781, 146, 640, 495, 15, 480, -1, 640, 480},
        {"CRadUvaRP35Sdk", "RUvoRP35", 5, 0, 635, 480, 781, 146, 635, 495, 15, 480, -1, 635, 480},
        {"CRadUvaYK83Sdk", "RUvoYK83", 0, 0, 1360, 1024, 1790, 418, 1360, 1060, 13, 1024, -1, 1360, 1024},
        {"CRadUvaHN67Sdk", "RUvoHN67", 2, 0, 1000, 1024, 1791, 424, 1000, 1060, 14, 1024, -1, 1000, 1024},
        {"CRadUvaQH47Sdk", "RUvoQH47", 0, 0, 2288, 1700, 2288, 0, 2288, 1701, 0, 1700, -1, 2288, 1700},
        {"CRadUvaQH36Sdk", "RUvoQH36", 0, 0, 100, 100, 2894, 0, 2894, 2028, 0, 2027, -1, 2560, 1920},
        {"CRadUvaQN84Sdk", "RUvoQN84", 0, 0, 100, 100, 2894, 0, 2894, 2060, 0, 2060, -1, 2584, 1960},
        {"CRadUvaHN63Sdk", "RUvoHN63", 0, 0, 1600, 1200, 1921, 308, 1600, 1225, 5, 1200, -1, 1600, 1200},
        {"CRadUvaHN83Sdk", "RUvoHN83", 0, 0, 2456, 2058, 3848, 1412, 2456, 2070, 11, 2058, -1, 2456, 2058},
        {"CRadUvaNH96Sdk", "RUvoNH96", 0, 0, 1280, 960, 1600, 221, 1280, 962, 2, 960, 3, 1280, 960},
        {"CRadUvaNP36Sdk", "RUvoPN23", 0, 0, 1280, 950, 1600, 320, 1280, 976, 2, 950, 2, 1280, 950},
        {"CRadUvaRN39Sdk", "RUvoRN39", 0, 0, 1280, 960, 1600, 221, 1280, 976, 1, 960, 2, 1280, 960},
        {"CRadUvaHN36Sdk", "RUvoHN39", 0, 0, 1280, 960, 1600, 320, 1280, 976, 2, 960, 1, 1280, 960},
    };
    // No thread runs here: under ThreadSanitizer the first model stands for all.
    for (const CASE& c : FirstUnderThreadSanitizer(cases)) {
        CCcdRig rig(c.base);
        CUsb2CcdModel& model = rig.Make(c.className);
        // SetROI answers 0 when it accepts a window, the reverse of SetExposureTime and
        // SetGlobalGain, which answer 1 on success. The geometry below means nothing after a
        // refusal, so this check stops the test.
        ASSERT_EQ(model.SetROI(c.x, c.y, c.width, c.height, 0), 0) << c.className;
        EXPECT_EQ(model.m_RawWidth, c.line) << c.className;
        EXPECT_EQ(model.m_OffsetX, c.offsetX) << c.className;
        EXPECT_EQ(model.m_ActiveWidth, c.activeWidth) << c.className;
        EXPECT_EQ(model.m_RawLines, c.lines) << c.className;
        EXPECT_EQ(model.m_OffsetY, c.offsetY) << c.className;
        EXPECT_EQ(model.m_ActiveLines, c.activeLines) << c.className;
        EXPECT_EQ(model.m_BayerPhase, c.phase >= 0 ? c.phase : model.GetBayerPhase()) << c.className;
        EXPECT_EQ(model.m_RoiWidth, c.keptWidth) << c.className;
        EXPECT_EQ(model.m_RoiHeight, c.keptHeight) << c.className;
        // Outside the limits or mode 4: refused, nothing changed.
        EXPECT_EQ(model.SetROI(1, 0, c.line, c.height, 0), 1);
        // The window is the one accepted above, so the mode alone can be the reason for this
        // refusal.
        EXPECT_EQ(model.SetROI(c.x, c.y, c.width, c.height, 4), 1);
        // Both refused calls must leave the accepted geometry in place. For the QH47 the refused
        // width is 2288, the same as was accepted at x 0, so there x 1 alone makes the difference.
        EXPECT_EQ(model.m_RawWidth, c.line);
        EXPECT_EQ(model.m_RoiWidth, c.keptWidth);
    }
}

// The RP35 splits gain and exposure over pairs of timing registers, the low six bits in the first
// and the rest in the second. Its getters answer from values kept in the model.
TEST(Usb2CcdSetters, Rp35GainAndExposureWriteTheTimingGenerator)
{
    CCcdRig rig("RUvoRP35");
    CUsb2CcdModel& model = rig.Make("CRadUvaRP35Sdk");
    EXPECT_EQ(model.m_KeptExposure, 11u) << "the constructor's exposure 0 is clamped to 11";
    struct CASE {
        uint32_t exposure;
        uint32_t r158, r159, kept;
    };
    // 600 is limited to 525, which is 8 * 64 + 13, so the pair holds 13 and 8. 0x10005 gives 11
    // and not 525: the value is cut to 16 bits first, which leaves 5, and then raised to the lower
    // limit.
    for (const CASE& c : {CASE{0, 11, 0, 11}, CASE{600, 525 & 0x3F, 525 >> 6, 525}, CASE{0x10005, 11, 0, 11}}) {
        ASSERT_EQ(model.SetExposureTime(c.exposure), 1);
        EXPECT_EQ(rig.Timing(158), c.r158) << c.exposure;
        EXPECT_EQ(rig.Timing(159), c.r159) << c.exposure;
        // The same pair goes to registers 161 and 162 as to 158 and 159, so a change to the split
        // has to reach both pairs.
        EXPECT_EQ(rig.Timing(161), c.r158) << c.exposure;
        EXPECT_EQ(rig.Timing(162), c.r159) << c.exposure;
        EXPECT_EQ(model.GetExposureTime(), c.kept) << c.exposure;
    }
    // The gain has ten bits: 0x3FF puts 0x3F into register 6 and 0xF into register 7. Bit 10 of
    // 0x7FF gets lost, so both values end the same.
    for (const uint32_t gain : {0x3FFu, 0x7FFu}) {
        ASSERT_EQ(model.SetGlobalGain(gain), 1);
        EXPECT_EQ(rig.Timing(6), 0x3Fu);
        EXPECT_EQ(rig.Timing(7), 0xFu);
        EXPECT_EQ(model.GetGlobalGain(), 0x3FFu);
    }
    uint32_t value = 0;
    EXPECT_EQ(model.ReadSensorRegister(6, &value), 1);
    EXPECT_EQ(value, 0x3Fu) << "the shadow keeps the value as written";
    EXPECT_EQ(model.ReadSensorRegister(200, &value), 0);
    // The member does not hold the argument: mode 4 writes 4 to register 8 but leaves 7 in
    // m_TimingMode. Mode 5 is refused with 0.
    EXPECT_EQ(model.SetTimingMode(4), 1);
    EXPECT_EQ(rig.Timing(8), 4u);
    EXPECT_EQ(model.m_TimingMode, 7);
    EXPECT_EQ(model.SetTimingMode(5), 0);
    // A camera that has gone keeps the last values.
    rig.device->Unplug();
    EXPECT_EQ(model.SetGlobalGain(5), 0);
    EXPECT_EQ(model.GetGlobalGain(), 0x3FFu);
}

// Each case asks for an exposure beyond one of its model's limits and checks both the kept value
// and one half of the register pair that carries it.
TEST(Usb2CcdSetters, ExposureClampsOfTheOtherTimingModels)
{
    struct CASE {
        const char* className;
        const char* base;
        uint32_t asked, kept;
        uint32_t reg, regValue;  // a timing register it wrote
    };
    // 1068 is 16 * 64 + 44, so the second register of the pair holds 16 and the first 44. The
    // lower limits 7, 8 and 2 are below 64 and fit whole into the first register. The HN63 is
    // checked through 161 and 162 instead of 158 and 159.
    const CASE cases[] = {{"CRadUvaHN67Sdk", "RUvoHN67", 2000, 1068, 159, 1068 >> 6},
                          {"CRadUvaHN67Sdk", "RUvoHN67", 1, 7, 158, 7},
                          {"CRadUvaRN83Sdk", "RUvoRN83", 1, 8, 158, 8},
                          {"CRadUvaHN63Sdk", "RUvoHN63", 1, 2, 161, 2},
                          {"CRadUvaHN63Sdk", "RUvoHN63", 1300, 1252, 162, 1252 >> 6},
                          {"CRadUvaNP36Sdk", "RUvoPN23", 2000, 1068, 158, 1068 & 0x3F}};
    for (const CASE& c : cases) {
        CCcdRig rig(c.base);
        CUsb2CcdModel& model = rig.Make(c.className);
        ASSERT_EQ(model.SetExposureTime(c.asked), 1) << c.className;
        EXPECT_EQ(model.GetExposureTime(), c.kept) << c.className;
        EXPECT_EQ(rig.Timing(c.reg), c.regValue) << c.className;
    }
}

TEST(Usb2CcdSetters, SerialWordModelsSendGainAndExposureAsWords)
{
    CCcdRig rig("RUvoHN83");
    CUsb2CcdModel& model = rig.Make("CRadUvaHN83Sdk");
    ASSERT_EQ(model.SetExposureTime(5000), 1);
    // 5000 is limited to 2079, or 0x81F, and joined with the fixed bits 0x802000, so the word sent
    // is 0x80281F.
    EXPECT_EQ(rig.Timing(154), (2079u & 0xFFF) | 0x802000);
    EXPECT_EQ(model.GetExposureTime(), 2079u);
    ASSERT_EQ(model.SetGlobalGain(0x1234), 1);
    // The word 0x9234 is the asked 0x1234 with bit 15 set, while the gain the model keeps has lost
    // bit 12 and reads 0x234.
    EXPECT_EQ(rig.Timing(4), 0x9234u);
    EXPECT_EQ(model.GetGlobalGain(), 0x234u);
    // HN83's transfer switch leaves the base's depth alone.
    EXPECT_EQ(model.SetTransfer16Bit(1), 1);
    EXPECT_EQ(rig.Blocks(USB2_CMD_TRANSFER_MODE, 2).back(), (std::vector<uint8_t>{10, 1}));
    EXPECT_EQ(model.m_Transfer16Bit, 0);
    EXPECT_EQ(model.m_DualTap, 1);
}

// These models store the limited value before they write it, so a failed write still changes what
// the getters answer. The RP35 does the opposite and keeps its old gain when the camera is gone.
TEST(Usb2CcdSetters, RegisterModelsKeepTheValueBeforeTheWrite)
{
    CCcdRig rig("RUvoRN39");
    CUsb2CcdModel& model = rig.Make("CRadUvaRN39Sdk");
    // The camera goes before the first setter call, so the values read below cannot come from a
    // write that succeeded.
    rig.device->Unplug();
    EXPECT_EQ(model.SetExposureTime(5000), 0);
    EXPECT_EQ(model.GetExposureTime(), 2079u) << "kept although the write failed";
    EXPECT_EQ(model.SetGlobalGain(0x500), 0);
    // 0x500 comes back as 0x100: the gain is masked to its low bits, not limited to the largest
    // value as the exposure is.
    EXPECT_EQ(model.GetGlobalGain(), 0x100u);
}

TEST(Usb2CcdQn84, RegisterWordsExposureAndShadow)
{
    CCcdRig rig("RUvoQN84", SIMUSB2_REG8);
    CUsb2CcdModel& model = rig.Make("CRadUvaQN84Sdk");
    const auto clear = [&rig] { rig.device->ClearTranscript(); };
    // Making the model sends blocks of its own, so the transcript is emptied before the writes
    // that are counted.
    clear();
    ASSERT_EQ(model.WriteSensorRegister(0x10, 5), 1);
    ASSERT_EQ(model.WriteSensorRegister(0x123, 0x45678), 1);
    const std::vector<std::vector<uint8_t>> words = rig.Blocks(USB2_CMD_SERIAL_WRITE, 8);
    ASSERT_EQ(words.size(), 2u);
    // After the first three bytes a block carries the register in two bytes and the value in
    // three, low byte first. Register 0x123 with 0x45678 therefore ends in 23 01 78 56 04.
    EXPECT_EQ(words[0], (std::vector<uint8_t>{4, 0x20, 0xFE, 0x10, 0, 5, 0, 0}));
    EXPECT_EQ(words[1], (std::vector<uint8_t>{4, 0x30, 0xFE, 0x23, 0x01, 0x78, 0x56, 0x04}));
    uint32_t value = 0;
    EXPECT_EQ(model.ReadSensorRegister(0x123, &value), 1);
    EXPECT_EQ(value, 0x45678u);

    struct CASE {
        uint32_t asked;
        std::vector<uint8_t> bytes;  // registers 0xA2 to 0xA7
        uint32_t kept;
    };
    // Above 1014 the exposure is clamped before it is encoded.
    for (const CASE& c : {CASE{100, {0x92, 0x93, 0x64, 0x80, 0xBE, 0x93}, 100},
                          CASE{2000, {0x00, 0x90, 0xF6, 0x83, 0x2C, 0x90}, 1014}}) {
        clear();
        ASSERT_EQ(model.SetExposureTime(c.asked), 1);
        std::vector<uint8_t> bytes;
        // Six bytes are enough here: index 5 is the low byte of the value, and these registers
        // take one byte each.
        for (const std::vector<uint8_t>& block : rig.Blocks(USB2_CMD_SERIAL_WRITE, 6))
            bytes.push_back(block[5]);
        // The six bytes are three pairs, low byte first, with a fixed pattern in the top four bits
        // of each high byte. They hold 1014 minus the exposure, the exposure, and the first number
        // plus 44. For 100 that is 914 (0x392), 100 (0x064) and 958 (0x3BE); for the limited 1014
        // it is 0, 1014 and 44. Above 1014 the first number would fall below zero.
        EXPECT_EQ(bytes, c.bytes) << c.asked;
        EXPECT_EQ(model.GetExposureTime(), c.kept);
    }
    ASSERT_EQ(model.SetGlobalGain(0x3FF), 1);
    // The gain is split by bytes over registers 2 and 3: 0x3FF leaves 0xFF and 3.
    EXPECT_EQ(model.m_Shadow[2], 0xFFu);
    EXPECT_EQ(model.m_Shadow[3], 3u);
}

// Each family has its own mode byte and its own timing values for on and off, so no block here can
// stand for another.
TEST(Usb2CcdTrigger, FamiliesSwitchTheModeByteAndTimingRegisters)
{
    {
        CCcdRig rig("RUvoRP35");
        CUsb2CcdModel& model = rig.Make("CRadUvaRP35Sdk");
        // Both registers start from zero, so the bits found afterwards were set by SetExtTrigger
        // and are not left from the opening.
        ASSERT_EQ(model.WriteTimingRegister(32, 0), 1);
        ASSERT_EQ(model.WriteTimingRegister(33, 0), 1);
        EXPECT_EQ(model.SetExtTrigger(1), 1);
        EXPECT_EQ(rig.Timing(32), 0u);
        EXPECT_EQ(rig.Timing(33), 0xCu);
        EXPECT_EQ(rig.device->m_Mode, 1);
        EXPECT_EQ(model.SetExtTrigger(0), 1);
        EXPECT_EQ(rig.Timing(32), 0x10u);
        // Off replaces the 0xC of the on state with 1 and does not add to it, so a switch back and
        // forth leaves no bits behind in register 33.
        EXPECT_EQ(rig.Timing(33), 1u);
        EXPECT_EQ(rig.device->m_Mode, 0);
        EXPECT_EQ(model.m_TriggerMode, 0);
        rig.device->Unplug();
        // With the camera gone the call answers 0, and the shadow of register 32 still shows the
        // off state, the last one that was sent.
        EXPECT_EQ(model.SetExtTrigger(1), 0);
        EXPECT_EQ(model.GetTimingShadow(32), 0x10);
    }
    {
        CCcdRig rig("RUvoHN63");
        CUsb2CcdModel& model = rig.Make("CRadUvaHN63Sdk");
        // The off call runs first so that the on call starts from the off state. The masks below
        // limit the checks to the bits of interest.
        ASSERT_EQ(model.SetExtTrigger(0), 1);
        ASSERT_EQ(model.SetExtTrigger(1), 1);
        EXPECT_EQ(rig.Timing(32) & 0x10, 0x10u) << "the HN63 keeps bit 4 when on";
        EXPECT_EQ(rig.Timing(33) & 0xF, 0xCu);
    }
    {
        CCcdRig rig("RUvoPN23");
        CUsb2CcdModel& model = rig.Make("CRadUvaNP36Sdk");
        ASSERT_EQ(model.SetExtTrigger(1), 1);
        // On is 0x10 in the mode byte here, where the RP35 uses 1, and register 33 ends in 0xE
        // instead of 0xC.
        EXPECT_EQ(rig.device->m_Mode, 0x10);
        EXPECT_EQ(rig.Timing(33) & 0xF, 0xEu);
    }
    {
        CCcdRig rig("RUvoHN83");
        CUsb2CcdModel& model = rig.Make("CRadUvaHN83Sdk");
        ASSERT_EQ(model.SetExtTrigger(1), 1);
        EXPECT_EQ(rig.Timing(1), 4u);
        EXPECT_EQ(rig.Timing(0x81), 13u);
        ASSERT_EQ(model.SetExtTrigger(0), 1);
        EXPECT_EQ(rig.Timing(1), 6u);
        EXPECT_EQ(rig.Timing(0x81), 0u);
    }
    // For the YK83 and the QH36 the mode byte is inverted: 0 means triggered and 1 free running.
    // The QH47 uses 1 for on, so the off check can be written as 1 - onByte for all three.
    for (const auto& [className, base, onByte] : {std::tuple{"CRadUvaYK83Sdk", "RUvoYK83", 0},
                                                  std::tuple{"CRadUvaQH36Sdk", "RUvoQH36", 0},
                                                  std::tuple{"CRadUvaQH47Sdk", "RUvoQH47", 1}}) {
        CCcdRig rig(base, SIMUSB2_REG8_LE);
        CUsb2CcdModel& model = rig.Make(className);
        ASSERT_EQ(model.SetExtTrigger(1), 1);
        EXPECT_EQ(rig.device->m_Mode, onByte) << className;
        ASSERT_EQ(model.SetExtTrigger(0), 1);
        EXPECT_EQ(rig.device->m_Mode, 1 - onByte) << className;
    }
}

TEST(Usb2CcdQh47, ExposureStepsNeedTheTableFromTheCameraData)
{
    {
        CCcdRig rig("RUvoQH47", SIMUSB2_REG8_LE);
        CUsb2CcdModel& model = rig.Make("CRadUvaQH47Sdk");
        rig.device->ClearTranscript();
        EXPECT_EQ(model.SetExposureTime(3), 0) << "no table file: every register refused";
        EXPECT_TRUE(rig.Blocks(USB2_CMD_SERIAL_WRITE, 4).empty());
    }
    CCameraDataHome home;
    // The table has to exist before Make, because the model holds its register rights as soon as
    // it is made. A row with the prefix rw makes register 2 readable; the plain row 0xc makes
    // register 12 writable only.
    home.Write("QH47-L.txt", CameraDataText({{"rw0x2", 0x80}, {"0xb", 0}, {"0xc", 0}, {"0xd", 0}, {"0xe", 0}}));
    CCcdRig rig("RUvoQH47", SIMUSB2_REG8_LE);
    CUsb2CcdModel& model = rig.Make("CRadUvaQH47Sdk");
    EXPECT_EQ(model.m_RegisterCaps[2].readable, 1);
    EXPECT_EQ(model.m_RegisterCaps[12].readable, 0);
    EXPECT_EQ(model.m_RegisterCaps[12].writable, 1);
    rig.device->ClearTranscript();
    // The registers are writable now, so it is the step number 8 itself that is refused, and it
    // must be refused before anything is sent.
    EXPECT_EQ(model.SetExposureTime(8), 0);
    EXPECT_TRUE(rig.Blocks(USB2_CMD_SERIAL_WRITE, 4).empty());
    ASSERT_EQ(model.SetExposureTime(3), 1);
    std::vector<std::vector<uint8_t>> writes = rig.Blocks(USB2_CMD_SERIAL_WRITE, 4);
    // Step 3 writes registers 12, 13 and 11 in this order, the value low byte first: 839 is 0x347
    // and travels as 0x47, 0x03.
    EXPECT_EQ(writes, (std::vector<std::vector<uint8_t>>{{4, 12, 0, 0}, {4, 13, 839 & 0xFF, 839 >> 8}, {4, 11, 1, 0}}));
    std::vector<uint32_t> times;
    for (const SIMUSB2TRANSFER& transfer : rig.Commands())
        times.push_back(transfer.time);
    ASSERT_EQ(times.size(), 3u);
    // The times come from the simulated camera's transcript: 50 ms lie between one write and the
    // next.
    EXPECT_EQ(times[1] - times[0], 50u);
    EXPECT_EQ(times[2] - times[1], 50u);
    ASSERT_EQ(model.SetGlobalGain(300), 1);
    // The getter answers the gain as asked, 300, and not the 231 that went into register 2.
    EXPECT_EQ(rig.Sensor(2), 231u);
    EXPECT_EQ(model.GetGlobalGain(), 300u);
}

TEST(Usb2CcdModels, OpenResetsEveryTimeAndClockFollowsTheModel)
{
    CCcdRig rig("RUvoRP35");
    CUsb2CcdModel& model = rig.Make("CRadUvaRP35Sdk");
    // This reset comes from the opening inside Make. The second Open below adds another, as these
    // models program the camera at each opening.
    EXPECT_EQ(rig.device->m_Resets, 1);
    EXPECT_EQ(model.Open(0), USB2_OK);
    EXPECT_EQ(rig.device->m_Resets, 2);
    EXPECT_EQ(model.SetPixelClockMode(1), 1);
    int32_t mode = 0;
    EXPECT_EQ(model.GetPixelClockMode(&mode), 1);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(model.Open(1), USB2_ERR_FRAME);
    CCcdRig np36("RUvoPN23");
    CUsb2CcdModel& noClock = np36.Make("CRadUvaNP36Sdk");
    np36.device->ClearTranscript();
    // The NP36 has no clock switch: the setter answers 0 and sends nothing, while the getter still
    // succeeds. It must overwrite mode, which holds 1 from the RP35, with 0.
    EXPECT_EQ(noClock.SetPixelClockMode(1), 0);
    EXPECT_EQ(noClock.GetPixelClockMode(&mode), 1);
    EXPECT_EQ(mode, 0);
    EXPECT_TRUE(np36.Blocks(USB2_CMD_SET_CLOCK, 2).empty());
}

TEST(Usb2CcdWindow, FullWindowsWhoseActiveLinesRunPastTheirLineEndInsideTheTransfer)
{
    // RP35: x offset 146 + 640 > line 781; HN83: 1412 + 2456 > 3848. Each
    // active line runs on into the next raw line, and the last one still
    // ends inside the samples the camera sends.
    for (const auto& [className, base, width, height] : {std::tuple{"CRadUvaRP35Sdk", "RUvoRP35", 640, 480},
                                                         std::tuple{"CRadUvaHN83Sdk", "RUvoHN83", 2456, 2058}}) {
        CCcdRig rig(base);
        CUsb2CcdModel& model = rig.Make(className);
        ASSERT_EQ(model.SetROI(0, 0, width, height, 0), 0) << className;
        EXPECT_GT(model.m_OffsetX + model.m_ActiveWidth, model.m_RawWidth) << className;
        EXPECT_LE(model.m_WindowEnd, int64_t(model.m_TransferSize)) << className;
        EXPECT_EQ(model.m_BufferSamples, int64_t(model.m_TransferSize)) << className;
    }
}

TEST(Usb2CcdWindow, Hn67TakesTheNumberOfRingSlots)
{
    CCcdRig rig("RUvoHN67");
    // The sixth argument of SetROI, the number of slots, is reached through the concrete class.
    // The pointer is borrowed from the rig and must not be deleted.
    auto* hn67 = dynamic_cast<CRadUvaHN67Sdk*>(&rig.Make("CRadUvaHN67Sdk"));
    ASSERT_NE(hn67, nullptr);
    EXPECT_EQ(hn67->m_RingCount, 10) << "its Open makes ten";
    ASSERT_EQ(hn67->SetROI(0, 0, 1000, 800, 0, 3), 0);
    EXPECT_EQ(hn67->m_RingCount, 3);
    EXPECT_EQ(hn67->m_Ring.size(), 3u);
    EXPECT_EQ(hn67->m_ActiveWidth, 1000);
    EXPECT_EQ(hn67->SetROI(0, 0, 1360, 1024, 0, 1), 1) << "fewer than two slots";
    // The refused call asked for a width of 1360, so 1000 shows that the slot count is checked
    // before the window is stored.
    EXPECT_EQ(hn67->m_ActiveWidth, 1000);
    EXPECT_EQ(hn67->m_RoiWidth, 1000);
}

TEST(Usb2CcdYk83, GainAndExposureAreRefreshedFromTheStatusBlock)
{
    CCameraDataHome home;
    home.Write("YK83-L.txt", CameraDataText({{"0x0", 128}, {"0x1", 100}}));
    SIMUSB2MODEL scheme{"RUvoYK83", SIMUSB2_REG8_LE};
    // This rig is built without the timing-word setup of CCcdRig: the YK83 writes sensor registers
    // and reads them back through a status block.
    scheme.statusBlock = true;
    CUsb2ModelRig<CUsb2CcdModel> rig(scheme);
    CUsb2CcdModel& model = rig.Make("CRadUvaYK83Sdk");
    ASSERT_EQ(model.SetGlobalGain(300), 1);
    // 300 is limited to 255; a mask of eight bits would have given 44. The exposure 2000 is
    // likewise limited, to 1067.
    EXPECT_EQ(rig.Sensor(0), 255u);
    ASSERT_EQ(model.SetExposureTime(2000), 1);
    EXPECT_EQ(rig.Sensor(1), 1067u);
    // The camera's own values win: byte 0 the gain, bytes 2-3 the exposure.
    rig.SetSensor(0, 77);
    rig.SetSensor(1, 0x0533);
    EXPECT_EQ(model.GetGlobalGain(), 77u);
    // Bit 10 of 0x533 is dropped on the way back, so the getter answers 0x133.
    EXPECT_EQ(model.GetExposureTime(), 0x133u);
    uint32_t value = 0;
    EXPECT_EQ(model.ReadSensorRegister(0, &value), 0) << "the YK83 reads through its status block only";
}

TEST(Usb2CcdHn83, DualTapLinesUnfoldWithAndWithoutMirror)
{
    CUsb2ModelRig<CUsb2CcdModel> rig(SIMUSB2MODEL{"RUvoHN83", SIMUSB2_REG8, false, true});
    CUsb2CcdModel& model = rig.Make("CRadUvaHN83Sdk");
    ASSERT_EQ(model.SetROI(0, 0, 7, 3, 0), 0);
    EXPECT_EQ(model.m_DualTap, 1);
    // The flag is set directly, so the unfolding is tested without the register writes of a mirror
    // call.
    for (const int32_t mirror : {0, 1}) {
        model.m_MirrorH = mirror;
        std::vector<uint8_t> frame(size_t(model.m_RawWidth) * size_t(model.m_RawLines), 0);
        // The row starts at the first active pixel of the first active line, the place where the
        // model looks for data to unfold.
        uint8_t* row = frame.data() + size_t(model.m_OffsetY) * size_t(model.m_RawWidth) + size_t(model.m_OffsetX);
        // The taps interleave the line from both ends: a0 b0 a1 b1 a2 b2 c.
        const uint8_t read[] = {10, 60, 11, 50, 12, 40, 30};
        std::copy(std::begin(read), std::end(read), row);
        std::vector<uint8_t> scratch(size_t(model.m_ActiveWidth));
        // The line is rearranged in place, with scratch holding one active line. Positions 0, 2, 4
        // and 6 (10, 11, 12, 30) go in from the left, and positions 1, 3 and 5 (60, 50, 40) from
        // the right end inwards. With the odd width 7 the first tap supplies the middle pixel.
        model.UnfoldDualTapLines(frame.data(), scratch.data());
        const std::vector<uint8_t> expected = mirror ? std::vector<uint8_t>{60, 50, 40, 30, 12, 11, 10}
                                                     : std::vector<uint8_t>{10, 11, 12, 30, 40, 50, 60};
        EXPECT_EQ(std::vector<uint8_t>(row, row + 7), expected) << "mirror " << mirror;
    }
}
