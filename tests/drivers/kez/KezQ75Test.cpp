// The short-wave-infrared KEZ camera (kind 22) on its simulated camera:
// exposure in lines, units and seconds, the window table, the start-up list
// and firmware record, the temperature latch, and frames reversed left to
// right.
#include "drivers/kez/RadUvaQ75SWIRKEZSdk.h"
#include "tests/drivers/kez/KezTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

using namespace zmtest;

namespace {

using CQ75Rig = CKezRig<CRadUvaQ75SWIRKEZSdk>;
constexpr int32_t kKind = 22;

// Joins consecutive one-byte registers, the lowest address holding the low byte. CC, 47 and 02 at
// 0x2D4 to 0x2D6 give 0x0247CC, which is 149452.
template <class Rig>
uint32_t SensorBytes(const Rig& rig, uint32_t first, int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value |= (rig.Sensor(first + i) & 0xFF) << (8 * i);
    return value;
}

// The lines from the first one holding `block` on.
std::vector<std::string> LinesFrom(const std::vector<std::string>& lines, const std::string& block)
{
    // A transcript line is a pause such as "+100 " followed by the block, so the end of the line
    // is compared and the pause does not matter. The size check comes first because the
    // subtraction would wrap round on a line shorter than the block.
    const auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.size() >= block.size() && line.compare(line.size() - block.size(), block.size(), block) == 0;
    });
    // When no line matches, the result is empty, so a caller has to check the size before it
    // indexes.
    return {at, lines.end()};
}

}  // namespace

// ---- exposure ------------------------------------------------------------------------------------

TEST(KezQ75, ExposureInUnitsAndSecondsBecomesLines)
{
    CQ75Rig rig(kKind);
    ASSERT_EQ(rig.camera->FrameLength(), 556);  // full window, 8 bits
    struct CASE {
        bool seconds;
        double value;
        uint32_t lines;
        // One unit is 100 microseconds: 0.0138 s reads back as 138 units. Units outside 1 to 20000
        // are clamped and still answer 1, so 0 acts as 1 unit (6 lines) and 30000 as 20000. The
        // shortest exposure is one line, about 20 microseconds, which reads back as 0 units.
        int32_t units;
    } const cases[] = {
        {false, 14, 104, 14}, {false, 0, 6, 1}, {false, 30000, 149437, 20000},
        {true, 0.0138, 1030, 138}, {true, 2.0, 149437, 20000}, {true, 1e-9, 1, 0},
    };
    for (const CASE& c : cases) {
        const int32_t done =
            c.seconds ? rig.camera->SetExposureSeconds(c.value) : rig.camera->SetExposureUnits(int32_t(c.value));
        EXPECT_EQ(done, 1) << c.value;
        EXPECT_EQ(rig.camera->GetExposureTime(), c.lines) << c.value;
        // Starts at a value no row expects, so an output left unwritten shows up.
        int32_t units = -1;
        EXPECT_EQ(rig.camera->GetExposureUnits(&units), 1);
        EXPECT_EQ(units, c.units) << c.value;
    }
    // Reads what the last row of the table left behind; a row added after the 1e-9 one changes the
    // expected value.
    double seconds = 0;
    ASSERT_EQ(rig.camera->GetExposureSeconds(&seconds), 1);
    EXPECT_DOUBLE_EQ(seconds, 0.000020333);  // clamped up
}

// 2 s is 149,437 lines: the frame length 149,452 needs three bytes, written
// high byte first, each write 100 ms after the one before.
TEST(KezQ75, ALongExposureStretchesTheFrameByteByByteWithPauses)
{
    CQ75Rig rig(kKind);
    rig.Forget();
    ASSERT_EQ(rig.camera->SetExposureSeconds(2.0), 1);
    // The frame length is the exposure plus 15 lines, 149437 + 15 = 149452, and the shutter
    // registers at 0x440 then hold those 15.
    EXPECT_EQ(SensorBytes(rig, 0x2D4, 3), 149452u);
    EXPECT_EQ(SensorBytes(rig, 0x440, 3), 15u);
    const std::vector<std::string> lines = LinesFrom(rig.Lines(), "04 02 D6 02");
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[1], "+100 04 02 D5 47");
    EXPECT_EQ(lines[2], "+100 04 02 D4 CC");
    // The shutter bytes go out low byte first, the opposite of the frame length. The two upper
    // bytes are 0, and the transcript shows a block without its trailing zeros, so those lines end
    // at the register number.
    EXPECT_EQ(lines[3], "+100 04 04 40 0F");
    EXPECT_EQ(lines[4], "+100 04 04 41");
    EXPECT_EQ(lines[5], "+100 04 04 42");
    EXPECT_EQ(rig.camera->FrameLength(), 556);  // the kept frame length stays
}

