// The cooled infrared KEZ cameras (kinds 3, 4, 5, 6, 17) on their simulated
// cameras: FPGA window and frame size, exposure, gain, trigger, the Peltier
// drive and monitor, the Y26ZELT's per-unit memory and the PK74's extra line.
#include "drivers/kez/RadUvaPK74ZELTSdk.h"
#include "drivers/kez/RadUvaPK74ZELTTECSdk.h"
#include "drivers/kez/RadUvaY26ZELTSdk.h"
#include "drivers/kez/RadUvaY42REDESdk.h"
#include "drivers/kez/RadUvaY42ZELTSdk.h"
#include "tests/drivers/kez/KezTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>

using namespace zmtest;

namespace {

using CIrRig = CKezRig<CKezInfraredModel>;

// The simulated camera of the kind with the program's object of that kind.
std::unique_ptr<CIrRig> MakeRig(int32_t kind, const std::function<void(SIMKEZPROFILE&)>& prepare = {})
{
    // The profile is changed before the simulated camera is made from it, so values set by prepare
    // are already in the registers when the camera first opens.
    SIMKEZPROFILE profile = SimKezProfile(kind);
    if (prepare)
        prepare(profile);
    // The rig is typed on the common base class, so the concrete model comes from this factory.
    // Any kind not listed, 17 among them, gets the PK74ZELTTEC object.
    auto make = [kind]() -> std::unique_ptr<CKezInfraredModel> {
        switch (kind) {
        case 3:
            return std::make_unique<CRadUvaY26ZELTSdk>();
        case 4:
            return std::make_unique<CRadUvaY42ZELTSdk>();
        case 5:
            return std::make_unique<CRadUvaPK74ZELTSdk>();
        case 6:
            return std::make_unique<CRadUvaY42REDESdk>();
        default:
            return std::make_unique<CRadUvaPK74ZELTTECSdk>();
        }
    };
    return std::make_unique<CIrRig>(profile, make);
}

// Every kind MakeRig is used with, for the checks that hold for all models alike.
constexpr int32_t kKinds[] = {3, 4, 5, 6, 17};

// Puts a value straight into the simulated register, without a transfer and so without a trace in
// the transcript. This also allows values the camera would not write itself.
void SetFpga(CIrRig& rig, uint32_t reg, uint32_t value)
{
    std::lock_guard<std::mutex> guard(rig.sim.device->Lock());
    rig.sim.device->m_Fpga[reg] = value;
}

}  // namespace

// Checks the state left by Open alone, before any window is set. The two PK74 kinds read 129 raw
// lines for 128 delivered; the others read just what they deliver.
TEST(KezInfraredModels, EachKindOpensWithItsNameWindowAndDepth)
{
    struct CASE {
        int32_t kind;
        const char* name;
        int32_t width, height, lines;
        uint32_t wide, narrow;
    } const cases[] = {
        {3, "RUvoY26ZELT", 640, 512, 512, 5, 4},      {4, "RUvoY42ZELT", 320, 256, 256, 9, 8},
        {5, "RUvoPK74ZELT", 128, 128, 129, 9, 8},     {6, "RUvoY42REDE", 320, 256, 256, 9, 8},
        {17, "RUvoPK74ZELTTEC", 128, 128, 129, 9, 8},
    };
    for (const CASE& c : cases) {
        auto rig = MakeRig(c.kind);
        CKezInfraredModel& camera = *rig->camera;
        EXPECT_STREQ(camera.m_DeviceBaseName, c.name);
        EXPECT_EQ(camera.m_ActiveWidth, c.width) << c.kind;
        EXPECT_EQ(camera.m_ActiveLines, c.height) << c.kind;
        EXPECT_EQ(camera.m_RawLines, c.lines) << c.kind;
        EXPECT_EQ(camera.m_OffsetY, 0) << c.kind;
        EXPECT_EQ(camera.FrameSizeCopy(), camera.m_TransferSize);
        // The depth is switched on and then off, and the two values differ only in bit 0 of FPGA
        // 14. The higher bits depend on the model and must stay.
        camera.SetTransfer16Bit(1);
        EXPECT_EQ(rig->Fpga(14), c.wide) << c.kind;
        camera.SetTransfer16Bit(0);
        EXPECT_EQ(rig->Fpga(14), c.narrow) << c.kind;
        EXPECT_EQ(rig->Fpga(11), 0u);
    }
}

