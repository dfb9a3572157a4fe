// The plain USB2 CMOS models with 8-bit sensor registers: window, readout
// bits, blanking, mirrors, trigger, pixel clock and the register members,
// against a simulated camera.
#include "drivers/usb2/RadUvaHN78Sdk.h"
#include "drivers/usb2/Usb2Cmos8Model.h"
#include "tests/drivers/usb2/Usb2ModelRig.h"
#include "tests/support/SimBayerMosaic.h"
#include "tests/support/Sanitized.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zmtest;

namespace {

using CCmos8Rig = CUsb2ModelRig<CUsb2Cmos8Model>;

bool Sent(const std::vector<SENSORWRITE>& writes, uint32_t reg)
{
    return std::any_of(writes.begin(), writes.end(), [&](const SENSORWRITE& w) { return w.reg == reg; });
}

struct WINDOWCASE {
    const char* className;
    const char* base;
    // Register values planted in the simulated sensor before the window is set. An empty map
    // leaves the camera as the opening programmed it.
    std::map<uint32_t, uint32_t> sensor;
    int32_t x, y, width, height, mode;
    int32_t line, offsetX, lines;
    int32_t row, column;  // registers 1 and 2, -1 unchecked
};

}  // namespace

// The raw line follows the active width: for the KP47 in mode 2, 1040 gives 260 active pixels and
// a line of 618, while 1036 gives 259 and 617. The QH32 rows differ in registers 0 and 253, which
// choose between the offsets 608 and 884.
TEST(Usb2Cmos8Window, TransferGeometryAndSensorWindowFollowEachModel)
{
    const WINDOWCASE cases[] = {
        {"CRadUvaHN78Sdk", "RUvoHN78", {}, 0, 0, 1280, 1024, 0, 1524, 241, 1044, 12, 20},
        {"CRadUvaHN78Sdk", "RUvoHN78", {}, 0, 0, 1280, 1024, 3, 553, 241, 148, 12, 20},
        {"CRadUvaKP47Sdk", "RUvo47KP", {}, 0, 0, 1040, 1200, 2, 618, 321, 320, 12, 20},
        {"CRadUvaKP47Sdk", "RUvo47KP", {}, 0, 0, 1036, 1200, 2, 617, 321, 320, 12, 20},
        {"CRadUvaNP47Sdk", "RUvo47NP", {}, 0, 0, 2048, 1536, 1, 1437, 388, 788, 22, 34},
        {"CRadUvaQH32Sdk", "RUvo32QH", {{0, 0x1800}, {253, 0x00C0}}, 0, 0, 2592, 1944, 0, 608 + 2592 + 16, 608, 1954, 54, 16},
        {"CRadUvaQH32Sdk", "RUvo32QH", {{0, 0x1801}, {253, 0x00E0}}, 0, 0, 2592, 1944, 3, 608 + 324 + 62, 608, 253, 54, 16},
        {"CRadUvaQH32Sdk", "RUvo32QH", {{0, 0x1801}, {253, 0x00C0}}, 0, 0, 2592, 1944, 0, 884 + 2592 + 16, 884, 1954, 54, 16},
        {"CRadUvaQH32Sdk", "RUvo32QH", {{0, 0}, {253, 0}}, 0, 0, 2592, 1944, 0, 884 + 2592 + 16, 884, 1954, 54, 16},
        {"CRadUvaYK86Sdk", "RadUvaYK86", {}, 2, 4, 1000, 800, 1, 884 + 500 + 16, 884, 404, 58, 18},
        {"CRadUvaRP24Sdk", "RadUvaRP24", {}, 0, 0, 1280, 1024, 1, 640 + 21 + 699, 716, 542, -1, -1},
        {"CRadUvaRP24Sdk", "RadUvaRP24", {}, 0, 0, 200, 100, 0, 200 + 121 + 371, 388, 130, -1, -1},
    };
    // One model per class, its programme run again for each sensor preset.
    // No thread runs here: under ThreadSanitizer the first window stands for all.
    std::unique_ptr<CCmos8Rig> rig;
    for (const WINDOWCASE& c : FirstUnderThreadSanitizer(cases)) {
        // The rig is kept as long as the base name stays the same, so the cases of one model
        // should stay next to each other; otherwise it is built again.
        if (!rig || rig->typed->Model().deviceBase != std::string(c.base)) {
            // The old rig goes first. Assigning the new one directly would build it while the old
            // simulated camera still existed.
            rig.reset();
            rig = std::make_unique<CCmos8Rig>(c.base);
            rig->Make(c.className);
        }
        for (const auto& [reg, value] : c.sensor)
            rig->SetSensor(reg, value);
        CUsb2Cmos8Model& model = *rig->typed;
        // The planted values come too late for the opening, so the start-up programme runs again
        // to read them. Each QH32 row sets both registers, so nothing carries over from the row
        // before.
        if (!c.sensor.empty())
            model.InitRegisters();
        SCOPED_TRACE(std::string(c.className) + " mode " + std::to_string(c.mode));
        ASSERT_EQ(model.SetROI(c.x, c.y, c.width, c.height, c.mode), 0);
        EXPECT_EQ(model.m_RawWidth, c.line);
        EXPECT_EQ(model.m_OffsetX, c.offsetX);
        EXPECT_EQ(model.m_RawLines, c.lines);
        // The mode is a shift: mode 3 turns 1280 columns into 160. Registers 3 and 4 below still
        // take the unreduced height and width, minus one.
        EXPECT_EQ(model.m_ActiveWidth, c.width >> c.mode);
        EXPECT_EQ(model.m_OffsetY, 0);
        if (c.row >= 0) {
            // The expected row and column already include the model's own origin: the YK86 window
            // at x 2, y 4 starts at row 54 + 4 and column 16 + 2.
            EXPECT_EQ(rig->Sensor(1), uint32_t(c.row));
            EXPECT_EQ(rig->Sensor(2), uint32_t(c.column));
            EXPECT_EQ(rig->Sensor(3), uint32_t(c.height - 1));
            EXPECT_EQ(rig->Sensor(4), uint32_t(c.width - 1));
        }
        EXPECT_EQ(model.m_RoiWidth, c.width);
    }
}