// The shutter register holds the frame length less the exposure and stays at 15 or more. 300 lines
// fit in the frame of 556 and give 256; 541 gives exactly 15 and is the longest that fits. From
// 542 on the frame grows instead: 542 + 15 = 557.
TEST(KezQ75, ExposureAroundTheFrameLength)
{
    CQ75Rig rig(kKind);
    struct CASE {
        uint32_t lines, frame, shutter;
    } const cases[] = {{541, 556, 15}, {542, 557, 15}, {1, 556, 555}, {300, 556, 256}, {600, 615, 15}};
    for (const CASE& c : cases) {
        // The rows share one camera, so 1 after 542 also shows that a stretched frame shrinks back
        // to 556.
        ASSERT_EQ(rig.camera->SetExposureTime(c.lines), 1);
        EXPECT_EQ(SensorBytes(rig, 0x2D4, 3), c.frame) << c.lines;
        EXPECT_EQ(SensorBytes(rig, 0x440, 2) & 0xFFF, c.shutter) << c.lines;
    }
}

// Not-a-number and the infinities are refused, not clamped like other values out of range.
// Comparisons with not-a-number are false, so a plain clamp would let it through, and converting
// it to an integer is undefined.
TEST(KezQ75, SecondsThatAreNotANumberSendNothing)
{
    CQ75Rig rig(kKind);
    ASSERT_EQ(rig.camera->SetExposureSeconds(0.0138), 1);
    rig.Forget();
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(rig.camera->SetExposureSeconds(bad), 0);
    }
    EXPECT_EQ(rig.Sent(), 0u);
    double seconds = 0;
    rig.camera->GetExposureSeconds(&seconds);
    EXPECT_DOUBLE_EQ(seconds, 0.0138);
    EXPECT_EQ(rig.camera->GetExposureTime(), 1030u);
}

// 200 lines fit the frame, 2000 need a longer one, and 50 units come in by the other setter; all
// three have to leave the remembered 100 lines alone when the write stalls.
TEST(KezQ75, AFailedShutterWriteKeepsTheExposure)
{
    CQ75Rig rig(kKind);
    ASSERT_EQ(rig.camera->SetExposureTime(100), 1);
    rig.sim.device->SetFault(0, SIMUSB2_STALL);
    EXPECT_EQ(rig.camera->SetExposureTime(200), 0);
    EXPECT_EQ(rig.camera->SetExposureTime(2000), 0);
    EXPECT_EQ(rig.camera->SetExposureUnits(50), 0);
    EXPECT_EQ(rig.camera->GetExposureTime(), 100u);
}

// ---- window ----------------------------------------------------------------------------------------