// FPGA 16 to 19 take x, y, width and height, in units of four pixels for kind 3 and of two for
// kinds 4 and 6. The height is stored less one: 100 lines give 100 / 4 - 1 = 24 for kind 3, and 50
// give 50 / 2 - 1 = 24 for kind 6.
TEST(KezInfraredModels, FpgaWindowInUnitsOfFourOrTwo)
{
    struct CASE {
        int32_t kind, x, y, width, height;
        uint32_t words[4];
    } const cases[] = {
        {3, 0, 0, 640, 512, {0, 0, 160, 127}},
        {3, 8, 4, 320, 100, {2, 1, 80, 24}},
        {4, 0, 0, 320, 256, {0, 0, 160, 127}},
        {6, 10, 6, 100, 50, {5, 3, 50, 24}},
    };
    for (const CASE& c : cases) {
        auto rig = MakeRig(c.kind);
        ASSERT_EQ(rig->camera->SetROI(c.x, c.y, c.width, c.height, 0), 0);
        for (uint32_t i = 0; i < 4; ++i)
            EXPECT_EQ(rig->Fpga(16 + i), c.words[i]) << c.kind << " " << i;
    }
}

// A window is checked completely before the first register is written, so a refused one leaves the
// camera with its former window.
TEST(KezInfraredModels, RefusedWindowsSendNothing)
{
    for (const int32_t kind : kKinds) {
        auto rig = MakeRig(kind);
        // The limits come from the model's own row, so that 1 + w and 1 + h lie exactly one past
        // the edge for every kind.
        const int32_t w = rig->camera->Row().fullWidth, h = rig->camera->Row().fullHeight;
        rig->Forget();
        for (const auto& r : std::vector<std::array<int32_t, 5>>{
                 {-1, 0, 8, 8, 0}, {0, 0, 3, 8, 0}, {0, 0, 8, 2, 0}, {1, 0, w, 8, 0}, {0, 1, 8, h, 0},
                 {0, 0, 8, 8, 4}, {0, 0, 8, 8, 16}, {0, 0, 8, 8, 19}}) {
            EXPECT_EQ(rig->camera->SetROI(r[0], r[1], r[2], r[3], r[4]), 1) << kind;
        }
        EXPECT_EQ(rig->Sent(), 0u) << kind;
        // Modes 16 and 19 are refused above, but 18 lies between them and is accepted, so the
        // modes cannot be checked as one simple range.
        EXPECT_EQ(rig->camera->SetROI(0, 0, 8, 8, 18), 0);
        EXPECT_EQ(rig->camera->m_ReadoutMode, 18);
    }
}

// Y42 and PK74 hold FPGA 0 at 255 while the upper bytes change; PK74 then
// restarts its frame logic.
TEST(KezInfraredModels, FrameSizeOrder)
{
    {
        auto rig = MakeRig(4);
        // With 16-bit transfer on, the size is still 320 * 256 = 81920, one per pixel.
        rig->camera->SetTransfer16Bit(1);
        rig->Forget();
        ASSERT_EQ(rig->camera->SetROI(0, 0, 320, 256, 0), 0);
        const std::vector<std::string> lines = rig->Lines();
        // The +0 is the time since the transfer before, so these writes follow each other without
        // a pause.
        const auto at = std::find(lines.begin(), lines.end(), "+0 25 00 FF");
        ASSERT_NE(at, lines.end());
        // The entries up to at[4] are read below, so the list must reach that far.
        ASSERT_GE(lines.end() - at, 5);
        // 81920 is 0x00014000: 40 goes to FPGA 1, 01 to FPGA 2 and 00 to FPGA 3. The low byte 00
        // comes last and ends the hold at FF. Zero bytes at the end are left out of the text, so
        // "25 03" sets FPGA 3 to 0 and a bare "25" sets FPGA 0 to 0.
        EXPECT_EQ(at[1], "+0 25 01 40");
        EXPECT_EQ(at[2], "+0 25 02 01");
        EXPECT_EQ(at[3], "+0 25 03");
        EXPECT_EQ(at[4], "+0 25");
        EXPECT_EQ(rig->camera->m_TransferSize, 81920u);
    }
    auto rig = MakeRig(5);
    rig->Forget();
    ASSERT_EQ(rig->camera->SetROI(0, 0, 64, 64, 0), 0);
    std::vector<std::string> blocks = rig->Blocks();
    const auto at = std::find(blocks.begin(), blocks.end(), "25 00 FF");
    ASSERT_NE(at, blocks.end());
    ASSERT_GE(blocks.end() - at, 7);
    // After the five writes of the size, FPGA 6 is set to 0x10 and then back to 0. The restart has
    // to come last, when the new size is complete.
    EXPECT_EQ(at[5], "25 06 10");
    EXPECT_EQ(at[6], "25 06");
}