TEST(Usb2Cmos8Window, Qh32WithoutVersionRepliesUsesTheLongLineBlank)
{
    // The values are given to the rig itself, so they are there at the opening and first select
    // the offset 608.
    CCmos8Rig rig("RUvo32QH", {{0, 0x1801}, {253, 0x00E0}});
    CUsb2Cmos8Model& model = rig.Make("CRadUvaQH32Sdk");
    ASSERT_EQ(model.m_OffsetX, 608);
    // With the reply pipe timing out, the version registers cannot be read. Both members must then
    // become 0 and not keep what the opening had found.
    rig.device->SetFault(USB2_PIPE_REPLY, SIMUSB2_TIMEOUT);
    model.InitRegisters();
    EXPECT_EQ(model.m_ChipVersion, 0);
    EXPECT_EQ(model.m_Revision, 0);
    // The fault is lifted before SetROI, so the offset 884 can come from the zero version alone
    // and not from a failing window call.
    rig.device->SetFault(USB2_PIPE_REPLY, SIMUSB2_NONE);
    ASSERT_EQ(model.SetROI(0, 0, 2592, 1944, 0), 0);
    EXPECT_EQ(model.m_OffsetX, 884);
}

TEST(Usb2Cmos8Window, ReadoutBitsAndBlankingFollowTheMode)
{
    CCmos8Rig hn78("RUvoHN78", {{30, 0x800F}, {32, 0x0018}});
    CUsb2Cmos8Model& model = hn78.Make("CRadUvaHN78Sdk");
    // Register 30 is set once more because the opening runs the start-up programme, which may have
    // written it.
    hn78.SetSensor(30, 0x800F);
    ASSERT_EQ(model.SetROI(0, 0, 1280, 1024, 3), 0);
    // Mode 3 clears the low four bits, sets 0x30 and keeps the top bit: 0x800F becomes 0x8030.
    EXPECT_EQ(hn78.Sensor(30), 0x8030u);
    EXPECT_EQ(hn78.Sensor(32), 0u);
    EXPECT_EQ(model.m_ReadoutMode, 3);
    EXPECT_EQ(model.m_BayerPhase, 0);

    CCmos8Rig kp47("RUvo47KP");
    kp47.Make("CRadUvaKP47Sdk");
    // No window is set here, so these blanking values come from the opening.
    EXPECT_EQ(kp47.Sensor(5), 53u);
    EXPECT_EQ(kp47.Sensor(6), 36u);

    CCmos8Rig np47("RUvo47NP", {{34, 0xFFFF}, {35, 0x0000}});
    CUsb2Cmos8Model& np = np47.Make("CRadUvaNP47Sdk");
    np47.SetSensor(34, 0xFFFF);
    ASSERT_EQ(np.SetROI(0, 0, 2048, 1536, 2), 0);
    // Registers 34 and 35 are not in the NP47's table: its checked write
    // refuses them.
    EXPECT_EQ(np47.Sensor(34), 0xFFFFu);
    // SetROI still answers 0 and stores the mode, although two of its register writes were
    // refused; its result does not tell whether each write went through.
    EXPECT_EQ(np.m_ReadoutMode, 2);
    EXPECT_EQ(np47.Sensor(5), 42u);
    EXPECT_EQ(np47.Sensor(6), 48u);
}

