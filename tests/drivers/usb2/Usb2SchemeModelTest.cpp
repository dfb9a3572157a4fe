// The plain USB2 CMOS models with register schemes of their own (YH48,
// NH82, YP34, PK65, QK49) against a simulated camera, and the YCbCr frame
// conversion of the PK65.
#include "drivers/usb2/Usb2SchemeModel.h"
#include "drivers/usb2/Usb2YuvFrame.h"
#include "tests/drivers/usb2/Usb2ModelRig.h"
#include "tests/support/CameraDataFiles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace zmtest;

namespace {

// A camera of the model's register scheme.
struct CSchemeRig : CUsb2ModelRig<CUsb2SchemeModel> {
    // The integer picks the register scheme the simulated camera speaks. It must fit the model
    // later passed to Make, or the register values read back mean nothing.
    CSchemeRig(const std::string& base, int32_t serial, bool paged = false)
        : CUsb2ModelRig(SIMUSB2MODEL{base, serial, paged})
    {
    }
    // Opening a model already sends commands, so tests clear the transcript right before the call
    // whose silence they check.
    size_t CommandCount() const { return Commands().size(); }
};

}  // namespace

// Here SetROI answers 0 when the window is taken and 1 when it is refused, whereas SetExtTrigger
// and the mirror setters answer 1 for success.
TEST(Usb2SchemeYh48, WindowTriggerAndMirrors)
{
    CSchemeRig rig("RadUvaYH48", SIMUSB2_REG8);
    CUsb2SchemeModel& model = rig.Make("CRadUvaYH48Sdk");
    ASSERT_EQ(model.SetROI(0, 0, 752, 480, 0), 0);
    EXPECT_EQ(model.m_RawWidth, 840);
    EXPECT_EQ(model.m_OffsetX, 64);
    EXPECT_EQ(model.m_RawLines, 484);
    EXPECT_EQ(model.m_OffsetY, 4);
    // Registers 1 to 6 in order. Register 4 is the width plus 2, and together with register 5 it
    // makes up the raw line: 754 + 86 = 840.
    const uint32_t expected[] = {0, 0, 488, 754, 86, 48};
    for (uint32_t reg = 1; reg <= 6; ++reg)
        EXPECT_EQ(rig.Sensor(reg), expected[reg - 1]) << reg;
    // A narrower window gets more blanking: 402 + 258 = 660. The x offset moves along with
    // register 5, staying 22 below it: 86 gives 64 and 258 gives 236.
    ASSERT_EQ(model.SetROI(100, 100, 400, 200, 0), 0);
    EXPECT_EQ(model.m_RawWidth, 660);
    EXPECT_EQ(model.m_OffsetX, 236);
    EXPECT_EQ(model.m_RawLines, 204);
    EXPECT_EQ(rig.Sensor(5), 258u);
    EXPECT_EQ(model.m_BayerPhase, 3);
    // 2:1 and 4:1: no known geometry, nothing sent.
    rig.device->ClearTranscript();
    EXPECT_EQ(model.SetROI(10, 10, 100, 100, 1), 1);
    EXPECT_EQ(model.SetROI(10, 10, 100, 100, 2), 1);
    EXPECT_EQ(rig.CommandCount(), 0u);
    // A refused window must leave the previous one in force, so the width is still that of the
    // last accepted call.
    EXPECT_EQ(model.m_RoiWidth, 400);

    model.SetAutoExposure(1);
    // Planted nonzero, so the zero read after SetExtTrigger(0) proves that the register was
    // written.
    rig.SetSensor(32, 0x204);
    ASSERT_EQ(model.SetExtTrigger(0), 1);
    EXPECT_EQ(rig.Sensor(7), 904u);
    EXPECT_EQ(rig.Sensor(175) & 1, 1u);
    EXPECT_EQ(rig.Sensor(32), 0u);
    // Trigger mode 1 adds bit 4 to register 7 (904 + 16 = 920) and clears bit 0 of register 175,
    // even though auto exposure was switched on above.
    ASSERT_EQ(model.SetExtTrigger(1), 1);
    EXPECT_EQ(rig.Sensor(7), 920u);
    EXPECT_EQ(rig.Sensor(175) & 1, 0u);
    EXPECT_EQ(rig.Sensor(71) & 1, 1u);

    EXPECT_EQ(model.SetMirrorH(1), 1);
    EXPECT_EQ(rig.Sensor(13) & 0x30, 0x20u);
    // Each mirror has its own bit in register 13, 0x20 for horizontal and 0x10 for vertical;
    // setting the second must keep the first.
    EXPECT_EQ(model.SetMirrorV(1), 1);
    EXPECT_EQ(rig.Sensor(13) & 0x30, 0x30u);
    EXPECT_EQ(model.m_BayerPhase, 3);
}