// The PK74 sends one line more than it delivers; the first lines are the picture.
TEST(KezInfraredModels, PK74DeliversTheFirstLinesOfItsFrame)
{
    auto rig = MakeRig(17);
    ASSERT_EQ(rig->camera->SetROI(0, 0, 100, 50, 0), 0);
    // Lines are painted by the width the camera reads, which need not be the 100 columns asked
    // for. The value is copied into the painter because that runs later, during the snapshot.
    const size_t raw = size_t(rig->camera->m_RawWidth);
    rig->sim.device->SetFramePainter([raw](uint32_t, std::vector<uint8_t>& frame, bool) {
        // Numbering starts at 1, so that the first line differs from the zeros the image buffer
        // begins with.
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = uint8_t(i / raw + 1);
    });
    ASSERT_EQ(rig->camera->Snapshot(), 0);
    std::vector<uint8_t> image(100 * 50);
    ASSERT_EQ(rig->camera->GetImage(image.data(), 0, 0, 1), 0);
    // The image is packed to 100 columns. If the extra line were taken from the top instead of the
    // bottom, each number would be one too high.
    for (size_t line = 0; line < 50; ++line)
        EXPECT_EQ(image[line * 100 + 7], uint8_t(line + 1)) << line;
}

// ---- exposure, gain, trigger -----------------------------------------------------------------------------

TEST(KezInfraredModels, ExposureRegistersAndClamps)
{
    // Kind 3 is held to 1..65500, and 65500 is 0xFFDC, hence DC and FF. Kinds 4 and 6 allow 0 and
    // stop at 0x7FFF. The PK74 kinds store four times the value over three registers: 10000
    // becomes 40000, or 0x9C40, and 0xFFFF becomes 0x3FFFC.
    struct CASE {
        int32_t kind;
        uint32_t value;
        uint32_t r32, r33, r34, readBack;
    } const cases[] = {
        {3, 0, 1, 0, 0, 1},          {3, 70000, 0xDC, 0xFF, 0, 65500}, {3, 300, 0x2C, 1, 0, 300},
        {4, 0, 0, 0, 0, 0},          {6, 0x8000, 0xFF, 0x7F, 0, 0x7FFF},
        {5, 10000, 0x40, 0x9C, 0, 10000}, {17, 0x3FFFF, 0xFC, 0xFF, 3, 0xFFFF},
    };
    for (const CASE& c : cases) {
        auto rig = MakeRig(c.kind);
        ASSERT_EQ(rig->camera->SetExposureTime(c.value), 1) << c.kind;
        EXPECT_EQ(rig->Fpga(32), c.r32) << c.kind << " " << c.value;
        EXPECT_EQ(rig->Fpga(33), c.r33) << c.kind << " " << c.value;
        EXPECT_EQ(rig->Fpga(34), c.r34) << c.kind << " " << c.value;
        EXPECT_EQ(rig->camera->GetExposureTime(), c.readBack) << c.kind << " " << c.value;
    }
}

// The PK74 exposure is read only when all three registers read.
TEST(KezInfraredModels, PK74ExposureWithAnUnreadRegisterIsNotRead)
{
    for (const uint32_t muted : {32u, 33u, 34u}) {
        auto rig = MakeRig(5);
        ASSERT_EQ(rig->camera->SetExposureTime(10000), 1);
        // 38 is 0x26, the FPGA read command, so only the reading of this one register fails. FPGA
        // 34 holds 0 here; were a failed read taken for 0, the answer would be 10000 and not 0.
        rig->sim.behaviour->Mute(38, muted);
        EXPECT_EQ(rig->camera->GetExposureTime(), 0u) << muted;
    }
}