TEST(Usb2Cmos8Window, LimitsAndModesAreRefusedWithNothingChanged)
{
    CCmos8Rig rig("RUvoHN78");
    CUsb2Cmos8Model& model = rig.Make("CRadUvaHN78Sdk");
    EXPECT_EQ(model.SetROI(1000, 0, 280, 1024, 0), 0);
    rig.device->ClearTranscript();
    const int32_t raw = model.m_RawWidth;
    EXPECT_EQ(model.SetROI(1001, 0, 280, 1024, 0), 1);
    EXPECT_EQ(model.SetROI(0, 0, 1280, 1024, 4), 1);
    EXPECT_EQ(model.SetROI(0, 0, 3, 1024, 0), 1);
    EXPECT_EQ(model.SetROI(0, 1022, 16, 3, 0), 1);
    // The checks come before any transfer, so a refused window sends nothing to the camera.
    EXPECT_TRUE(rig.Commands().empty());
    EXPECT_EQ(model.m_RoiX, 1000);
    EXPECT_EQ(model.m_RawWidth, raw);
}

TEST(Usb2Cmos8Window, Rp24TakesModeThreeAsFullAndQk54WindowWritesAreRefused)
{
    CCmos8Rig rp24("RadUvaRP24");
    CUsb2Cmos8Model& rp = rp24.Make("CRadUvaRP24Sdk");
    ASSERT_EQ(rp.SetROI(0, 0, 1280, 1024, 3), 0);
    // The request for mode 3 is turned into mode 0, so the picture keeps its full width and is not
    // cut to 160 columns.
    EXPECT_EQ(rp.m_ReadoutMode, 0);
    EXPECT_EQ(rp.m_ActiveWidth, 1280);
    EXPECT_EQ(rp24.Sensor(5), 21u);
    EXPECT_EQ(rp24.Sensor(6), 69u);

    CCmos8Rig qk54("RadUvaQK54", {{32, 0x0018}});
    CUsb2Cmos8Model& qk = qk54.Make("CRadUvaQK54Sdk");
    qk54.device->ClearTranscript();
    ASSERT_EQ(qk.SetROI(8, 8, 640, 480, 1), 0);
    const std::vector<SENSORWRITE> writes = qk54.Writes();
    // The window registers 1 to 4 do not reach the camera, while the readout registers 30 and 32
    // do. The transfer geometry still follows the request: 640 in mode 1 gives 320 active columns.
    for (uint32_t reg = 1; reg <= 4; ++reg)
        EXPECT_FALSE(Sent(writes, reg)) << reg;
    EXPECT_TRUE(Sent(writes, 30));
    EXPECT_TRUE(Sent(writes, 32));
    EXPECT_EQ(qk.m_ActiveWidth, 320);
}

namespace {

// An HN78 whose transfer buffers cannot be had once told so.
class CHn78WithoutMemory : public CRadUvaHN78Sdk {
public:
    // This starts as false, and the base constructor does not reach the override, so the opening
    // gets its buffers. A test sets it before the call that is to fail.
    bool m_Refuse = false;

protected:
    FRAMEBUFFER AllocateBuffer(uint64_t bytes) override
    {
        // A null buffer stands for an allocation that failed.
        return m_Refuse ? nullptr : CRadUvaHN78Sdk::AllocateBuffer(bytes);
    }
};

}  // namespace

TEST(Usb2Cmos8Mends, SetRoiAnswersOneWhenTheBuffersCannotBeMade)
{
    // The rig comes before the model, because the model's constructor already opens the camera.
    CCmos8Rig rig("RUvoHN78");
    CHn78WithoutMemory model;
    model.m_Refuse = true;
    rig.device->ClearTranscript();
    EXPECT_EQ(model.SetROI(0, 0, 640, 480, 0), 1);
    // Register 1 was not written, so the buffers are made before the window goes to the sensor,
    // and a failure leaves the sensor's window as it was.
    EXPECT_FALSE(Sent(rig.Writes(), 1));
    model.m_Refuse = false;
    // The same call succeeds once memory is there, so the failure leaves the model usable.
    EXPECT_EQ(model.SetROI(0, 0, 640, 480, 0), 0);
}

