// The converter boxes against a simulated box: the blocks each decoder
// operation sends and what it makes of the answers, the capability table's
// refusals, the frame formats and the two fields of a frame.
#include "tests/support/ConverterBoxRig.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <functional>

namespace zmtest {
namespace {

using ConverterBlocks = std::vector<std::vector<uint8_t>>;

// One row is a starting state, one operation, its answer and the exact blocks it sends. A block
// {4, r, v} writes v to register r and {12, r} reads r. Trailing zeros are cut from the blocks, so
// a write of 0 to register 40 shows as {4, 40}.
struct CNVGOLDENCASE {
    const char* name;
    bool fixed;
    std::function<void(CConverterBoxRig&)> before;  // state the box and the object start from
    std::function<int32_t(CZorCnvSdk&)> operation;
    int32_t answer;
    ConverterBlocks sent;
};

void Nothing(CConverterBoxRig&) {}

// The code in register 40 joins standard and sampling: standard 1 gives 3 with square pixels and 4
// without, standard 3 gives 11 and 12. A new box starts with square pixels and standard 0, which
// is why the row that sets sampling 1 ends with code 1.
const CNVGOLDENCASE kConverterGolden[] = {
    {"PalSquarePixel", false, Nothing, [](CZorCnvSdk& b) { return b.SetVideoStandard(1); }, 1, {{4, 40, 3}}},
    {"SamplingKeepsTheStandard", false,
     [](CConverterBoxRig& r) {
         // Sampling 0 clears bit 7 and keeps the rest: 0xC5 becomes 0x45. The box must already
         // hold standard 1 for code 4 to follow, and the blocks of that preparation are cleared so
         // that they are not compared.
         r.SetReg(13, 0xC5);
         r.box->SetVideoStandard(1);
         r.device->ClearTranscript();
     },
     [](CZorCnvSdk& b) { return b.SetSamplingRate(0); }, 1, {{12, 13}, {4, 13, 0x45}, {4, 40, 4}}},
    {"SamplingSetsBit7", false, Nothing, [](CZorCnvSdk& b) { return b.SetSamplingRate(1); }, 1,
     {{12, 13}, {4, 13, 0xC0}, {4, 40, 1}}},
    {"SecamSquarePixel", false, Nothing, [](CZorCnvSdk& b) { return b.SetVideoStandard(3); }, 1, {{4, 40, 11}}},
    {"SecamBt601", false, [](CConverterBoxRig& r) { r.box->m_SquarePixel = 0; },
     [](CZorCnvSdk& b) { return b.SetVideoStandard(3); }, 1, {{4, 40, 12}}},
    {"DetectedStandard", false, [](CConverterBoxRig& r) { r.SetReg(136, 0x85); },
     [](CZorCnvSdk& b) { return b.GetVideoStandard(); }, 2, {{12, 136}}},
    {"StandardFromRegister40", false,
     [](CConverterBoxRig& r) {
         // In 0x05 bit 7 is clear, so nothing is detected and register 40 is read as well; its
         // code 12 means standard 3. With 0x85 the bit is set, code 5 gives standard 2, and one
         // read is enough.
         r.SetReg(136, 0x05);
         r.SetReg(40, 12);
     },
     [](CZorCnvSdk& b) { return b.GetVideoStandard(); }, 3, {{12, 136}, {12, 40}}},
    {"Channel4", false, Nothing, [](CZorCnvSdk& b) { return b.SetChannel(4); }, 1, {{4, 0, 8}, {4, 32, 3}}},
    {"Register15Refused", false, Nothing,
     [](CZorCnvSdk& b) {
         // Two results in one number: the refusal adds 0, and a value not cleared from 0x77 would
         // add 100.
         uint8_t value = 0x77;
         return b.ReadConverterRegister(15, &value) + (value == 0 ? 0 : 100);
     },
     0, {}},
    {"Register200Read", false, Nothing,
     [](CZorCnvSdk& b) {
         // The -1 keeps a failed read apart from any register value.
         uint8_t value = 0;
         return b.ReadConverterRegister(200, &value) ? int32_t(value) : -1;
     },
     0x80, {{12, 200}}},
    {"Register200Written", false, Nothing, [](CZorCnvSdk& b) { return b.WriteConverterRegister(200, 0x33); }, 1,
     {{4, 200, 0x33}}},
    {"StatusNeverWritten", false, Nothing, [](CZorCnvSdk& b) { return b.WriteConverterRegister(136, 1); }, 0, {}},
    {"FixedBoxBrightness", true, Nothing, [](CZorCnvSdk& b) { return b.SetBrightness(200); }, 1, {}},
    {"FixedBoxChannel", true, Nothing, [](CZorCnvSdk& b) { return b.SetChannel(3); }, 1, {}},
    {"FixedBoxReadsWithoutTheTable", true, [](CConverterBoxRig& r) { r.SetReg(15, 0x42); },
     [](CZorCnvSdk& b) {
         // Register 15 is refused on the other box, but the fixed one does not consult the table
         // and reads it.
         uint8_t value = 0;
         return b.ReadConverterRegister(15, &value) ? int32_t(value) : -1;
     },
     0x42, {{12, 15}}},
    {"FixedBoxSamplingOnlyReads", true, Nothing, [](CZorCnvSdk& b) { return b.SetSamplingRate(1); }, 1, {{12, 13}}},
    {"FixedBoxStandardIsItsOwn", true, Nothing, [](CZorCnvSdk& b) { return b.SetVideoStandard(1); }, 0, {}},
    // A standard outside 0-3 writes code 0, requested or kept.
    {"UnknownStandard", false, Nothing, [](CZorCnvSdk& b) { return b.SetVideoStandard(7); }, 1, {{4, 40}}},
    {"UnknownStandardKept", false,
     [](CConverterBoxRig& r) {
         // The unknown standard stays in the object and is sent as code 0. The answer 17 is the
         // sampling call's 1 times ten plus the kept 7.
         r.box->SetVideoStandard(7);
         r.device->ClearTranscript();
     },
     [](CZorCnvSdk& b) { return b.SetSamplingRate(1) * 10 + b.m_VideoStandard; }, 17,
     {{12, 13}, {4, 13, 0xC0}, {4, 40}}},
    {"NegativeStandard", false, Nothing, [](CZorCnvSdk& b) { return b.SetVideoStandard(-1); }, 1, {{4, 40}}},
    {"NegativeChannel", false, Nothing, [](CZorCnvSdk& b) { return b.SetChannel(-1); }, 0, {}},
    {"Channel6", false, Nothing, [](CZorCnvSdk& b) { return b.SetChannel(6); }, 0, {}},
    {"Register256", false, Nothing,
     [](CZorCnvSdk& b) {
         // Past both ends of the register range, reads and writes are refused without a block. One
         // accepted call among the four would change the sum.
         uint8_t value = 0;
         return b.ReadConverterRegister(256, &value) + b.WriteConverterRegister(256, 1) +
                b.ReadConverterRegister(-1, &value) + b.WriteConverterRegister(-1, 1);
     },
     0, {}},
    {"FixedBoxRegister256", true, Nothing,
     [](CZorCnvSdk& b) {
         uint8_t value = 0;
         return b.ReadConverterRegister(256, &value) + b.WriteConverterRegister(256, 1);
     },
     0, {}},
    {"PictureOutsideItsRange", false, Nothing, [](CZorCnvSdk& b) { return b.SetBrightness(256) + b.SetHue(-1); }, 0,
     {}},
};

class ConverterGolden : public testing::TestWithParam<CNVGOLDENCASE> {};

TEST_P(ConverterGolden, SendsTheseBlocksAndAnswers)
{
    const CNVGOLDENCASE& c = GetParam();
    // Each row gets a new rig, so no register or kept setting passes from one row to the next.
    CConverterBoxRig rig(c.fixed);
    c.before(rig);
    EXPECT_EQ(c.operation(*rig.box), c.answer);
    // The comparison covers whatever was sent since the rig was made, so a preparation that sends
    // commands has to clear the transcript itself.
    EXPECT_EQ(rig.Commands(), c.sent);
}

// The row names become test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Table, ConverterGolden, testing::ValuesIn(kConverterGolden),
                         [](const testing::TestParamInfo<CNVGOLDENCASE>& info) { return std::string(info.param.name); });

TEST(ConverterBox, EveryInputComesBack)
{
    CConverterBoxRig rig;
    // Counting down makes the first step a change from input 0, and each later step a change too,
    // so a SetChannel without effect would show.
    for (int32_t input = 5; input >= 0; --input) {
        ASSERT_EQ(rig.box->SetChannel(input), 1);
        EXPECT_EQ(rig.box->GetChannel(), input);
    }
    // The loop ended on input 0, so these two register values come from this call.
    rig.box->SetChannel(4);
    EXPECT_EQ(rig.Reg(0), 8);
    EXPECT_EQ(rig.Reg(32), 3);
}

TEST(ConverterBox, SamplingAndStandardReadBack)
{
    // Sampling comes from register 40, where odd codes give 1 and even ones 0; when it is 0,
    // status bit 0 decides, inverted. For the standard, status bit 7 means detected and the low
    // bits hold the code: 0x8A is code 10, standard 3, while 0x8C is code 12, past the last one,
    // and gives 0.
    struct CASE {
        uint8_t reg40, status;
        int32_t sampling, standard;
    } cases[] = {
        {3, 0, 1, 1}, {4, 0, 0, 1}, {1, 0, 1, 0}, {6, 0, 0, 2}, {11, 0, 1, 3},
        {0, 0x01, 0, 0},   // register 40 cleared: the inverse of status bit 0
        {0, 0x00, 1, 0},   // and no standard without register 40 or detection
        {13, 0, 1, 0},     // a code past SECAM
        {0, 0x8C, 1, 0},   // a detected code past 11
        {0, 0x8A, 1, 3},
    };
    CConverterBoxRig rig;
    // One rig serves all rows because both registers are set again for each.
    for (const CASE& c : cases) {
        rig.SetReg(40, c.reg40);
        rig.SetReg(136, c.status);
        EXPECT_EQ(rig.box->GetSamplingRate(), c.sampling) << int(c.reg40) << " " << int(c.status);
        EXPECT_EQ(rig.box->GetVideoStandard(), c.standard) << int(c.reg40) << " " << int(c.status);
    }
}

TEST(ConverterBox, PictureControlsUseTheirRegisters)
{
    struct PICTURE {
        uint32_t reg;
        int32_t (CZorCnvSdk::*set)(int32_t);
        int32_t (CZorCnvSdk::*get)(uint8_t*);
        uint8_t powerOn;
    } rows[] = {
        {9, &CZorCnvSdk::SetBrightness, &CZorCnvSdk::GetBrightness, 0x80},
        {12, &CZorCnvSdk::SetContrast, &CZorCnvSdk::GetContrast, 0x80},
        {11, &CZorCnvSdk::SetHue, &CZorCnvSdk::GetHue, 0},
        {10, &CZorCnvSdk::SetSaturation, &CZorCnvSdk::GetSaturation, 0x80},
    };
    CConverterBoxRig rig;
    for (const PICTURE& row : rows) {
        // 0xEE is none of the power-on values, so a getter that writes nothing is noticed.
        uint8_t value = 0xEE;
        EXPECT_EQ((rig.box.get()->*row.get)(&value), 1);
        EXPECT_EQ(value, row.powerOn) << row.reg;
        // Adding the register number gives each control its own value, 0x63 for register 9 up to
        // 0x66 for register 12. A setter that hits a neighbour's register therefore shows up.
        EXPECT_EQ((rig.box.get()->*row.set)(0x5A + int32_t(row.reg)), 1);
        EXPECT_EQ(rig.Reg(row.reg), 0x5A + row.reg);
        EXPECT_EQ((rig.box.get()->*row.get)(&value), 1);
        EXPECT_EQ(value, 0x5A + row.reg);
    }
}

TEST(ConverterBox, FailedExchangesGiveZero)
{
    CConverterBoxRig rig;
    // Bit 7 is set so that sampling 0 would have something to change if the read worked.
    rig.SetReg(13, 0x80);
    // No count is given, so replies keep failing until the fault is taken off. Commands still go
    // out on pipe 0, which is why the read request is seen below.
    rig.device->SetFault(1, SIMUSB2_STALL);
    uint8_t value = 0xEE;
    EXPECT_EQ(rig.box->GetBrightness(&value), 0);
    EXPECT_EQ(value, 0);
    // Removes the brightness request, leaving just the blocks of the sampling call.
    rig.device->ClearTranscript();
    EXPECT_EQ(rig.box->SetSamplingRate(0), 0);
    EXPECT_EQ(rig.Commands(), (ConverterBlocks{{12, 13}}));  // nothing written after the failed read
    // The object keeps its old setting when the box could not be changed.
    EXPECT_EQ(rig.box->m_SquarePixel, 1);
    // These getters answer 0 on a failed read, which is also a valid standard, sampling and
    // channel; a caller cannot tell the two apart.
    EXPECT_EQ(rig.box->GetVideoStandard(), 0);
    EXPECT_EQ(rig.box->GetSamplingRate(), 0);
    EXPECT_EQ(rig.box->GetChannel(), 0);
    // Now the other way round: replies would work, but the command itself does not get out.
    rig.device->SetFault(1, SIMUSB2_NONE);
    rig.device->SetFault(0, SIMUSB2_STALL);
    EXPECT_EQ(rig.box->SetVideoStandard(2), 0);
    // Standard 2 is stored after a successful write, not before, so the old 0 stays.
    EXPECT_EQ(rig.box->m_VideoStandard, 0);
}

TEST(ConverterBox, MadeAsTheProgramMakesIt)
{
    CConverterBoxRig rig;
    const CZorCnvSdk& box = *rig.box;
    EXPECT_STREQ(box.m_DeviceBaseName, "ZA78");
    EXPECT_EQ(box.m_SnapshotAlternate, 1);
    EXPECT_EQ(box.m_CaptureAlternate.load(), 1);
    EXPECT_EQ(box.m_RingCount, CONVERTER_RING_COUNT);
    EXPECT_EQ(box.m_Ring.size(), size_t(CONVERTER_RING_COUNT));
    EXPECT_EQ(box.m_SquarePixel, 1);
    EXPECT_EQ(box.m_VideoStandard, 0);
    EXPECT_EQ(rig.box->IsDevicePresent(0), 1);
    EXPECT_EQ(rig.box->IsDevicePresent(1), 0);
    EXPECT_EQ(box.m_ActiveWidth, 640);  // format 0
    CConverterBoxRig fixed(true);
    EXPECT_STREQ(fixed.box->m_DeviceBaseName, "RU63");
    // 470 is twice 235 lines, the geometry of the fixed box's format 1.
    EXPECT_EQ(fixed.box->m_ActiveLines, 470);
}

TEST(ConverterBox, OpenResetsAndRebuildsTheTable)
{
    CConverterBoxRig rig;
    // A mark in the table that Open has to wipe out.
    rig.box->m_Caps[15].readable = 1;
    // The unit is checked first, so a refused Open sends nothing.
    EXPECT_EQ(rig.box->Open(9, 0), USB2_ERR_UNIT);
    EXPECT_TRUE(rig.Commands().empty());
    ASSERT_EQ(rig.box->Open(0, 2), 0);
    const ConverterBlocks sent = rig.Commands();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], (std::vector<uint8_t>{10}));  // 8-bit transfers
    EXPECT_EQ(sent[1], (std::vector<uint8_t>{6}));
    // A write of 0 to register 127, the decoder's reset. The fixed box below gets the same
    // sequence without it.
    EXPECT_EQ(sent[2], (std::vector<uint8_t>{4, 127}));
    // The command alone is compared, since the size after it depends on the format.
    EXPECT_EQ(sent[3][0], 9);  // the frame size
    EXPECT_EQ(rig.box->m_Caps[15].readable, 0);
    CConverterBoxRig fixed(true);
    ASSERT_EQ(fixed.box->Open(0, 0), 0);
    const ConverterBlocks fixedSent = fixed.Commands();
    ASSERT_EQ(fixedSent.size(), 3u);  // no decoder reset
    EXPECT_EQ(fixedSent[1], (std::vector<uint8_t>{6}));
    EXPECT_EQ(fixedSent[2][0], 9);
}