// The gain of kind 3 is one bit, kind 6 has a whole register for it, and kind 17 accepts a gain
// without using it.
TEST(KezInfraredModels, GainPerModel)
{
    auto y26 = MakeRig(3);
    EXPECT_EQ(y26->Fpga(20), 6u);  // after open
    // Only bit 1 of FPGA 20 is the gain, so 6 becomes 4 and the other bits are kept.
    ASSERT_EQ(y26->camera->SetGlobalGain(0x100), 1);  // low 8 bits 0: cleared
    EXPECT_EQ(y26->Fpga(20), 4u);
    EXPECT_EQ(y26->camera->GetGlobalGain(), 0u);
    ASSERT_EQ(y26->camera->SetGlobalGain(1), 1);
    EXPECT_EQ(y26->Fpga(20), 6u);
    EXPECT_EQ(y26->camera->GetGlobalGain(), 1u);
    y26->sim.behaviour->Mute(38, 20);
    // An unread register is answered with 170, which is neither of the two real gains. Setting
    // fails too, since the other bits of FPGA 20 must be read before they can be written back.
    EXPECT_EQ(y26->camera->GetGlobalGain(), 170u);
    EXPECT_EQ(y26->camera->SetGlobalGain(1), 0);

    auto y42 = MakeRig(6);
    EXPECT_EQ(y42->Fpga(24), 32u);
    ASSERT_EQ(y42->camera->SetGlobalGain(200), 1);
    EXPECT_EQ(y42->camera->GetGlobalGain(), 200u);

    auto pk74 = MakeRig(17);
    // A planted 77 shows that the getter really reads FPGA 24, although the setter answers 1 and
    // sends nothing.
    SetFpga(*pk74, 24, 77);
    pk74->Forget();
    EXPECT_EQ(pk74->camera->SetGlobalGain(5), 1);
    EXPECT_EQ(pk74->Sent(), 0u);
    EXPECT_EQ(pk74->camera->GetGlobalGain(), 77u);
}

// FPGA 11 starts the trigger for all kinds, but only kinds 3, 5 and 17 record it in m_TriggerMode.
// Kind 3 needs bit 0 of FPGA 20 as well, so its 6 becomes 7 and must return to 6 when the trigger
// goes off.
TEST(KezInfraredModels, TriggerPerModel)
{
    struct CASE {
        int32_t kind;
        uint32_t fpga11;
        int32_t flag;
    } const cases[] = {{3, 1, 1}, {4, 1, 0}, {6, 1, 0}, {5, 5, 1}, {17, 5, 1}};
    for (const CASE& c : cases) {
        auto rig = MakeRig(c.kind);
        ASSERT_EQ(rig->camera->SetExtTrigger(1, 0), 1) << c.kind;
        EXPECT_EQ(rig->Fpga(11), c.fpga11) << c.kind;
        EXPECT_EQ(rig->camera->m_TriggerMode, c.flag) << c.kind;
        EXPECT_EQ(rig->Fpga(20), c.kind == 3 ? 7u : 0u);
        ASSERT_EQ(rig->camera->SetExtTrigger(0), 1);
        EXPECT_EQ(rig->Fpga(11), 0u);
        EXPECT_EQ(rig->Fpga(20), c.kind == 3 ? 6u : 0u);
    }
    auto rig = MakeRig(3);
    // Bit 0 cannot be added to a register that was not read, so the call fails and the trigger
    // mode stays off.
    rig->sim.behaviour->Mute(38, 20);
    EXPECT_EQ(rig->camera->SetExtTrigger(1), 0);
    EXPECT_EQ(rig->camera->m_TriggerMode, 0);
}

// ---- sensor registers and colour gains -------------------------------------------------------------------