TEST(Usb2Cmos8Mends, OpenAnswers19ForAUnitThatCannotBeOpened)
{
    {
        CCmos8Rig rig("RUvoHN78");
        CUsb2Cmos8Model& model = rig.Make("CRadUvaHN78Sdk");
        // Two failures are told apart: unit 1 is a possible number with no camera behind it, while
        // 9 is out of range.
        EXPECT_EQ(model.Open(1), USB2_ERR_FRAME);
        EXPECT_EQ(model.Open(9), USB2_ERR_UNIT);
        EXPECT_EQ(model.Open(0), USB2_OK);
        EXPECT_EQ(model.IsDevicePresent(0), 1);
        EXPECT_EQ(model.IsDevicePresent(8), 0);
        EXPECT_EQ(model.IsDevicePresent(9), 0);
    }
    // The simulated camera carries another base name, so the HN78 model finds no unit of its own.
    // The last check shows that it sends nothing to the foreign camera either.
    CCmos8Rig other("RUvoOther");
    CRadUvaHN78Sdk absent;  // the constructor's open of an absent unit is ignored
    EXPECT_EQ(absent.IsDevicePresent(0), 0);
    EXPECT_EQ(absent.Open(0), USB2_ERR_FRAME);
    EXPECT_TRUE(other.Commands().empty());
}

TEST(Usb2Cmos8Mirrors, Kp47VerticalMirrorFollowsTheHeightParity)
{
    CCmos8Rig rig("RUvo47KP");
    CUsb2Cmos8Model& model = rig.Make("CRadUvaKP47Sdk");
    struct CASE {
        int32_t height;
        int32_t on;
        uint32_t before, after;
    };
    // On sets bit 15, and bit 7 depends on the height: 1200 lines set it (0x1104 becomes 0x9184),
    // 1199 lines clear it (0x1184 becomes 0x9104). Off clears both for the even height.
    for (const CASE& c : {CASE{1200, 1, 0x1104, 0x9184}, CASE{1199, 1, 0x1184, 0x9104}, CASE{1200, 0, 0x9184, 0x1104}}) {
        ASSERT_EQ(model.SetROI(0, 0, 1600, c.height, 0), 0);
        rig.SetSensor(32, c.before);
        EXPECT_EQ(model.SetMirrorV(c.on), 0);
        EXPECT_EQ(rig.Sensor(32), c.after) << c.height << " " << c.on;
        // The model leaves its own flag at 0 even when the mirror is on, so the state can be read
        // from register 32 but not from m_MirrorV.
        EXPECT_EQ(model.m_MirrorV, 0);
    }
}

TEST(Usb2Cmos8Mirrors, Qh32MirrorFlagsComeFromTheReadBackAndSetThePhase)
{
    CCmos8Rig rig("RUvo32QH");
    CUsb2Cmos8Model& model = rig.Make("CRadUvaQH32Sdk");
    EXPECT_EQ(model.SetMirrorH(1), 0);
    EXPECT_EQ(rig.Sensor(32) & 0x4000, 0x4000u);
    EXPECT_EQ(model.m_MirrorH, 1);
    // The horizontal mirror counts 2 in the phase and the vertical one 1, so both together give 3.
    EXPECT_EQ(model.m_BayerPhase, 2);
    EXPECT_EQ(model.SetMirrorV(1), 0);
    EXPECT_EQ(model.m_BayerPhase, 3);
    rig.device->Unplug();
    // The answer is 0 even with the camera gone, so it does not prove success. The flag falls to 0
    // and the phase to 1, the share of the vertical mirror that was set before.
    EXPECT_EQ(model.SetMirrorH(1), 0);
    EXPECT_EQ(model.m_MirrorH, 0);  // nothing read back
    EXPECT_EQ(model.m_BayerPhase, 1);
}