// The line counts are per field: lines is the active part, starting at firstLine, and fieldLines
// is the whole field.
struct FORMATCASE {
    bool fixed;
    int32_t format;
    int32_t firstColumn, width, samples, firstLine, lines, fieldLines;
};

// Odd formats have the width of the even one before them with fewer lines. Numbers outside the
// table, here 9 and -1, fall back to the geometry of format 2. The fixed box's formats 0 and 1
// equal formats 2 and 3 of the other.
const FORMATCASE kFormats[] = {
    {false, 0, 88, 640, 780, 12, 240, 263},  {false, 1, 88, 640, 780, 12, 235, 263},
    {false, 2, 84, 720, 858, 12, 240, 263},  {false, 3, 84, 720, 858, 12, 235, 263},
    {false, 4, 79, 720, 864, 16, 288, 313},  {false, 5, 79, 720, 864, 16, 280, 313},
    {false, 6, 100, 768, 944, 14, 288, 313}, {false, 7, 100, 768, 944, 18, 280, 313},
    {false, 9, 84, 720, 858, 12, 240, 263},  {false, -1, 84, 720, 858, 12, 240, 263},
    {true, 0, 84, 720, 858, 12, 240, 263},   {true, 1, 84, 720, 858, 12, 235, 263},
};

TEST(ConverterBox, FormatsGiveTheirTwoFieldGeometry)
{
    for (const FORMATCASE& c : kFormats) {
        CConverterBoxRig rig(c.fixed);
        ASSERT_EQ(rig.box->Open(0, c.format), 0);
        const CZorCnvSdk& b = *rig.box;
        const std::string where = std::to_string(c.fixed) + "/" + std::to_string(c.format);
        EXPECT_EQ(b.m_ScanMode, 3) << where;
        EXPECT_EQ(b.m_Interlaced, 1) << where;
        EXPECT_EQ(b.m_MirrorH + b.m_MirrorV, 0) << where;
        EXPECT_EQ(b.m_RawWidth, c.samples) << where;
        EXPECT_EQ(b.m_OffsetX, c.firstColumn) << where;
        EXPECT_EQ(b.m_ActiveWidth, c.width) << where;
        EXPECT_EQ(b.m_FieldLines, c.fieldLines) << where;
        EXPECT_EQ(b.m_FieldOffsetY, c.firstLine) << where;
        // The picture holds both fields, so 240 lines a field make 480.
        EXPECT_EQ(b.m_ActiveLines, 2 * c.lines) << where;
        EXPECT_EQ(b.m_RoiWidth, c.width) << where;
        EXPECT_EQ(b.m_RoiHeight, 2 * c.lines) << where;
        // The size the camera object will read must be the one the device was told, or frame reads
        // would end short.
        EXPECT_EQ(rig.device->FrameBytes(), b.m_TransferSize) << where;
    }
}