TEST(KezInfraredModels, PK74AnswersSensorRegistersWithoutTheDevice)
{
    auto rig = MakeRig(5);
    rig->Forget();
    // Starts at 9, so that the 0 expected below shows the call did fill it in.
    uint32_t value = 9;
    EXPECT_EQ(rig->camera->WriteSensorRegister(43, 20), 1);
    EXPECT_EQ(rig->camera->ReadSensorRegister(43, &value), 1);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(rig->camera->SetColorGain(44, 20), 1);
    EXPECT_EQ(rig->camera->GetColorGain(44), 0u);
    // Covers all the calls above at once: each was answered without a single transfer.
    EXPECT_EQ(rig->Sent(), 0u);

    auto y42 = MakeRig(4);
    ASSERT_EQ(y42->camera->SetColorGain(44, 0x1A5), 1);
    // The register takes the low eight bits of 0x1A5, which is 0xA5. The gain read back is the low
    // seven, 0x25, in keeping with the maximum of 127.
    EXPECT_EQ(y42->Sensor(44), 0xA5u);
    EXPECT_EQ(y42->camera->GetColorGain(44), 0x25u);
    EXPECT_EQ(y42->camera->GetColorGainDefault(44), 14u);
    EXPECT_EQ(y42->camera->GetColorGainMax(44), 127u);
}

// ---- the cooler --------------------------------------------------------------------------------------------

TEST(KezInfraredModels, PeltierMonitorInMillivolts)
{
    // FPGA 26 holds the upper eight bits and the low half of FPGA 27 the other four. The results
    // fit the reading times 3299 / 4095, cut to whole millivolts: 0x800 is 2048 and gives 1649,
    // 0x010 gives 12. In 0xF1 only the 1 counts, which gives 0.
    struct CASE {
        uint32_t high, low;
        int32_t mv;
    } const cases[] = {{0x80, 0x00, 1649}, {0xFF, 0x0F, 3299}, {0, 0, 0}, {0x00, 0xF1, 0}, {0x01, 0x00, 12}};
    for (const int32_t kind : kKinds) {
        auto rig = MakeRig(kind);
        for (const CASE& c : cases) {
            SetFpga(*rig, 26, c.high);
            SetFpga(*rig, 27, c.low);
            EXPECT_EQ(rig->camera->GetPertierMonitor(), c.mv) << kind << " " << c.high;
        }
        rig->sim.behaviour->Mute(38, 26);
        // An unread monitor answers -1, because 0 is a proper reading.
        EXPECT_EQ(rig->camera->GetPertierMonitor(), -1) << kind;
    }
}

// Levels beyond the panels' range are clamped before the write (300 would
// wrap to 44 in the register), and a register beyond it reads as the
// panels' maximum.
TEST(KezInfraredModels, PeltierDriveLevel)
{
    // Kinds 5 and 17 add 42 to the level: 100 is written as 142, and the top level 180 as 222.
    // Without the clamp, 214 + 42 would be 256 and wrap to 0, no drive at all at a high request.
    struct CASE {
        int32_t kind, level;
        uint32_t written;
        uint8_t readBack;
    } const cases[] = {
        {3, 100, 100, 100}, {3, 300, 127, 127}, {4, -5, 0, 0},    {6, 127, 127, 127},
        {5, 200, 222, 180}, {17, 100, 142, 100}, {17, 214, 222, 180}, {17, -1, 42, 0},
    };
    for (const CASE& c : cases) {
        auto rig = MakeRig(c.kind);
        EXPECT_EQ(rig->camera->SetPertierVoltage(c.level), 1) << c.kind << " " << c.level;
        EXPECT_EQ(rig->Fpga(25), c.written) << c.kind << " " << c.level;
        EXPECT_EQ(rig->camera->GetPertierVoltage(), c.readBack) << c.kind << " " << c.level;
    }
    // Values the setter would never write: 248 is above 127, and 255 - 42 = 213 is above 180, so
    // both read as the maximum.
    for (const auto& [kind, held, readBack] : {std::tuple{4, 248, 127}, std::tuple{17, 255, 180}}) {
        auto rig = MakeRig(kind);
        SetFpga(*rig, 25, uint32_t(held));
        EXPECT_EQ(rig->camera->GetPertierVoltage(), readBack) << kind;
    }
    auto pk74 = MakeRig(17);
    // 30 is below the offset of 42. The difference of -12 must read as 0 and not wrap to 244 in
    // the eight-bit answer.
    SetFpga(*pk74, 25, 30);
    EXPECT_EQ(pk74->camera->GetPertierVoltage(), 0);
    pk74->sim.behaviour->Mute(38, 25);
    EXPECT_EQ(pk74->camera->GetPertierVoltage(), 0);
}