TEST(Usb2Cmos8Mirrors, Rh54StoresItsFlagsFirstAndLeavesThePhase)
{
    CCmos8Rig rig("RadUvaRH54");
    CUsb2Cmos8Model& model = rig.Make("CRadUvaRH54Sdk");
    rig.SetSensor(32, 0x0104);
    const int32_t phase = model.m_BayerPhase;
    EXPECT_EQ(model.SetMirrorV(2), 0);
    // The argument is stored as given, 2 and not 1, whereas the register just receives the mirror
    // bit.
    EXPECT_EQ(model.m_MirrorV, 2);
    EXPECT_EQ(rig.Sensor(32), 0x8184u);  // any non-zero is on; even height
    EXPECT_EQ(model.SetMirrorH(1), 0);
    EXPECT_EQ(model.m_MirrorH, 1);
    EXPECT_EQ(rig.Sensor(32), 0xC184u);
    EXPECT_EQ(model.m_BayerPhase, phase);
    EXPECT_EQ(model.SetMirrorH(0), 0);
    // Switching off the horizontal mirror clears 0x4000 alone; the bits of the vertical mirror
    // stay.
    EXPECT_EQ(rig.Sensor(32), 0x8184u);
    rig.device->ClearTranscript();
    EXPECT_EQ(model.WriteFpgaRegister(15, 1), 0);  // below 16: refused unsent
    EXPECT_TRUE(rig.Commands().empty());
    EXPECT_EQ(model.WriteFpgaRegister(16, 0x1234), 1);
}

// On adds 0x100 to register 30. Off takes it away again, and the QH32 also loses 0x200: 0x8F00
// becomes 0x8C00, where the HN78 returns to 0x8E00.
TEST(Usb2Cmos8Trigger, EachModelSetsItsTriggerBits)
{
    struct CASE {
        const char* className;
        const char* base;
        uint32_t on;   // register 30 after on
        uint32_t off;  // after off
    };
    const CASE cases[] = {{"CRadUvaHN78Sdk", "RUvoHN78", 0x8F00, 0x8E00},
                          {"CRadUvaNP47Sdk", "RUvo47NP", 0x8100, 0x8000},
                          {"CRadUvaQH32Sdk", "RUvo32QH", 0x8F00, 0x8C00},
                          {"CRadUvaQK54Sdk", "RadUvaQK54", 0x8F00, 0x8E00}};
    for (const CASE& c : cases) {
        CCmos8Rig rig(c.base);
        CUsb2Cmos8Model& model = rig.Make(c.className);
        // The register starts from a known value, so the expected results show exactly which bits
        // each call changes.
        rig.SetSensor(30, c.className == std::string("CRadUvaNP47Sdk") ? 0x8000 : 0x8E00);
        EXPECT_EQ(model.SetExtTrigger(1), 1) << c.className;
        EXPECT_EQ(rig.Sensor(30), c.on) << c.className;
        EXPECT_EQ(model.m_TriggerMode, 1);
        EXPECT_EQ(model.SetExtTrigger(0), 1);
        EXPECT_EQ(rig.Sensor(30), c.off) << c.className;
    }
    CCmos8Rig np47("RUvo47NP");
    CUsb2Cmos8Model& np = np47.Make("CRadUvaNP47Sdk");
    EXPECT_EQ(np.SetExtTrigger(1, 1), 1);
    // The second argument chooses the variant: variant 1 sets all three bits of 0x700.
    EXPECT_EQ(np47.Sensor(30) & 0x700, 0x700u);
    EXPECT_EQ(np.m_TriggerVariant, 1);
    np47.device->Unplug();
    // Nothing could be written, so the call answers 0 and the model goes on reporting the trigger
    // as on.
    EXPECT_EQ(np.SetExtTrigger(0), 0);
    EXPECT_EQ(np.m_TriggerMode, 1);
}

TEST(Usb2Cmos8Trigger, Rp24WritesThreeRegistersFiveMillisecondsApartAndAnswersOne)
{
    CCmos8Rig rig("RadUvaRP24");
    CUsb2Cmos8Model& model = rig.Make("CRadUvaRP24Sdk");
    rig.device->ClearTranscript();
    EXPECT_EQ(model.SetExtTrigger(1), 1);
    const std::vector<SENSORWRITE> writes = rig.Writes();
    ASSERT_EQ(writes.size(), 3u);
    // The comparison looks at register and value and ignores the time, which is why the gaps are
    // checked separately below.
    EXPECT_EQ(writes[0], (SENSORWRITE{33, 0}));
    EXPECT_EQ(writes[1], (SENSORWRITE{30, 0x8140}));
    EXPECT_EQ(writes[2], (SENSORWRITE{11, 1}));
    EXPECT_EQ(writes[1].time - writes[0].time, 5u);
    EXPECT_EQ(writes[2].time - writes[1].time, 5u);
    EXPECT_EQ(model.SetExtTrigger(2), 1);
    EXPECT_EQ(rig.Sensor(33), 3u);
    EXPECT_EQ(rig.Sensor(30), 0x8740u);
    rig.device->Unplug();
    // This model answers 1 even when the camera is gone, so its result cannot be used to detect a
    // failed switch.
    EXPECT_EQ(model.SetExtTrigger(0), 1);
}

