// The plain USB2 CMOS models with 16-bit register addresses (QP32, RK64,
// HN72) against a simulated camera: windows inside the grouped-parameter
// hold, start-up lists from camera data files, mirrors, trigger, clock,
// gain and exposure.
#include "drivers/usb2/Usb2Cmos16Model.h"
#include "tests/drivers/usb2/Usb2ModelRig.h"
#include "tests/support/CameraDataFiles.h"
#include "tests/support/Sanitized.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace zmtest;

namespace {

using CCmos16Rig = CUsb2ModelRig<CUsb2Cmos16Model>;

// The 16-bit-address writes (address, value) in order.
std::vector<std::pair<uint32_t, uint32_t>> Writes16(const CCmos16Rig& rig)
{
    // Address and value both travel high byte first, so a block whose bytes 1 to 4 are 01 04 00 00
    // becomes the pair 0x0104, 0.
    std::vector<std::pair<uint32_t, uint32_t>> writes;
    for (const std::vector<uint8_t>& b : rig.Blocks(USB2_CMD_SERIAL_WRITE, 5))
        writes.emplace_back(uint32_t(b[1]) << 8 | b[2], uint32_t(b[3]) << 8 | b[4]);
    return writes;
}

SIMUSB2MODEL Addr16(const char* base)
{
    return SIMUSB2MODEL{base, SIMUSB2_ADDR16};
}

std::string Hex(uint32_t value)
{
    // The longest text is 0x with eight digits and the terminator, 11 characters, so 16 are enough
    // for any 32-bit value.
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

}  // namespace

// A window change is bracketed by register 0x0104. The test checks the transfer geometry in the
// model, the window registers in the sensor and the release of the hold as the last write.
TEST(Usb2Cmos16Window, GroupedHoldWindowsOfTheQp32AndRk64)
{
    struct CASE {
        const char* className;
        const char* base;
        int32_t width, height, mode;
        int32_t line, activeWidth, lines;
        // The end registers take the unreduced window: width + 7 and height + 7 for the QP32,
        // width + 55 and height + 7 for the RK64. The line register is twice the raw line for the
        // QP32 (3548 gives 7096) and equal to it for the RK64. The frame length is the raw line
        // count, the active lines plus 145 or 143.
        uint32_t lineRegister, xEnd, yEnd, frameLength, readMode;
    };
    const CASE cases[] = {
        {"CRadUvaQP32Sdk", "RUvo32QP", 3488, 2616, 0, 3548, 3488, 2761, 7096, 3495, 2623, 2761, 0x41},
        {"CRadUvaQP32Sdk", "RUvo32QP", 3488, 2616, 1, 1804, 1744, 1308 + 145, 3608, 3495, 2623, 1308 + 145, 0xC3},
        {"CRadUvaQP32Sdk", "RUvo32QP", 800, 600, 1, 1320, 400, 300 + 145, 2640, 807, 607, 300 + 145, 0xC3},
        {"CRadUvaQP32Sdk", "RUvo32QP", 2000, 1000, 1, 1720, 1000, 500 + 145, 3440, 2007, 1007, 500 + 145, 0xC3},
        {"CRadUvaRK64Sdk", "RUvo64RK", 3840, 2748, 0, 3952, 3840, 2891, 3952, 3895, 2755, 2891, 0x241},
        {"CRadUvaRK64Sdk", "RUvo64RK", 1600, 1200, 1, 1192, 800, 600 + 143, 1192, 1655, 1207, 600 + 143, 0x2C3},
        {"CRadUvaRK64Sdk", "RUvo64RK", 3840, 2748, 5, 3952, 3840, 2891, 3952, 3895, 2755, 2891, 0x200},
    };
    // No thread runs here: under ThreadSanitizer the first window stands for all.
    for (const CASE& c : FirstUnderThreadSanitizer(cases)) {
        CCmos16Rig rig(Addr16(c.base));
        CUsb2Cmos16Model& model = rig.Make(c.className);
        ASSERT_EQ(model.SetROI(0, 0, c.width, c.height, c.mode), 0) << c.className << " " << c.width;
        EXPECT_EQ(model.m_RawWidth, c.line) << c.className << " " << c.width;
        EXPECT_EQ(model.m_OffsetX, 5);
        EXPECT_EQ(model.m_ActiveWidth, c.activeWidth);
        EXPECT_EQ(model.m_RawLines, c.lines);
        EXPECT_EQ(model.m_OffsetY, 2);
        EXPECT_EQ(rig.Sensor(0x0342), c.lineRegister) << c.className << " " << c.width;
        EXPECT_EQ(rig.Sensor(0x0348), c.xEnd);
        EXPECT_EQ(rig.Sensor(0x034A), c.yEnd);
        EXPECT_EQ(rig.Sensor(0x0340), c.frameLength);
        // The mask drops the two top bits of the read mode, which are the mirror bits 0x8000 and
        // 0x4000, so the comparison covers the readout mode alone.
        EXPECT_EQ(rig.Sensor(0x3040) & 0x3FFF, c.readMode) << c.className;
        EXPECT_EQ(rig.Sensor(0x0104), 0u) << "the hold is released";
        const auto writes = Writes16(rig);
        ASSERT_FALSE(writes.empty());
        // A write after the release would fall outside the group, so the order matters and not
        // just the final value 0.
        EXPECT_EQ(writes.back(), (std::pair<uint32_t, uint32_t>{0x0104, 0}));
    }
    // QP32 mode 5 keeps the read mode as read and transfers the full window.
    CCmos16Rig rig(Addr16("RUvo32QP"));
    CUsb2Cmos16Model& model = rig.Make("CRadUvaQP32Sdk");
    // The read mode is given a value that the mode table above does not contain, so finding it
    // again shows that mode 5 leaves it alone.
    rig.SetSensor(0x3040, 0x1234);
    ASSERT_EQ(model.SetROI(0, 0, 3488, 2616, 5), 0);
    EXPECT_EQ(rig.Sensor(0x3040), 0x1234u);
    EXPECT_EQ(model.m_ActiveWidth, 3488);
    EXPECT_EQ(rig.Sensor(0x3010), 256u);
    EXPECT_EQ(rig.Sensor(0x3014), 1386u);
    EXPECT_EQ(model.SetROI(0, 0, 3488, 2616, 21), 1);
    // The full width fits at x 0, so a start one pixel further right is refused.
    EXPECT_EQ(model.SetROI(1, 0, 3488, 2616, 0), 1);
}

TEST(Usb2Cmos16Window, Hn72WindowsAndItsFullWidthReadFromTheNextLine)
{
    CCmos16Rig rig(Addr16("RUvoHN72"));
    CUsb2Cmos16Model& model = rig.Make("CRadUvaHN72Sdk");
    ASSERT_EQ(model.SetROI(0, 0, 1920, 1080, 0), 0);
    EXPECT_EQ(model.m_RawWidth, 2032);
    EXPECT_EQ(model.m_OffsetX, 86);
    EXPECT_EQ(model.m_RawLines, 1084);
    EXPECT_EQ(rig.Sensor(1), 54u);
    // The HN72 takes the width minus one in register 4, without the extra columns of the other two
    // models.
    EXPECT_EQ(rig.Sensor(4), 1919u);
    ASSERT_EQ(model.SetROI(0, 0, 1280, 720, 0), 0);
    EXPECT_EQ(model.m_RawWidth, 1520);
    EXPECT_EQ(model.m_OffsetX, 240);
    EXPECT_EQ(model.m_RawLines, 720);
    EXPECT_EQ(model.m_OffsetY, 0);
    // The x offset 3957 of the other windows lies past their own line: each
    // active line is read from the next raw line, and the last one runs
    // past the transfer (those pixels stay black).
    ASSERT_EQ(model.SetROI(0, 0, 3664, 2748, 0), 0);
    EXPECT_EQ(model.m_RawWidth, 3952);
    EXPECT_EQ(model.m_OffsetX, 3957);
    EXPECT_EQ(model.m_WindowEnd - int64_t(model.m_TransferSize), 3077);
    // The buffer is as long as the window's end and not just the transfer, so reading the last
    // active line stays inside allocated memory.
    EXPECT_EQ(model.m_BufferSamples, model.m_WindowEnd);
    EXPECT_EQ(rig.Sensor(4), 3663u);
    rig.SetSensor(34, 0x55);
    ASSERT_EQ(model.SetROI(0, 0, 1920, 1080, 3), 0);
    // Mode 3 sets bit 1 of register 34 and keeps the others: 0x55 becomes 0x57.
    EXPECT_EQ(rig.Sensor(34), 0x57u);
}

TEST(Usb2Cmos16Registers, GainExposureAndClock)
{
    {
        CCmos16Rig rig(Addr16("RUvo64RK"));
        CUsb2Cmos16Model& model = rig.Make("CRadUvaRK64Sdk");
        ASSERT_EQ(model.SetROI(0, 0, 1000, 1000, 0), 0);
        rig.device->ClearTranscript();
        ASSERT_EQ(model.SetExposureTime(100), 1);
        // The order is part of the check: 0x3166 is written before the exposure itself goes to
        // 0x0202.
        EXPECT_EQ(Writes16(rig), (std::vector<std::pair<uint32_t, uint32_t>>{{0x3166, 573}, {0x0202, 100}}));
        EXPECT_EQ(model.GetExposureTime(), 100u);
        ASSERT_EQ(model.SetGlobalGain(500), 1);
        // 500 is limited to 0x7F; masking it to seven bits would have given 0x74. The sensor gets
        // it joined with 0x1100, and the getter answers the bare 0x7F. The QP32 below joins its
        // gain with 0x1000.
        EXPECT_EQ(rig.Sensor(0x305E), 0x117Fu);
        EXPECT_EQ(model.GetGlobalGain(), 0x7Fu);
        ASSERT_EQ(model.SetPixelClockMode(1), 1);
        EXPECT_EQ(rig.Sensor(0x0302), 4u);
        EXPECT_EQ(rig.Sensor(0x030A), 4u);
        int32_t mode = 0;
        ASSERT_EQ(model.GetPixelClockMode(&mode), 1);
        EXPECT_EQ(mode, 1);
        rig.device->ClearTranscript();
        EXPECT_EQ(model.SetPixelClockMode(0), 0) << "the slow divider comes from the camera data";
        EXPECT_TRUE(Writes16(rig).empty());
        // The file is written after the model was made and after a refused call, and the same
        // model then succeeds. The divider is therefore looked up at the call and not at the
        // opening.
        CCameraDataHome home;
        home.Write("RK64-clock.txt", CameraDataText({{"off", 2}}));
        ASSERT_EQ(model.SetPixelClockMode(0), 1);
        EXPECT_EQ(rig.Sensor(0x030A), 2u);
        ASSERT_EQ(model.GetPixelClockMode(&mode), 1);
        EXPECT_EQ(mode, 0);
    }
    CCmos16Rig rig(Addr16("RUvo32QP"));
    CUsb2Cmos16Model& model = rig.Make("CRadUvaQP32Sdk");
    ASSERT_EQ(model.SetGlobalGain(200), 1);
    EXPECT_EQ(rig.Sensor(0x305E), 0x107Fu);
    ASSERT_EQ(model.SetExposureTime(0), 1);
    // Exposure 0 is raised to one line.
    EXPECT_EQ(rig.Sensor(0x0202), 1u);
    ASSERT_EQ(model.SetColorGain(0x305A, 40), 1);
    // 40 is 0x28, sent joined with 0x1000; the getter strips that again. An address that is no
    // colour gain register, such as 0x3000, is refused with 0.
    EXPECT_EQ(rig.Sensor(0x305A), 0x1028u);
    EXPECT_EQ(model.GetColorGain(0x305A), 40u);
    EXPECT_EQ(model.SetColorGain(0x3000, 40), 0);
    EXPECT_EQ(model.GetColorGainDefault(0x3056), 32u);
}

TEST(Usb2Cmos16Start, StartUpListsComeFromTheCameraData)
{
    {
        CCmos16Rig rig(Addr16("RUvo32QP"));
        rig.Make("CRadUvaQP32Sdk");
        EXPECT_EQ(rig.device->m_Resets, 1);
        EXPECT_EQ(rig.Sensor(0x301A) & ~2u, 0u) << "no list E file: the list is not sent";
    }
    // The list runs through register 0x301a in four steps, with the plain rows and the two set
    // rows between them. The rows are sent in file order, so their sequence here is part of the
    // data.
    CameraDataRows e{{"0x301a", 4304}};
    // These rows fill the even addresses 0x3100 to 0x314C, as a 16-bit register takes up two
    // addresses.
    for (uint32_t i = 0; i < 39; ++i)
        e.push_back({Hex(0x3100 + 2 * i), i});
    e.push_back({"0x301a", 4312});
    e.push_back({"set0x3080", 0x80});
    e.push_back({"0x301a", 4316});
    e.push_back({"set0x3016", 0x101});
    e.push_back({"0x301a", 4572});
    // The file must be in place before Make, because the start-up list goes out while the model is
    // being made.
    CCameraDataHome home;
    home.Write("QP32-E.txt", CameraDataText(e));
    CCmos16Rig rig(Addr16("RUvo32QP"));
    rig.Make("CRadUvaQP32Sdk");
    const auto writes = Writes16(rig);
    ASSERT_FALSE(writes.empty());
    EXPECT_EQ(writes.front(), (std::pair<uint32_t, uint32_t>{0x301A, 4304}));
    EXPECT_EQ(rig.Sensor(0x3016), 0x101u);
    EXPECT_EQ(rig.Sensor(0x3040) & 0x8000, 0u) << "the vertical mirror is switched off";
}

TEST(Usb2Cmos16Mirrors, Rk64WorksFromItsShadowAndTriggerSetsTheModeBit)
{
    CCmos16Rig rig(Addr16("RUvo64RK"));
    CUsb2Cmos16Model& model = rig.Make("CRadUvaRK64Sdk");
    EXPECT_EQ(model.m_ReadModeShadow, 0) << "cleared after the constructor's opening";
    EXPECT_EQ(model.SetMirrorH(1), 0);
    EXPECT_EQ(rig.Sensor(0x3040), 0x4000u);
    EXPECT_EQ(model.m_BayerPhase, 2);
    ASSERT_EQ(model.SetROI(0, 0, 3840, 2748, 0), 0);
    EXPECT_EQ(model.m_ReadModeShadow, 0x241);
    EXPECT_EQ(model.SetMirrorV(1), 0);
    // The mirror bit is joined to the shadow 0x241 that SetROI left, which gives 0x8241.
    EXPECT_EQ(rig.Sensor(0x3040), 0x8241u);
    EXPECT_EQ(model.m_BayerPhase, 3);

    rig.device->m_Mode = 0x41;
    ASSERT_EQ(model.SetExtTrigger(1), 1);
    // The trigger adds 0x20 to the mode byte and keeps the other bits: 0x41 becomes 0x61 and
    // returns to 0x41 when switched off.
    EXPECT_EQ(rig.device->m_Mode, 0x61);
    EXPECT_EQ(rig.Sensor(0x3160), 4u);
    EXPECT_EQ(model.m_TriggerMode, 1);
    ASSERT_EQ(model.SetExtTrigger(0, 0), 1);
    EXPECT_EQ(rig.device->m_Mode, 0x41);
    EXPECT_EQ(rig.Sensor(0x3160), 0u);
    rig.device->Unplug();
    // The failed call answers 0 and leaves m_TriggerMode at the off state reached before.
    EXPECT_EQ(model.SetExtTrigger(1), 0);
    EXPECT_EQ(model.m_TriggerMode, 0);
}