// ---- the Y26ZELT's per-unit memory ---------------------------------------------------------------------------

TEST(KezInfraredModels, Y26UnitBytesReachTheFpgaWhenTheMemoryIsTagged)
{
    // Three of the unit's bytes go to FPGA 21 to 23, but only if all eight characters of the tag
    // match and every read succeeds. Otherwise the registers keep what they held.
    struct CASE {
        const char* tag;
        bool failRead;
        uint32_t fpga21, fpga22, fpga23;
    } const cases[] = {
        {"VAVI-V26", false, 0x22, 0x33, 0x44},
        {"VAVI-V27", false, 0xA1, 0xA2, 0xA3},
        {"VAVI-V2", false, 0xA1, 0xA2, 0xA3},  // seven characters and a zero
        {"VAVI-V26", true, 0xA1, 0xA2, 0xA3},
    };
    for (const CASE& c : cases) {
        auto rig = MakeRig(3, [&](SIMKEZPROFILE& profile) {
            // Values unlike the unit's bytes, so that a register left alone can be told from one
            // that was written.
            profile.fpga[21] = 0xA1;
            profile.fpga[22] = 0xA2;
            profile.fpga[23] = 0xA3;
        });
        // The rig has already opened once with the memory untagged, so the tag takes effect only
        // at the second Open below.
        rig->sim.device->PutBoardText(0x1900, c.tag);
        {
            std::lock_guard<std::mutex> guard(rig->sim.device->Lock());
            // The first of the four bytes, 0x11, is not expected in any of the three registers;
            // the copy to the FPGA begins with the second.
            const uint8_t bytes[4] = {0x11, 0x22, 0x33, 0x44};
            std::copy(bytes, bytes + 4, rig->sim.device->m_Board.begin() + 0x1910);
        }
        // The read at 0x1905 falls in the middle of the tag. A tag that is right but cannot be
        // read to its end must count as no tag.
        if (c.failRead)
            rig->sim.behaviour->Mute(0x41, 0x1905);
        rig->Forget();
        ASSERT_EQ(rig->camera->Open(0), 0);
        // FPGA 20 has its usual value in every case, so a missing tag does not stop the rest of
        // Open.
        EXPECT_EQ(rig->Fpga(20), 6u) << c.tag;
        EXPECT_EQ(rig->Fpga(21), c.fpga21) << c.tag << c.failRead;
        EXPECT_EQ(rig->Fpga(22), c.fpga22) << c.tag << c.failRead;
        EXPECT_EQ(rig->Fpga(23), c.fpga23) << c.tag << c.failRead;
        if (!c.failRead && c.fpga21 == 0x22) {
            // The tag's reads: bus device 0x51, 6 ms before and after each reply.
            const std::vector<std::string> lines = rig->Lines();
            // This is the read at 0x1901, the tag's second character. It is the first with a tag
            // reply before it, so its +12 is made up of the 6 ms after that reply and the 6 ms
            // before this request.
            const auto at = std::find(lines.begin(), lines.end(), "+12 41 51 02 01 19 01");
            EXPECT_NE(at, lines.end());
        }
    }
}

// Register 23 begins with every bit set, which shows both what is cleared and what is kept: 0xFF
// becomes 0xF9, so bits 1 and 2 go and the other six stay.
TEST(KezInfraredModels, Y42ClearsOptionBitsAtOpen)
{
    auto rig = MakeRig(4, [](SIMKEZPROFILE& profile) { profile.fpga[23] = 0xFF; });
    EXPECT_EQ(rig->Fpga(23), 0xF9u);
    const std::vector<std::string> blocks = rig->Blocks();
    EXPECT_EQ(blocks.back(), "26 1F");  // FPGA 28-31 read last
}

// The camera opens normally while the rig is made and is unplugged only then, so a unit that was
// there before must not be taken as still present. The failure has its own answer, 19, the same
// for every kind.
TEST(KezInfraredModels, OpenOfAUnitThatIsNotThereFails)
{
    for (const int32_t kind : kKinds) {
        auto rig = MakeRig(kind);
        rig->sim.device->Unplug();
        EXPECT_EQ(rig->camera->Open(0), 19) << kind;
    }
}