TEST(Usb2SchemeNh82, ReadoutModeByHeightMirrorsAndColourGains)
{
    CSchemeRig rig("RUvo82NH", SIMUSB2_ADDR16_BYTE);
    CUsb2SchemeModel& model = rig.Make("CRadUvaNH82Sdk");
    SCHEMEGEOMETRY plan;
    // PlanGeometry works from the current readout mode and fills just the plan, so the mode is set
    // by hand to reach the full-size numbers.
    model.m_NhReadoutMode = 0;
    ASSERT_TRUE(model.PlanGeometry(2592, 1944, 0, plan));
    EXPECT_EQ(plan.line, 3252);
    EXPECT_EQ(plan.offsetX, 679);
    EXPECT_EQ(plan.lines, 1954);
    EXPECT_EQ(plan.offsetY, 9);
    // Its x offset runs past its line: each active line ends in the next
    // raw line, the last one inside the transfer.
    ASSERT_EQ(model.SetROI(0, 0, 2592, 1944, 0), 0);
    EXPECT_EQ(model.m_RawWidth, 3252);
    EXPECT_LE(model.m_WindowEnd, int64_t(model.m_TransferSize));

    // The height selects the readout mode: 480 lines give mode 5 and 240 lines, further down, give
    // mode 6. A height of 1000 changes nothing, so the mode then depends on the window set before.
    ASSERT_EQ(model.SetROI(0, 0, 600, 480, 0), 0);
    EXPECT_EQ(model.m_NhReadoutMode, 5);
    EXPECT_EQ(model.m_RawWidth, 1084);
    EXPECT_EQ(rig.Sensor(0x4708), 0u);
    ASSERT_EQ(model.SetROI(0, 0, 600, 1000, 0), 0);
    EXPECT_EQ(model.m_NhReadoutMode, 5) << "a height of 1000 keeps the mode";

    ASSERT_EQ(model.SetROI(0, 0, 300, 240, 0), 0);
    EXPECT_EQ(model.m_NhReadoutMode, 6);
    model.SetMirrorH(1);
    model.SetMirrorV(1);
    EXPECT_EQ(rig.Sensor(0x3621), 0xAFu);
    EXPECT_EQ(rig.Sensor(0x505A), 10u);
    EXPECT_EQ(rig.Sensor(0x505B), 0x2Eu);
    EXPECT_EQ(rig.Sensor(0x3827), 9u);
    EXPECT_EQ(rig.Sensor(0x3818), 0xE3u);
    EXPECT_EQ(model.m_BayerPhase, 3);

    EXPECT_EQ(model.SetColorGain(0x3406, 5), 0);
    // Registers are one byte wide here, so the gain is split high part first: 0x4A5 puts 4 in
    // 0x3402 and 0xA5 in 0x3403, and the getter joins them again. Address 0x3406 is not accepted
    // as a gain.
    ASSERT_EQ(model.SetColorGain(0x3402, 0x4A5), 1);
    EXPECT_EQ(rig.Sensor(0x3402), 4u);
    EXPECT_EQ(rig.Sensor(0x3403), 0xA5u);
    EXPECT_EQ(model.GetColorGain(0x3402), 0x4A5u);
    ASSERT_EQ(model.SetGlobalGain(0x1FF), 1);
    EXPECT_EQ(model.GetGlobalGain(), 0x1FFu);
}