TEST(KezQ75, WindowTable)
{
    struct CASE {
        int32_t x, y, width, height, mode;
        uint32_t windowMode, binning, start, lines, columns, frame, control90;
    } const cases[] = {
        {0, 0, 640, 256, 0, 2, 0, 260, 256, 640, 292, 1},
        {0, 0, 640, 512, 0, 0, 0, 0, 512, 640, 556, 0},
        {0, 0, 640, 512, 1, 0, 17, 0, 256, 320, 296, 2},
        {10, 6, 101, 99, 0, 2, 0, 411, 100, 104, 136, 1},
    };
    for (const CASE& c : cases) {
        // A fresh camera for each row, so no register value is carried over from the window
        // before.
        CQ75Rig rig(kKind);
        // SetROI answers 0 for success and 1 for a refused window, while the exposure setters
        // answer 1 for success.
        ASSERT_EQ(rig.camera->SetROI(c.x, c.y, c.width, c.height, c.mode), 0);
        EXPECT_EQ(rig.Sensor(0x304), c.windowMode) << c.width << "x" << c.height;
        EXPECT_EQ(rig.Sensor(0x23C), c.binning);
        // The first and last rows start at 516 - y - height, with the height as asked for: 516 - 0
        // - 256 = 260 and 516 - 6 - 99 = 411. The full sensor height starts at 0.
        EXPECT_EQ(rig.Sensor(0x322) | rig.Sensor(0x323) << 8, c.start);
        // An odd size is rounded up, 99 lines to 100 and 101 columns to 104; mode 1 halves both
        // directions, 640 x 512 to 320 x 256.
        EXPECT_EQ(rig.Sensor(0x326) | rig.Sensor(0x327) << 8, c.lines);
        EXPECT_EQ(rig.Sensor(0x324) | rig.Sensor(0x325) << 8, c.columns);
        // The left edge is rounded up to a multiple of 4: x = 10 gives 13 & 0xFC = 12.
        EXPECT_EQ(rig.Sensor(0x320), uint32_t(c.x + 3) & 0xFC);
        EXPECT_EQ(SensorBytes(rig, 0x2D4, 2), c.frame);
        EXPECT_EQ(SensorBytes(rig, 0x2D8, 2), 1004u);
        EXPECT_EQ(rig.camera->FrameLength(), int32_t(c.frame));
        std::lock_guard<std::mutex> guard(rig.sim.device->Lock());
        EXPECT_EQ(rig.sim.device->m_Control[90], c.control90);
        // The line count goes to the controller too, low byte first, and has to agree with the
        // sensor's.
        EXPECT_EQ(rig.sim.device->m_Control[64] | rig.sim.device->m_Control[65] << 8, c.lines);
    }
}

TEST(KezQ75, RefusedWindowsSendNothing)
{
    CQ75Rig rig(kKind);
    rig.Forget();
    // In turn: a negative x, a width of 7, a height of 7, a right edge at 600 + 41 = 641 past 640,
    // a bottom edge at 500 + 13 = 513 past 512, and a mode of 2.
    for (const auto& w : std::vector<std::array<int32_t, 5>>{
             {-1, 0, 100, 100, 0}, {0, 0, 7, 100, 0}, {0, 0, 100, 7, 0}, {600, 0, 41, 100, 0},
             {0, 500, 100, 13, 0}, {0, 0, 100, 100, 2}}) {
        EXPECT_EQ(rig.camera->SetROI(w[0], w[1], w[2], w[3], w[4]), 1);
    }
    EXPECT_EQ(rig.Sent(), 0u);
}

// Every line comes out reversed left to right, in 8 and 16 bits, also when
// the window is not a multiple of 4 wide (the sensor sends it rounded up).
TEST(KezQ75, FramesComeOutReversedLineByLine)
{
    for (const bool wide : {false, true}) {
        CQ75Rig rig(kKind);
        rig.camera->SetTransfer16Bit(wide ? 1 : 0);
        ASSERT_EQ(rig.camera->SetROI(0, 0, 637, 101, 0), 0);
        const size_t raw = size_t(rig.camera->m_RawWidth);
        ASSERT_EQ(raw, 640u);
        // Stamps each sample with line * 7 + column, so a shifted line or column changes the
        // value. The line length is the raw 640, not the 637 asked for. With 8 bits the copy takes
        // only the first byte of the stamp, its low byte on a little-endian machine.
        rig.sim.device->SetFramePainter([raw](uint32_t, std::vector<uint8_t>& frame, bool sixteen) {
            const size_t sample = sixteen ? 2 : 1;
            for (size_t i = 0; i + sample <= frame.size(); i += sample) {
                const size_t n = i / sample;
                const uint16_t stamp = uint16_t((n / raw) * 7 + n % raw);
                std::memcpy(&frame[i], &stamp, sample);
            }
        });
        ASSERT_EQ(rig.camera->Snapshot(), 0);
        const size_t sample = wide ? 2 : 1;
        // One byte more than the image needs; it must still be 0xEE at the end, which shows that
        // GetImage does not write past the last line.
        std::vector<uint8_t> image(637 * 101 * sample + 1, 0xEE);
        ASSERT_EQ(rig.camera->GetImage(image.data(), 0, 0, 1), 0);
        for (size_t line = 0; line < 101; ++line) {
            for (size_t column = 0; column < 637; ++column) {
                uint16_t got = 0;
                std::memcpy(&got, &image[(line * 637 + column) * sample], sample);
                const uint16_t stamp = uint16_t(line * 7 + (636 - column));
                ASSERT_EQ(got, wide ? stamp : uint16_t(stamp & 0xFF)) << wide << " " << line << ", " << column;
            }
        }
        EXPECT_EQ(image.back(), 0xEE);
    }
}