// Both models reopen the camera after a clock change. The HN78 does so without a second reset,
// while the KP47 is reset again and runs its start-up programme, which begins with register 13.
TEST(Usb2Cmos8Clock, PixelClockReopensWithOrWithoutANewProgramme)
{
    CCmos8Rig hn78("RUvoHN78");
    CUsb2Cmos8Model& flagged = hn78.Make("CRadUvaHN78Sdk");
    EXPECT_EQ(flagged.SetPixelClockMode(1), 1);
    EXPECT_EQ(hn78.device->m_Clock, 1);
    EXPECT_EQ(hn78.device->m_Resets, 1);
    int32_t mode = 7;
    EXPECT_EQ(flagged.GetPixelClockMode(&mode), 1);
    EXPECT_EQ(mode, 1);

    CCmos8Rig kp47("RUvo47KP");
    CUsb2Cmos8Model& plain = kp47.Make("CRadUvaKP47Sdk");
    kp47.device->ClearTranscript();
    EXPECT_EQ(plain.SetPixelClockMode(0), 1);
    EXPECT_EQ(kp47.device->m_Resets, 2);
    ASSERT_FALSE(kp47.Writes().empty());
    EXPECT_EQ(kp47.Writes()[0], (SENSORWRITE{13, 0}));

    kp47.device->Unplug();
    // 7 is no clock mode, so finding it again shows that a failed call leaves the caller's
    // variable untouched.
    mode = 7;
    EXPECT_EQ(plain.GetPixelClockMode(&mode), 0);
    EXPECT_EQ(mode, 7);
    EXPECT_EQ(plain.SetPixelClockMode(1), 0);
}

TEST(Usb2Cmos8Pixels, UnpackRulesFollowTheModel)
{
    struct CASE {
        const char* className;
        const char* base;
        uint16_t raw, pixel;
    };
    // In the packed words the low byte holds the upper bits of the pixel and the high byte the
    // remaining ones. 0x0301 is a ten-bit pixel, 1 * 4 + 3 = 7, and 0x0F01 a twelve-bit one, 1 *
    // 16 + 15 = 31. The KP47 passes the word on unchanged.
    const CASE cases[] = {{"CRadUvaHN78Sdk", "RUvoHN78", 0x0301, (1 << 2) + 3},
                          {"CRadUvaNP47Sdk", "RUvo47NP", 0x02FF, (0xFF << 2) + 2},
                          {"CRadUvaQH32Sdk", "RUvo32QH", 0x0F01, (1 << 4) + 15},
                          {"CRadUvaKP47Sdk", "RUvo47KP", 0x0F01, 0x0F01}};
    for (const CASE& c : cases) {
        CCmos8Rig rig(c.base);
        EXPECT_EQ(rig.Make(c.className).ConvertPixel16(c.raw), c.pixel) << c.className;
    }
}

TEST(Usb2Cmos8Registers, ExposureSplitsAndZeroFollowsTheModel)
{
    CCmos8Rig qh32("RUvo32QH");
    CUsb2Cmos8Model& qh = qh32.Make("CRadUvaQH32Sdk");
    qh32.device->ClearTranscript();
    EXPECT_EQ(qh.SetExposureTime(0x12345), 1);
    const std::vector<SENSORWRITE> writes = qh32.Writes();
    ASSERT_EQ(writes.size(), 2u);
    // The low 16 bits go to register 9 first and the rest to register 8, so 0x12345 becomes 0x2345
    // and 1.
    EXPECT_EQ(writes[0], (SENSORWRITE{9, 0x2345}));
    EXPECT_EQ(writes[1], (SENSORWRITE{8, 1}));
    EXPECT_EQ(qh.GetExposureTime(), 0x12345u);
    // The QH32 raises exposure 0 to 1, while the HN78 below sends the 0 as it is and writes
    // register 9 alone.
    EXPECT_EQ(qh.SetExposureTime(0), 1);
    EXPECT_EQ(qh32.Sensor(9), 1u);

    CCmos8Rig hn78("RUvoHN78");
    CUsb2Cmos8Model& hn = hn78.Make("CRadUvaHN78Sdk");
    hn78.device->ClearTranscript();
    EXPECT_EQ(hn.SetExposureTime(0), 1);
    EXPECT_EQ(hn78.Writes(), (std::vector<SENSORWRITE>{{9, 0}}));
    EXPECT_EQ(hn.SetExposureTime(0x7FFFF), 1);
    EXPECT_EQ(hn.GetExposureTime(), 0x3FFFu);
    EXPECT_EQ(hn.GetExposureTimeDefault(), 1049u);
}