TEST(Usb2SchemeYp34, TableFromCameraDataWindowClockAndExposure)
{
    {
        // This block runs before the table file is written, so the model opens without register
        // entries and has to refuse the write without sending anything.
        CSchemeRig rig("VIruRA96", SIMUSB2_REG8_BYTE);
        CUsb2SchemeModel& model = rig.Make("CRadUvaYP34Sdk");
        rig.device->ClearTranscript();
        EXPECT_EQ(model.SetPixelClockMode(1), 0) << "no table file: every register refused";
        EXPECT_EQ(rig.CommandCount(), 0u);
    }
    // Must exist, with its table written, before the model below is made, and must outlive it for
    // the rest of the test.
    CCameraDataHome home;
    home.Write("YP34-J-table.txt", CameraDataText({{"rw0x0", 0x10}, {"rw0x1", 0}, {"rw0x2", 0}, {"rw0x3", 0},
                                                   {"rw0x4", 3}, {"rw0xb", 0}, {"rw0x10", 2}, {"rw0x11", 0x80},
                                                   {"rw0x12", 0}}));
    CSchemeRig rig("VIruRA96", SIMUSB2_REG8_BYTE);
    CUsb2SchemeModel& model = rig.Make("CRadUvaYP34Sdk");
    // Opening writes 255 to registers 0 and 1, where the table lists 0x10 and 0.
    EXPECT_EQ(rig.Sensor(0), 255u);
    EXPECT_EQ(rig.Sensor(1), 255u);
    ASSERT_EQ(model.SetROI(0, 0, 800, 600, 1), 0);
    EXPECT_EQ(model.m_RawWidth, 974);
    EXPECT_EQ(model.m_OffsetX, 167);
    EXPECT_EQ(model.m_ActiveWidth, 400);
    EXPECT_EQ(model.m_RawLines, 610);
    EXPECT_EQ(model.m_OffsetY, 5);
    EXPECT_EQ(model.m_ActiveLines, 300);
    EXPECT_EQ(rig.Sensor(0x12) & 0x40, 0x40u);
    // The mode goes into the low bits and the rest of the register stays: 0x80 from the table
    // becomes 0x81.
    ASSERT_EQ(model.SetPixelClockMode(1), 1);
    EXPECT_EQ(rig.Sensor(0x11), 0x81u);
    int32_t mode = 0;
    ASSERT_EQ(model.GetPixelClockMode(&mode), 1);
    EXPECT_EQ(mode, 1);
    rig.SetSensor(4, 0xF8);
    // The exposure is spread over two registers: 100 is 12 x 8 + 4, so register 16 takes 12 and
    // the low three bits of register 4 take 4. The planted 0xF8 shows that its upper five bits
    // survive.
    ASSERT_EQ(model.SetExposureTime(100), 1);
    EXPECT_EQ(rig.Sensor(16), 12u);
    EXPECT_EQ(rig.Sensor(4), 0xFCu);
    EXPECT_EQ(model.GetExposureTime(), 100u);
    // Equals the table's value for rw0x0, not the 255 that opening put in the sensor.
    EXPECT_EQ(model.GetGlobalGainDefault(), 0x10u);
    rig.SetSensor(3, 0xF0);
    // Ten-bit values keep their upper eight bits in a register of their own and their low two in
    // register 3. 0x3FE gives 0xFF and 2, placed in bits 2-3, so 0xF0 becomes 0xF8. Then 0x101
    // gives 0x40 in register 2 and 1 in bits 0-1, so 0xF9. Index 2 has no such pair and is
    // refused.
    ASSERT_EQ(model.WriteSplitRegister(1, 0x3FE), 1);
    EXPECT_EQ(rig.Sensor(1), 0xFFu);
    EXPECT_EQ(rig.Sensor(3), 0xF8u);
    ASSERT_EQ(model.WriteSplitRegister(0, 0x101), 1);
    EXPECT_EQ(rig.Sensor(2), 0x40u);
    EXPECT_EQ(rig.Sensor(3), 0xF9u);
    EXPECT_EQ(model.WriteSplitRegister(2, 1), 0);
}