// ---- open, start-up list, firmware ---------------------------------------------------------------------

TEST(KezQ75, StartupListComesFromTheDataFileOrIsLeftOut)
{
    {
        // The camera is not built yet, because the data file has to be in place before Build opens
        // it.
        CQ75Rig rig(kKind, 0, false);
        rig.data.Write("Q75-KEZ-startup.txt", Q75StartupText(Q75Named()));
        rig.Build();
        const std::vector<std::string> lines = LinesFrom(rig.Lines(), "0E 20 01");
        // Keeps the fixed indexes below in range. The list's writes begin at index 2, after the
        // two controller blocks.
        ASSERT_GT(lines.size(), 310u);
        EXPECT_EQ(lines[1], "+0 0E 60 01");
        EXPECT_EQ(lines[2], "+500 04 02 06 80");
        EXPECT_EQ(lines[4], "+0 04 02 40 02");
        EXPECT_EQ(lines[305], "+0 04 11 2F 2F");
        EXPECT_EQ(lines[306], "+10 04 02");
        EXPECT_EQ(lines[307], "+50 04 02 0C");
        EXPECT_EQ(rig.Sensor(0x1010), 0x10u);
        EXPECT_EQ(rig.Sensor(0x788), 50u);
    }
    std::array<KEZNAMEDWRITE, 10> wrong = Q75Named();
    wrong[9].value = 51;
    // One altered named value, one entry fewer, or a different last argument: each is enough to
    // have the whole list refused.
    for (const std::string& text :
         {Q75StartupText(wrong), Q75StartupText(Q75Named(), 303), Q75StartupText(Q75Named(), 304, 0x19C3)}) {
        CQ75Rig bad(kKind, 0, false);
        bad.data.Write("Q75-KEZ-startup.txt", text);
        bad.Build();
        const std::vector<std::string> blocks = bad.Blocks();
        // This is the list's first write, so its absence shows that the list is checked before
        // anything of it is sent.
        EXPECT_EQ(std::count(blocks.begin(), blocks.end(), "04 02 06 80"), 0);
        EXPECT_EQ(bad.Sensor(0x1010), 0u);
        EXPECT_NE(std::find(blocks.begin(), blocks.end(), "04 02 0C"), blocks.end());  // the rest is sent
    }
}

TEST(KezQ75, FirmwareRecordIsReadAtOpenOrStaysUnread)
{
    {
        CQ75Rig rig(kKind, 0, false);
        {
            std::lock_guard<std::mutex> guard(rig.sim.device->Lock());
            // The version and the year are stored low byte first: 05 01 is 0x0105 and 19 20 is
            // 0x2019. Year and day keep their digits in hexadecimal and are not converted to
            // decimal.
            const uint8_t record[6] = {0x05, 0x01, 0x19, 0x20, 0x07, 0x23};
            std::copy(record, record + 6, rig.sim.device->m_Control + 16);
        }
        rig.camera = std::make_unique<CRadUvaQ75SWIRKEZSdk>(0);
        uint16_t version = 0, year = 0;
        uint8_t month = 0, day = 0;
        EXPECT_EQ(rig.camera->GetDeviceInfo(&version, &year, &month, &day), 0);  // not opened
        EXPECT_EQ(rig.Sent(), 0u);
        ASSERT_EQ(rig.camera->Open(0), 0);
        EXPECT_EQ(rig.camera->GetDeviceInfo(&version, &year, &month, &day), 1);
        EXPECT_EQ(version, 0x105);
        EXPECT_EQ(year, 0x2019);
        EXPECT_EQ(month, 7);
        EXPECT_EQ(day, 0x23);
        const std::vector<std::string> lines = LinesFrom(rig.Lines(), "0F 10");
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(lines[1], "+12 0F 11");  // 6 ms before and after each reply
        // Newer firmware: mode 0 puts 8 in control 76 whatever the mirror.
        std::lock_guard<std::mutex> guard(rig.sim.device->Lock());
        EXPECT_EQ(rig.sim.device->m_Control[76], 8u);
        EXPECT_EQ(rig.sim.device->m_Control[72], 25u);
    }
    // One register of the record that does not read: the record stays unread.
    CQ75Rig rig(kKind, 0, false);
    {
        std::lock_guard<std::mutex> guard(rig.sim.device->Lock());
        rig.sim.device->m_Control[16] = 5;
    }
    // 15 is the control register read, the 0F of the blocks above. Only register 18, in the middle
    // of the record, gives no reply.
    rig.sim.behaviour->Mute(15, 18);
    rig.Build();
    uint16_t version = 7;
    EXPECT_EQ(rig.camera->GetDeviceInfo(&version, nullptr, nullptr, nullptr), 0);
    // The caller's value survives when the record is unread, and the null outputs are accepted.
    EXPECT_EQ(version, 7);
    uint8_t value = 9;
    EXPECT_EQ(rig.camera->ReadControlRegister(18, &value), 0);
    // Unlike GetDeviceInfo, a failed register read does overwrite the output, with 0.
    EXPECT_EQ(value, 0);
    EXPECT_EQ(rig.camera->ReadControlRegister(16, &value), 1);
    EXPECT_EQ(value, 5);
}