TEST(Usb2Cmos8Registers, GainsMaskAndTheQk54FamilyKeepsOnlyWhatWasWritten)
{
    CCmos8Rig hn78("RUvoHN78");
    CUsb2Cmos8Model& hn = hn78.Make("CRadUvaHN78Sdk");
    EXPECT_EQ(hn.SetGlobalGain(0x1FF), 1);
    EXPECT_EQ(hn78.Sensor(53), 0x7Fu);
    EXPECT_EQ(hn.SetColorGain(44, 0x1AB), 1);
    // The register takes eight bits of the colour gain but the getter gives back seven: 0x1AB is
    // written as 0xAB and read as 0x2B.
    EXPECT_EQ(hn78.Sensor(44), 0xABu);
    EXPECT_EQ(hn.GetColorGain(44), 0x2Bu);
    EXPECT_EQ(hn.SetColorGain(47, 1), 0);
    EXPECT_EQ(hn.GetColorGainDefault(43), 14u);

    CCmos8Rig qh32("RUvo32QH");
    CUsb2Cmos8Model& qh = qh32.Make("CRadUvaQH32Sdk");
    EXPECT_EQ(qh.SetGlobalGain(0x1FFFF), 1);
    EXPECT_EQ(qh.GetGlobalGain(), 0x7FFFu);

    CCmos8Rig qk54("RadUvaQK54");
    CUsb2Cmos8Model& qk = qk54.Make("CRadUvaQK54Sdk");
    EXPECT_EQ(qk.SetGlobalGain(20), 1);
    // This family answers from kept values that change only after a successful write, so the
    // failed calls below leave 20 and 2000 in place.
    EXPECT_EQ(qk.m_KeptGain, 20);
    EXPECT_EQ(qk.SetExposureTime(2000), 1);
    EXPECT_EQ(qk.m_KeptExposure, 2000);
    qk54.device->Unplug();
    EXPECT_EQ(qk.SetGlobalGain(30), 0);
    EXPECT_EQ(qk.SetExposureTime(3000), 0);
    EXPECT_EQ(qk.m_KeptGain, 20);
    EXPECT_EQ(qk.m_KeptExposure, 2000);
    uint32_t value = 0;
    EXPECT_EQ(qk.WriteSensorRegister(4, 1), 0);
    EXPECT_EQ(qk.ReadFpgaRegister(3, &value), 0);
}

TEST(Usb2Cmos8Pixels, Qh32SnapshotIn16BitsGivesTheTwelveBitSamplesOfItsWindow)
{
    CCmos8Rig rig("RUvo32QH");
    CUsb2Cmos8Model& model = rig.Make("CRadUvaQH32Sdk");
    model.SetTransfer16Bit(1);
    ASSERT_EQ(model.SetROI(0, 0, 64, 48, 0), 0);
    // Samples are two bytes wide in this depth. The simulated camera must use the same line
    // length, or its byte pattern would not line up with the window.
    const uint32_t lineBytes = uint32_t(model.m_RawWidth) * 2;
    rig.device->SetLineBytes(lineBytes);
    ASSERT_EQ(model.Snapshot(), 0);
    std::vector<uint16_t> image(size_t(model.m_ActiveWidth) * size_t(model.m_ActiveLines));
    ASSERT_EQ(model.GetImage(image.data(), 0, 0, 1), 0);
    for (int32_t line = 0; line < model.m_ActiveLines; line += 7) {
        for (int32_t column = 0; column < model.m_ActiveWidth; column += 5) {
            // The byte position leaves out a line offset, which works because this model's
            // m_OffsetY is 0. The steps of 7 and 5 check a sample of the picture and still reach
            // odd and even positions.
            const size_t at = size_t(line) * lineBytes + size_t(model.m_OffsetX + column) * 2;
            const uint16_t word = uint16_t(CSimUsb2Device::FrameByte(0, at, lineBytes) |
                                           CSimUsb2Device::FrameByte(0, at + 1, lineBytes) << 8);
            EXPECT_EQ(image[size_t(line) * size_t(model.m_ActiveWidth) + size_t(column)],
                      ((word & 0xFF) << 4) + ((word >> 8) & 0xF))
                << line << " " << column;
        }
    }
}