// A frame taken from the simulated box: its active area interleaved, even
// lines from the first field and odd lines from the second, each line from
// the first active line of its field on.
void ExpectInterlacedStamps(bool fixed, int32_t format, int32_t firstLine, bool setUpDecoder, bool wide = true)
{
    // Declared before the rig, so it is still there while the rig is torn down.
    CWatchdog watchdog;
    CConverterBoxRig rig(fixed);
    if (setUpDecoder) {
        // The decoder is set to suit the format: standard 1 from format 4 on, and square pixels
        // for the 640 and 768 wide formats 0, 1, 6 and 7. Format 6 thus gets standard 1 and
        // sampling 1. The fixed box skips this, as it refuses a standard.
        rig.box->SetVideoStandard(format >= 4 ? 1 : 0);
        rig.box->SetSamplingRate(format == 6 || format == 7 || format < 2 ? 1 : 0);
    }
    ASSERT_EQ(rig.box->Open(0, format), 0);
    // This has to follow Open, which sets 8-bit transfers.
    rig.box->SetTransfer16Bit(wide ? 1 : 0);
    const int32_t width = rig.box->m_ActiveWidth;
    const int32_t height = rig.box->m_ActiveLines;
    // Bytes per sample, used both for the buffer size and to find the samples in a line.
    const int32_t step = wide ? 2 : 1;
    ASSERT_EQ(rig.box->Snapshot(), 0);
    std::vector<uint8_t> raw(size_t(width) * size_t(height) * size_t(step));
    ASSERT_EQ(rig.box->GetImage(raw.data(), 0, 0, 1), 0);
    for (int32_t line = 0; line < height; ++line) {
        const uint8_t* samples = raw.data() + size_t(line) * size_t(width) * size_t(step);
        const SIMCNVSTAMP stamp = CSimConverterBox::ReadStamp(samples, step);
        ASSERT_EQ(stamp.field, 1 + line % 2) << "line " << line;
        ASSERT_EQ(stamp.line, firstLine + line / 2) << "line " << line;
        // The colour area begins right behind the stamp, so a shifted line would fail here.
        ASSERT_EQ(samples[step * SIMCNV_STAMP_SAMPLES], SIMCNV_COLOUR_LUMA) << "line " << line;
    }
    // The colour check is made with 16-bit samples alone.
    if (!wide)
        return;
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    ASSERT_EQ(rig.box->GetImage(rgb.data(), 1, 0, 0), 0);
    // The middle of the top line lies in the colour area, away from the stamp at the left. At
    // width 720 that is pixel 360, byte 1080.
    const uint8_t* pixel = rgb.data() + 3 * (width / 2);
    EXPECT_GT(pixel[0], pixel[1]);  // blue over green: a coloured picture
    EXPECT_GT(pixel[2], pixel[1]);
}

// The third argument repeats firstLine from the format table, 12 for format 2 and 14 for format 6.
TEST(ConverterBoxFrames, FieldsInterleaveAt720x480) { ExpectInterlacedStamps(false, 2, 12, true); }
TEST(ConverterBoxFrames, FieldsInterleaveAt768x576) { ExpectInterlacedStamps(false, 6, 14, true); }
TEST(ConverterBoxFrames, FixedBoxFieldsInterleaveAt720x480) { ExpectInterlacedStamps(true, 0, 12, false); }
TEST(ConverterBoxFrames, EightBitFieldsInterleave) { ExpectInterlacedStamps(true, 0, 12, false, false); }

}  // namespace
}  // namespace zmtest