// With the record unread, control 76 follows the mirror (3, then 39) and control 72 is 21; with
// the newer record above they are 8 and 25.
TEST(KezQ75, MirrorsAndTheirTriggerTiming)
{
    CQ75Rig rig(kKind);  // firmware record unread: the older timing
    {
        std::lock_guard<std::mutex> guard(rig.sim.device->Lock());
        EXPECT_EQ(rig.sim.device->m_Control[76], 3u);  // SetMirrorH(0) at open, mode 0
        EXPECT_EQ(rig.sim.device->m_Control[72], 21u);
    }
    ASSERT_EQ(rig.camera->SetMirrorH(1), 1);
    ASSERT_EQ(rig.camera->SetMirrorV(1), 1);
    EXPECT_EQ(rig.Sensor(0x404), 3u);
    {
        std::lock_guard<std::mutex> guard(rig.sim.device->Lock());
        EXPECT_EQ(rig.sim.device->m_Control[76], 39u);
    }
    ASSERT_EQ(rig.camera->SetMirrorH(0), 1);
    // Register 0x404 holds the horizontal mirror in bit 1 and the vertical one in bit 0, so
    // switching the first off has to leave the second on: 3 becomes 1.
    EXPECT_EQ(rig.Sensor(0x404), 1u);
    rig.sim.device->SetFault(0, SIMUSB2_STALL);
    EXPECT_EQ(rig.camera->SetMirrorH(1), 0);
    // The member changes only when the write succeeds, so it still tells what the camera does.
    EXPECT_EQ(rig.camera->m_MirrorH, 0);
}

TEST(KezQ75, TriggerWritesItsTimingAndFollowsTheExposure)
{
    CQ75Rig rig(kKind);
    ASSERT_EQ(rig.camera->SetExposureTime(300), 1);
    ASSERT_EQ(rig.camera->SetExtTrigger(1, 1, 1, 0), 1);
    EXPECT_EQ(rig.Fpga(11), 9u);
    EXPECT_EQ(rig.Sensor(0x430), 19u);
    EXPECT_EQ(rig.Sensor(0x600), 1u);
    EXPECT_EQ(rig.Sensor(0x200), 0u);
    // Takes the device lock for one read and gives it back, so it is not held while the camera is
    // driven between the checks.
    auto control = [&](uint32_t reg) {
        std::lock_guard<std::mutex> guard(rig.sim.device->Lock());
        return uint32_t(rig.sim.device->m_Control[reg]);
    };
    EXPECT_EQ(control(88), 2u);
    EXPECT_EQ(control(133) | control(134) << 8, 300u);
    // The trigger period is exposure plus frame length plus 9 lines: 300 + 556 + 9 = 865.
    EXPECT_EQ(control(80) | control(81) << 8, 300u + 556 + 9);
    EXPECT_EQ(control(84) | control(85) << 8, 730u);
    ASSERT_EQ(rig.camera->SetExposureTime(70000), 1);  // long: the kept frame length stays 556
    // 70000 is 0x11170, so a third byte is needed, and it lives in control 155, not next to 133
    // and 134. Setting the exposure with the trigger on has to rewrite both the exposure and the
    // period.
    EXPECT_EQ(control(133) | control(134) << 8 | control(155) << 16, 70000u);
    EXPECT_EQ(control(80) | control(81) << 8 | control(82) << 16, 70000u + 556 + 9);
    ASSERT_EQ(rig.camera->SetExtTrigger(0), 1);
    EXPECT_EQ(rig.Fpga(11), 0u);
    EXPECT_EQ(control(88), 0u);
    EXPECT_EQ(rig.Sensor(0x430), 17u);
    EXPECT_EQ(rig.Sensor(0x600), 0u);
    EXPECT_EQ(rig.camera->m_TriggerMode, 0);
}