// A colour QH32 whose sensor reads its mosaic (green, red / blue, green from
// the window's corner) backwards when mirrored: the phase the model keeps
// names the colour of the first delivered pixel, so its own colour picture
// stays red, green and blue where the scene is, in both transfer depths.
TEST(Usb2Cmos8Pixels, Qh32ColourPictureFollowsTheMirrorsInBothDepths)
{
    CCmos8Rig rig("RUvo32QH");
    CUsb2Cmos8Model& model = rig.Make("CRadUvaQH32Sdk");
    struct CASE {
        int32_t wide, mirrorH, mirrorV, phase;
    };
    // The phase is twice the horizontal flag plus the vertical one, in either depth.
    for (const CASE c : {CASE{0, 0, 0, 0}, CASE{0, 1, 0, 2}, CASE{0, 0, 1, 1}, CASE{0, 1, 1, 3}, CASE{1, 0, 0, 0},
                         CASE{1, 1, 1, 3}}) {
        model.SetTransfer16Bit(c.wide);
        ASSERT_EQ(model.SetROI(0, 0, 64, 48, 0), 0);
        model.SetMirrorH(c.mirrorH);
        model.SetMirrorV(c.mirrorV);
        EXPECT_EQ(model.m_BayerPhase, c.phase) << c.wide << c.mirrorH << c.mirrorV;
        SIMBAYERMOSAIC mosaic;
        // The painted colours have twelve bits and the picture eight: 0xC85 is 3205, and divided
        // by 16 gives 200. Green 1603 gives 100 and blue 650 gives 40.
        mosaic.red = 0xC85;
        mosaic.green = 0x643;
        mosaic.blue = 0x28A;
        mosaic.bits = 12;
        // The painter takes its line layout from the geometry that SetROI has just computed, so it
        // has to be set up after the window and again for each depth.
        mosaic.lineSamples = uint32_t(model.m_RawWidth);
        mosaic.firstSample = uint32_t(model.m_OffsetX);
        rig.device->SetFramePainter(SimBayerMosaicPainter(*rig.device, mosaic));
        ASSERT_EQ(model.Snapshot(), 0);
        std::vector<uint8_t> picture(size_t(64 * 48 * 3));
        ASSERT_EQ(model.GetImage(picture.data(), 1, 0, 2), 0);
        // The three points lie at different places of the two-by-two mosaic: even column and even
        // row, odd and even, odd and odd. A wrong phase would swap colours there.
        for (const auto& [x, y] : {std::pair{2, 2}, std::pair{33, 20}, std::pair{61, 45}}) {
            // Pixels are stored as blue, green, red with 64 of them to a row, so red is at index
            // 2.
            const uint8_t* bgr = &picture[size_t(y * 64 + x) * 3];
            EXPECT_EQ(bgr[2], 200) << c.wide << c.mirrorH << c.mirrorV << " at " << x << "," << y;
            EXPECT_EQ(bgr[1], 100) << c.wide << c.mirrorH << c.mirrorV << " at " << x << "," << y;
            EXPECT_EQ(bgr[0], 40) << c.wide << c.mirrorH << c.mirrorV << " at " << x << "," << y;
        }
    }
}

// A model programs a unit at its first open only; a unit that was unplugged
// since has lost that programming and gets it again at its next open.
TEST(Usb2Cmos8Open, AUnitUnpluggedSinceIsProgrammedAgainAtItsNextOpen)
{
    CCmos8Rig hn78("RUvoHN78");
    CUsb2Cmos8Model& model = hn78.Make("CRadUvaHN78Sdk");
    const int32_t resets = hn78.device->m_Resets;
    ASSERT_EQ(model.Open(0), 0);
    // The camera was already programmed when the model was made, so a plain second opening adds no
    // reset.
    EXPECT_EQ(hn78.device->m_Resets, resets);
    hn78.device->Unplug();
    uint32_t value = 0;
    // The read happens while the camera is unplugged and must fail.
    EXPECT_EQ(model.ReadSensorRegister(1, &value), 0);
    hn78.device->Replug();
    ASSERT_EQ(model.Open(0), 0);
    EXPECT_EQ(hn78.device->m_Resets, resets + 1);
    ASSERT_EQ(model.Open(0), 0);
    // The new programming counts for later openings too: once it is done, the next Open adds no
    // reset.
    EXPECT_EQ(hn78.device->m_Resets, resets + 1);
}