TEST(Usb2SchemePk65, WindowAndYuvFrames)
{
    CSchemeRig rig("RUvoPK65", SIMUSB2_REG8, true);
    CUsb2SchemeModel& model = rig.Make("CRadUvaPK65Sdk");
    EXPECT_EQ(model.m_ScanMode, 3);
    EXPECT_EQ(model.m_RawWidth, 2124);
    EXPECT_EQ(model.m_RawLines, 1200);
    EXPECT_EQ(model.m_RegisterCaps[0].value, 0x1229);
    rig.device->ClearTranscript();
    EXPECT_EQ(model.SetROI(0, 0, 1600, 1200, 1), 1) << "2:1's 800 pixels do not fit its 364; nothing sent";
    EXPECT_EQ(rig.CommandCount(), 0u);
    // 4:1's x offset -150 counts back into the line above the first one.
    ASSERT_EQ(model.SetROI(0, 0, 1480, 1200, 2), 0);
    EXPECT_EQ(model.m_OffsetX, -150);
    EXPECT_EQ(model.m_ActiveWidth, 370);
    EXPECT_EQ(rig.Sensor(0x20) & 0x3C, 0x30u);
    rig.device->ClearTranscript();
    // For this model the setting is just remembered; the base camera sends a command block for it.
    EXPECT_EQ(model.SetTransfer16Bit(1), 1);
    EXPECT_EQ(model.m_Transfer16Bit, 1);
    EXPECT_EQ(rig.CommandCount(), 0u);

    // The bytes run Cb, Y, Cr, Y. With both colour bytes at the neutral 128 the pixels are grey,
    // so colour on and off must agree.
    const uint8_t pair[] = {128, 100, 128, 200};
    // The frame ends right behind the four bytes of its one line, so any further line lies outside
    // it.
    std::vector<uint8_t> frame(4252 + 4, 0);
    std::copy(std::begin(pair), std::end(pair), frame.begin() + 4252);
    USB2YUVFRAME source{frame.data(), frame.size(), 4252, 1048, 2, 1};
    uint8_t out[6] = {};
    for (const int32_t color : {0, 1}) {
        ASSERT_EQ(ConvertYuvFrameToBgr(source, out, color), 0);
        EXPECT_EQ(std::vector<uint8_t>(out, out + 6), (std::vector<uint8_t>{100, 100, 100, 200, 200, 200})) << color;
    }
    // Cb is 127 above neutral, which pushes blue over the top and pulls green to 49.8, truncated
    // to 49. Output bytes are in the order blue, green, red.
    const uint8_t blue[] = {255, 100, 128, 100};
    std::copy(std::begin(blue), std::end(blue), frame.begin() + 4252);
    ASSERT_EQ(ConvertYuvFrameToBgr(source, out, 1), 0);
    EXPECT_EQ(out[0], 255);  // 100 + 2.032 x 127, clamped
    EXPECT_EQ(out[1], 49);   // 100 - 0.395 x 127
    EXPECT_EQ(out[2], 100);
    // A line past the frame is black, never read.
    USB2YUVFRAME longer = source;
    longer.lines = 3;
    uint8_t lines[18];
    // Filled with 7 so that the zeros expected for the second and third lines, bytes 6 to 17, must
    // have been written by the conversion.
    std::fill(std::begin(lines), std::end(lines), uint8_t(7));
    ASSERT_EQ(ConvertYuvFrameToBgr(longer, lines, 0), 0);
    EXPECT_EQ(std::vector<uint8_t>(lines + 6, lines + 18), std::vector<uint8_t>(12, 0));
    // An empty source and a null destination both answer 14.
    EXPECT_EQ(ConvertYuvFrameToBgr({}, out, 0), 14);
    EXPECT_EQ(ConvertYuvFrameToBgr(source, nullptr, 0), 14);
}

// Gain and exposure share the one word in register 0, so each setter has to change its own field
// and write the others back unchanged.
TEST(Usb2SchemeQk49, OpensWithItsControlWord)
{
    CSchemeRig rig("RadUvaQK49", SIMUSB2_REG8);
    CUsb2SchemeModel& model = rig.Make("CRadUvaQK49Sdk");
    EXPECT_EQ(rig.Sensor(0), 1025u);
    EXPECT_EQ(model.m_ControlWord, 1025);
    EXPECT_EQ(model.m_RawWidth, 506);
    EXPECT_EQ(model.m_OffsetX, 251);
    EXPECT_EQ(model.m_BayerPhase, 3);
    ASSERT_EQ(model.SetGlobalGain(2), 1);
    EXPECT_EQ(rig.Sensor(0), 0x601u) << "bits 8-9 of 1025 (0x401) replaced";
    // The exposure fills the low eight bits: 200 is 0xC8, which turns 0x601 into 0x6C8 and keeps
    // the gain of 2 set just before.
    ASSERT_EQ(model.SetExposureTime(200), 1);
    EXPECT_EQ(rig.Sensor(0), 0x6C8u);
    EXPECT_EQ(model.GetGlobalGain(), 2u);
    EXPECT_EQ(model.GetExposureTime(), 200u);
}