TEST(KezQ75, GainOverTwoRegisters)
{
    CQ75Rig rig(kKind);
    ASSERT_EQ(rig.camera->SetGlobalGain(420), 1);
    // 420 is 0x1A4: the low byte A4 goes to 0x714 and the remaining 1 to 0x715.
    EXPECT_EQ(rig.Sensor(0x714), 0xA4u);
    EXPECT_EQ(rig.Sensor(0x715), 1u);
    EXPECT_EQ(rig.camera->GetGlobalGain(), 420u);
    EXPECT_EQ(rig.camera->WriteSensorRegister(0x714, 0x1FF, 1), 1);  // the access layer's form
    // A length of 1 sends one byte, so 0x1FF is cut to 0xFF.
    EXPECT_EQ(rig.Sensor(0x714), 0xFFu);
}

// ---- temperature -----------------------------------------------------------------------------------------

TEST(KezQ75, TemperatureIsTheLatchedTwelveBitReadingOverEight)
{
    CQ75Rig rig(kKind);
    EXPECT_EQ(rig.camera->IsSensorTemperatureAvailable(), 1);
    {
        std::lock_guard<std::mutex> guard(rig.sim.device->Lock());
        // 50 is 0x32 with bit 0 clear; the latch writes 0x33 and the release puts 0x32 back.
        rig.sim.device->m_Sensor[0x788] = 50;
    }
    struct CASE {
        uint16_t word;
        // The low twelve bits are a two's complement number of eighths of a degree: 0xFF8 is -8,
        // so -1.0, and 0x800 is -2048, so -256. The top four bits are ignored, so 0xF0C8 reads
        // like 0x00C8. Eighths are exact in a double, which allows the plain comparison.
        double celsius;
    } const cases[] = {{0x0FF8, -1.0}, {0x00C8, 25.0}, {0x0004, 0.5}, {0x0800, -256.0}, {0x07FF, 255.875},
                       {0xF0C8, 25.0}};
    for (const CASE& c : cases) {
        rig.sim.behaviour->SetTemperatureWord(c.word);
        double t = 1000;
        ASSERT_EQ(rig.camera->GetSensorTemperature(&t), 1) << c.word;
        EXPECT_EQ(t, c.celsius) << c.word;
        EXPECT_EQ(rig.Sensor(0x788), 50u);  // the latch let go
    }
    EXPECT_EQ(rig.camera->GetSensorTemperature(nullptr), 0);
}

// Any read of the sequence that fails: 0, the output untouched, the latch
// let go when it was set.
TEST(KezQ75, ATemperatureReadThatFailsAnswersNothing)
{
    // Without 0x788 the sequence fails before the latch is set; without 0x690 or 0x691 it fails
    // while latched and still has to release.
    for (const uint32_t muted : {0x788u, 0x690u, 0x691u}) {
        CQ75Rig rig(kKind);
        {
            std::lock_guard<std::mutex> guard(rig.sim.device->Lock());
            rig.sim.device->m_Sensor[0x788] = 50;
        }
        rig.sim.behaviour->SetTemperatureWord(0x00C8);
        // 12 is the sensor read, the 0C of the transcript; writes still get through, so the
        // release can reach the sensor.
        rig.sim.behaviour->Mute(12, muted);
        double t = 42.0;
        EXPECT_EQ(rig.camera->GetSensorTemperature(&t), 0) << muted;
        EXPECT_EQ(t, 42.0);
        EXPECT_EQ(rig.Sensor(0x788), 50u) << muted;
    }
}

// The two failures keep separate codes: 19 for a unit that was unplugged, 22 for an index with no
// camera.
TEST(KezQ75, OpenOfAUnitThatIsNotThereFails)
{
    CQ75Rig rig(kKind);
    rig.sim.device->Unplug();
    EXPECT_EQ(rig.camera->Open(0), 19);
    EXPECT_EQ(rig.camera->Open(9), 22);
}
