// Sensor initialisation against the simulated camera on the test clock:
// the calls each class makes at its end (a spy), what the sequences send,
// the waits and their limits, and the sequences whose data comes from the
// heads' camera data files.
#include "drivers/j5/sensors/SensorIMX183.h"
#include "drivers/j5/sensors/SensorInitProgrammes.h"
#include "drivers/j5/sensors/SensorKN58.h"
#include "drivers/j5/sensors/SensorKP73UV.h"
#include "drivers/j5/sensors/SensorQP29.h"
#include "drivers/j5/sensors/SensorRK94.h"
#include "tests/drivers/j5/SensorTestSupport.h"
#include "tests/support/CameraDataFiles.h"
#include "tests/support/Sanitized.h"
#include "tests/support/SensorSpy.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TestPaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using zmtest::CSensorBench;
using zmtest::SENSORSPYLOG;

namespace {

using InitLines = std::vector<std::string>;

// Answers every read with zeros and takes every write: the readiness bus
// (0x5E) and the probe bus (0x5F) of a head that is there.
class CZeroDevice : public zmtest::CSimI2cDevice {
public:
    // Accepts any length and keeps nothing, so a write has no influence on later reads.
    bool Write(const uint8_t*, size_t) override { return true; }
    bool Read(uint8_t* data, size_t count) override
    {
        // Counts down one failing read at a time: with 299 the first 299 reads fail and the next
        // one succeeds. This lets a test place a head just inside or just outside a polling limit.
        if (m_Fails > 0) {
            --m_Fails;
            return false;
        }
        std::memset(data, m_Value, count);
        return true;
    }
    int32_t m_Fails = 0;
    uint8_t m_Value = 0;
};

// A bench whose head answers: zero devices on the readiness and sensor
// buses, a device status of 1.
struct CInitBench : CSensorBench {
    CInitBench()
    {
        // The member initialisers below have run before this body, so m_Ready already points to a
        // device. The bench keeps its own pointer, which lets a test set m_Fails after the device
        // is on the bus.
        m_Device->AddI2cDevice(0x5E, m_Ready);
        // The one scripted status serves all later status requests. Bit 0 is what the KN58 probe
        // waits for; tests of a head that does not start script a 0 over it.
        m_Device->ScriptStatus({1});
    }
    std::shared_ptr<CZeroDevice> m_Ready = std::make_shared<CZeroDevice>();
    // Shared between bench and spy, so the calls can be read from the bench while the sensor is
    // alive and after it is gone.
    std::shared_ptr<SENSORSPYLOG> m_Log = std::make_shared<SENSORSPYLOG>();

    // The spy gets the plain pointer to the bench's camera, so the bench has to outlive it. The
    // tests declare the bench first, and the sensor is then destroyed before it.
    std::unique_ptr<CSensorBase> Spy(SENSORCLASS c, uint8_t bus = 0x48)
    {
        return zmtest::MakeSensorSpy(c, m_Camera.get(), bus, m_Log);
    }
};

// The spy log of InitSensor, the expected calls written as the table gives
// them: "Reff" the effective area in ROI mode 0 ("Reffd" in the sensor's
// default mode), "Rmax" the largest, "Reffsize" the effective size at 0, 0.
struct CLOSINGCASE {
    SENSORCLASS sensorClass;
    // Words separated by spaces, in call order; an empty string demands that no call is made at
    // all.
    const char* calls;
    int32_t result;
};

// Words outside the four window shorthands are compared as they stand, including the digit in T0,
// D0 or Clock2. Rows that write the window out in numbers expect exactly those numbers, whatever
// the constructed geometry says.
const CLOSINGCASE kClosingCases[] = {
    {SENSOR_MT9F001, "G Eu E V H Reffd H Eu E", 1},
    {SENSOR_MT9F002, "G Eu E V H Reffd H Eu E", 1},
    {SENSOR_MT9P001, "Reffd", 1},
    {SENSOR_MT9J001, "Clock2 G Eu E V H Reffd H Eu E", 1},
    {SENSOR_ICX274, "", 0},
    {SENSOR_NH32, "T0 G E H V Reff", 1},
    {SENSOR_QP34, "T0 G E H V Reff", 1},
    {SENSOR_NP48, "T0 G E H V Reff", 1},
    {SENSOR_IMX178, "G E H V R(0,3072,0,2048,0)", 1},
    {SENSOR_IMX174, "G E H V Reff", 1},
    {SENSOR_IMX183, "Eu E T0 G E H V R(0,5520,0,3680,0)", 1},
    {SENSOR_IMX159, "T0 G E H V", 1},
    {SENSOR_PK28, "", 1},
    {SENSOR_RH24, "G E H V R(0,1280,0,1024,0)", 1},
    {SENSOR_Y54ZELT, "G H V R(0,640,0,512,0)", 1},
    {SENSOR_Q87ZELT, "G H V R(0,320,0,256,0)", 1},
    {SENSOR_Y87REDE, "R(0,2048,0,1024,0)", 1},
    {SENSOR_YH43, "G E R(0,512,0,64,0)", 1},
    {SENSOR_RK43, "G E R(0,256,0,256,0)", 1},
    {SENSOR_YN59, "G E R(0,1024,0,64,0)", 1},
    {SENSOR_IMX264, "G E H V Reff", 1},
    {SENSOR_IMX252, "G E H V R(0,2048,0,1536,0) Eu", 1},
    {SENSOR_IMX265, "G E H V R(0,2048,0,1536,0) Eu", 1},
    {SENSOR_KP73UV, "R(0,2048,0,2048,0)", 1},
    {SENSOR_IMX226, "G E H V Reff", 1},
    {SENSOR_Q57ZELT, "G E H V R(0,640,0,512,0)", 1},
    {SENSOR_HN93, "G E R(0,2048,0,64,0)", 1},
    {SENSOR_G1467X, "G H V R(0,320,0,256,0) Temp", 1},
    {SENSOR_IMX990, "B G H V Reff Es E", 1},
    {SENSOR_IMX991, "B G H V Reff E", 1},
    {SENSOR_IMX250, "G E H V Reff", 1},
    {SENSOR_QP29, "G E H V Rmax Eu E", 1},
    {SENSOR_GLUX9701, "B G H V Reff E E", 1},
    {SENSOR_KN58, "Reset", 1},
    {SENSOR_IMX536, "B G Es E H V Reff", 1},
    {SENSOR_IMX487, "B G Es E H V D0 Reff Reff", 1},  // the new depth re-applies the window
    {SENSOR_IMX273, "B G Es E H V Reff", 1},
    {SENSOR_RK94, "Bank Reffsize Es E E", 1},
    {SENSOR_QH62, "Reffsize Eu E T0 Es E", 1},
    {SENSOR_KP76, "", 1},
    {SENSOR_NP62, "", 1},
    {SENSOR_IMX675, "G E H V Rmax Eu E", 1},
    {SENSOR_IMX992, "B G Es E H V Reff", 1},
    {SENSOR_PK92, "G H V Reff", 1},
    {SENSOR_IMX993, "B G Es E H V Reff", 1},
    {SENSOR_IMX535, "B G Es E H V D0 Reff", 1},
};
// Stops the build when a class is added without a row. It compares the number of rows only, so
// each row has to name a different class.
static_assert(std::size(kClosingCases) == SENSOR_CLASS_COUNT);

// Builds the text the spy logs for a window: offset and size of x, then of y, then the mode. It
// has no spaces, because the table's calls are split at spaces.
std::string Rect(int32_t x, int32_t w, int32_t y, int32_t h, int32_t m)
{
    std::ostringstream text;
    text << "R(" << x << "," << w << "," << y << "," << h << "," << m << ")";
    return text.str();
}

// Turns one table entry into log lines. With an effective area of 640 x 512 at 8, 4, "G Reff"
// becomes "G" and "R(8,640,4,512,0)"; "Reffd" would differ in the last number alone, which is then
// the default mode.
InitLines Expected(const char* calls, const SENSORGEOMETRY& g)
{
    InitLines lines;
    std::istringstream words(calls);
    for (std::string word; words >> word;) {
        if (word == "Reff" || word == "Reffd")
            word = Rect(g.m_EffectiveOffsetX, g.m_EffectiveWidth, g.m_EffectiveOffsetY, g.m_EffectiveHeight,
                        word == "Reffd" ? g.m_DefaultRoiMode : 0);
        else if (word == "Rmax")
            word = Rect(0, g.m_MaxWidth, 0, g.m_MaxHeight, 0);
        else if (word == "Reffsize")
            word = Rect(0, g.m_EffectiveWidth, 0, g.m_EffectiveHeight, 0);
        lines.push_back(word);
    }
    return lines;
}

}  // namespace

TEST(SensorInit, EveryClassEndsWithTheCallsOfItsTable)
{
    zmtest::CCameraDataHome home;
    // Some sequences read their values from data files and refuse to start without them, so the
    // files are supplied once for the whole table.
    home.WriteSensorInitData();
    // No thread runs here: under ThreadSanitizer the first case stands for all.
    for (const CLOSINGCASE& c : FirstUnderThreadSanitizer(kClosingCases)) {
        CInitBench bench;
        auto sensor = bench.Spy(c.sensorClass);
        // A copy from before InitSensor, because the sequence may change the geometry and the
        // table describes windows in terms of the constructed values.
        const SENSORGEOMETRY constructed = sensor->m_Geometry;
        EXPECT_EQ(sensor->InitSensor(), c.result) << g_SensorCatalogue[c.sensorClass].Name;
        EXPECT_EQ(bench.m_Log->m_Calls, Expected(c.calls, constructed)) << g_SensorCatalogue[c.sensorClass].Name;
    }
}

TEST(SensorInit, Y87RedeEndsWiderThanItsSensor)
{
    CInitBench bench;
    // A real sensor and not the spy, since the window has to be applied before GetROI can report
    // it.
    auto sensor = bench.Sensor(SENSOR_Y87REDE, 0x48);
    ASSERT_EQ(sensor->InitSensor(), 1);
    int32_t x = -1, w = -1, y = -1, h = -1, m = -1;
    ASSERT_EQ(sensor->GetROI(&x, &w, &y, &h, &m), 1);
    EXPECT_EQ(w, 2048);
    EXPECT_EQ(h, 1024);
    // The closing window is wider than the class's own maximum, so a limit check added to the
    // window setter would change what this head ends with.
    EXPECT_GT(w, sensor->m_Geometry.m_MaxWidth);
}

// ---- sequences whose values come from camera data files -----------------------------------------

TEST(SensorInit, AHeadWhoseDataIsMissingIsNotProgrammed)
{
    for (SENSORCLASS c : {SENSOR_MT9F001, SENSOR_NH32, SENSOR_QP34, SENSOR_NP48, SENSOR_RH24}) {
        // Made anew in each pass, so no class can find a file that belongs to another.
        zmtest::CCameraDataHome home;  // empty
        CInitBench bench;
        bench.AddChip(0x48, 2, 2);
        auto sensor = bench.Spy(c);
        EXPECT_EQ(sensor->InitSensor(), 0) << g_SensorCatalogue[c].Name;
        // No transfer and no pause, so the data must be looked up before the first step is sent; a
        // head is not left half programmed.
        EXPECT_THAT(bench.Take(), ElementsAre()) << g_SensorCatalogue[c].Name;
        EXPECT_THAT(bench.m_Log->m_Calls, ElementsAre()) << g_SensorCatalogue[c].Name;
    }
}

// A row wider than the register its step writes refuses the whole
// sequence: nothing reaches the head and one line names the file and row;
// the widest value that fits is sent.
TEST(SensorInit, ARowWiderThanItsRegisterRefusesTheSequence)
{
    // One altered row in an otherwise complete data file; the row is found by its name, or is the
    // first one when no name is given.
    struct WIDECASE {
        const char* name;
        SENSORCLASS c;
        const char* file;
        std::span<const SENSORSTEP> steps;
        const char* hole;  // nullptr: the first hole
        uint32_t value;
        bool sent;
    };
    // Has to live as long as the cases: the RH24 address case keeps a plain character pointer into
    // one of these strings.
    const std::vector<std::string> rh24Holes = SensorProgrammeHoles(Rh24InitProgramme());
    const auto rh24Address =
        std::find_if(rh24Holes.rbegin(), rh24Holes.rend(), [](const std::string& h) { return h.ends_with(".reg"); });
    ASSERT_NE(rh24Address, rh24Holes.rend());
    // The limits are tried from both sides: 0x10000 needs 17 bits and is refused for a 16-bit
    // register, 0xFFFF is sent. 0xFFFFFFFF is too wide for RH24 but fits the 32-bit registers of
    // NH32.
    const WIDECASE cases[] = {
        {"mt9f001_value_17_bits", SENSOR_MT9F001, "MT9F001-init.txt", Mt9f001InitProgramme(), nullptr, 0x10000, false},
        {"mt9f001_value_16_bits", SENSOR_MT9F001, "MT9F001-init.txt", Mt9f001InitProgramme(), nullptr, 0xFFFF, true},
        {"rh24_address_17_bits", SENSOR_RH24, "RH24-init.txt", Rh24InitProgramme(), rh24Address->c_str(), 0x100FF,
         false},
        {"rh24_value_32_bits", SENSOR_RH24, "RH24-init.txt", Rh24InitProgramme(), nullptr, 0xFFFFFFFF, false},
        {"nh32_value_32_bits", SENSOR_NH32, "NH32-init.txt", KaiInitProgramme(), nullptr, 0xFFFFFFFF, true},
    };
    for (const WIDECASE& w : cases) {
        SCOPED_TRACE(w.name);
        zmtest::CCameraDataHome home;
        // Starts from rows for the whole programme, so the one value changed below is the only
        // reason the sequence can have to refuse.
        zmtest::CameraDataRows rows = zmtest::SensorProgrammeRows(w.steps, 0);
        const auto row = w.hole ? std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return r.first == w.hole; })
                                : rows.begin();
        ASSERT_NE(row, rows.end());
        row->second = w.value;
        home.Write(w.file, zmtest::CameraDataText(rows));
        CInitBench bench;
        bench.AddChip(0x48, 2, 2);
        auto sensor = bench.Sensor(w.c, 0x48);
        // Starts just before the call, so the text taken afterwards belongs to InitSensor and not
        // to the setup.
        zmtest::CStderrCapture captured;
        const int32_t result = sensor->InitSensor();
        const std::string log = captured.Take();
        EXPECT_EQ(result, w.sent ? 1 : 0);
        // Applies to accepted rows as well: they must have produced traffic, which rules out an
        // answer of 1 for a sequence that sent nothing.
        EXPECT_EQ(bench.Take().empty(), !w.sent);
        if (!w.sent) {
            // The message has to carry file and row together, for instance "MT9F001-init.txt: row
            // 0x3d08: ", so that the entry can be found in the file.
            EXPECT_NE(log.find(std::string(w.file) + ": row " + row->first + ": "), std::string::npos) << log;
            EXPECT_NE(log.find("wider than its register"), std::string::npos) << log;
        }
    }
}

TEST(SensorInit, Mt9f001SendsItsSequenceWithTheSuppliedWords)
{
    zmtest::CCameraDataHome home;
    zmtest::CameraDataRows rows;
    // The hole names are register addresses in hexadecimal, and the value is made from the
    // address: 0x3D08 gives 0x1000 and 0x3EC2 gives 0x1000 + 442 / 2 = 0x10DD. A word sent to the
    // wrong register is therefore noticed.
    for (const std::string& hole : SensorProgrammeHoles(Mt9f001InitProgramme()))
        rows.emplace_back(hole, 0x1000 + uint32_t(std::stoul(hole, nullptr, 16) - 0x3D08) / 2);
    home.Write("MT9F001-init.txt", zmtest::CameraDataText(rows));
    // Fixes the extent of the supplied block, since the write positions checked below depend on
    // it.
    ASSERT_EQ(rows.size(), 222u);
    EXPECT_EQ(rows.front().first, "0x3d08");
    EXPECT_EQ(rows.back().first, "0x3ec2");

    CInitBench bench;
    auto chip = bench.AddChip(0x20, 2, 2);
    chip->m_Registers[0x3026] = 0x1234;
    auto sensor = bench.Sensor(SENSOR_MT9F001, 0x20);
    ASSERT_EQ(sensor->InitSensor(), 1);
    // 278 writes of the sequence, then the closing setters' own.
    ASSERT_GE(chip->m_Writes.size(), 278u);
    const auto at = [&](size_t i) { return chip->m_Writes[i]; };
    EXPECT_EQ(at(0), std::make_pair(0x301Au, 0x0001u));
    EXPECT_EQ(at(1), std::make_pair(0x301Au, 0x10D0u));
    EXPECT_EQ(at(24), std::make_pair(0x3D00u, 0x0439u));
    // The supplied words take the positions 28 to 28 + 221 = 249. Checking both ends, and fixed
    // writes before and after, shows that the block sits in its place without a gap.
    EXPECT_EQ(at(28), std::make_pair(0x3D08u, 0x1000u));
    EXPECT_EQ(at(28 + 221), std::make_pair(0x3EC2u, 0x1000u + 221));
    EXPECT_EQ(at(253), std::make_pair(0x3ECAu, 0u));
    EXPECT_EQ(at(254), std::make_pair(0x3EDCu, 0x52CFu));
    EXPECT_EQ(at(275), std::make_pair(0x3026u, 0xFC7Fu));
    EXPECT_EQ(at(277), std::make_pair(0x3070u, 0u));
    // The reset takes 100 ms before the next write.
    const InitLines lines = bench.Take();
    // A log line holds the bus address, two address bytes and two value bytes, high byte first:
    // register 0x301A gets 0x0001, and after the pause 0x10D0.
    EXPECT_THAT(InitLines(lines.begin(), lines.begin() + 3), ElementsAre("W20 30 1A 00 01", "+100", "W20 30 1A 10 D0"));
}

TEST(SensorInit, KaiHeadsSend514WritesThenTheStartPulses)
{
    zmtest::CCameraDataHome home;
    home.WriteSensorInitData();
    for (SENSORCLASS c : {SENSOR_NH32, SENSOR_NP48}) {
        CInitBench bench;
        auto sensor = bench.Sensor(c, 0);
        ASSERT_EQ(sensor->InitSensor(), 1);
        const InitLines lines = bench.Take();
        // The first write of 1 to FPGA register 0x20 separates the register programme from the
        // pulses, and the checks below count from here in both directions.
        const auto firstPulse = std::find(lines.begin(), lines.end(), "F20=01");
        ASSERT_NE(firstPulse, lines.end());
        // Lines starting with "D0 " are the programme's own writes; the pauses and FPGA writes
        // between them are left out of the 514.
        EXPECT_EQ(std::count_if(lines.begin(), firstPulse, [](const std::string& l) { return l.rfind("D0 ", 0) == 0; }),
                  514);
        EXPECT_EQ(lines[0], "D0 8025=01C018A0");
        EXPECT_EQ(lines[9], "+1");
        EXPECT_EQ(lines[10], "F21=01");
        // Takes the pause before the first pulse and the 13 lines from the pulse on. That pause is
        // where the two heads differ: 101 ms for NP48 and 1 ms for NH32.
        const InitLines tail(firstPulse - (c == SENSOR_NP48 ? 1 : 1), firstPulse + 13);
        EXPECT_THAT(tail, ElementsAre(c == SENSOR_NP48 ? "+101" : "+1", "F20=01", "+1", "F22=01", "+1", "F23=01", "+1",
                                      "F1F=01", "+1", "F24=01", "+1", "F25=01", "+1", "FE0=01"));
        EXPECT_EQ(*(firstPulse - 2), "D0 0013=03038063");
    }
}

// ---- MT9 sequences ------------------------------------------------------------------------------------

TEST(SensorInit, Mt9j001WritesItsBlockUnlessTimestampedCapture)
{
    // The search below needs these 17 writes next to each other and in this order, so a write
    // slipped in between counts as a missing block.
    const std::vector<std::pair<uint32_t, uint32_t>> block = {
        {0x316C, 0x0429}, {0x3174, 0x8000}, {0x3E40, 0xDC05}, {0x3E42, 0x6E22}, {0x3E44, 0xDC22}, {0x3E46, 0xFF00},
        {0x3ED4, 0xF998}, {0x3ED6, 0x9789}, {0x3EDE, 0xE438}, {0x3EE0, 0xA43F}, {0x3EE2, 0xA4B7}, {0x3EEC, 0x1C2C},
        {0x31AE, 0x0301}, {0x301A, 0x10DC}, {0x3170, 0x0071}, {0x3016, 0x0121}, {0x3070, 0x0004}};
    for (bool timestamped : {false, true}) {
        CInitBench bench;
        auto chip = bench.AddChip(0x20, 2, 2);
        // The identification the class accepts; the last part of the test offers 0x2C02, one
        // higher, and expects the sensor to be reported absent.
        chip->m_Registers[0] = 0x2C01;
        auto sensor = bench.Spy(SENSOR_MT9J001, 0x20);
        ASSERT_EQ(sensor->IsSensorPresent(), 1);
        // The trigger state has to be set before InitSensor, because the sequence decides while it
        // runs whether to send the block.
        if (timestamped)
            sensor->SetTriggerState(0x10000);
        ASSERT_EQ(sensor->InitSensor(), 1);
        const auto& w = chip->m_Writes;
        const bool written = std::search(w.begin(), w.end(), block.begin(), block.end()) != w.end();
        EXPECT_EQ(written, !timestamped);
        // Holds with and without the block: the clock call comes before the other recorded calls.
        EXPECT_EQ(bench.m_Log->m_Calls.front(), "Clock2");
    }
    CInitBench other;
    other.AddChip(0x20, 2, 2)->m_Registers[0] = 0x2C02;
    EXPECT_EQ(other.Sensor(SENSOR_MT9J001, 0x20)->IsSensorPresent(), 0);
}

TEST(SensorInit, Mt9p001WritesItsRevisionBlockOnlyFor1801WithE0)
{
    struct REV {
        uint32_t chip;
        uint32_t revision;
        bool block;
    };
    // Revision 0xE1 counts like 0xE0, while 0x100, in which bits 5 to 7 are clear, does not. Chip
    // 0x1800 gets no block even with a matching revision.
    for (REV r : {REV{0x1801, 0xE0, true}, REV{0x1801, 0xE1, true}, REV{0x1801, 0x100, false}, REV{0x1800, 0xE0, false}}) {
        CInitBench bench;
        auto chip = bench.AddChip(0x90, 1, 2);
        chip->m_Registers[0x00] = r.chip;
        chip->m_Registers[0xFD] = r.revision;
        auto sensor = bench.Sensor(SENSOR_MT9P001, 0x90);
        ASSERT_EQ(sensor->InitSensor(), 1);
        const InitLines lines = bench.Take();
        // The start is the same for all four heads, with 10 ms after the first write, so the
        // revision has an influence only later in the sequence.
        EXPECT_THAT(InitLines(lines.begin(), lines.begin() + 6),
                    ElementsAre("W90 0D 00 00", "+10", "W90 10 00 51", "W90 11 10 01", "W90 12 00 01", "W90 10 00 53"));
        // Register 0x7F set to 0xFF00 serves as the mark of the block, and register 0x27 set to
        // 0x000B as a second one, so a partly sent block is noticed.
        const bool block = std::find(lines.begin(), lines.end(), "W90 7F FF 00") != lines.end();
        EXPECT_EQ(block, r.block) << std::hex << r.chip << " " << r.revision;
        EXPECT_EQ(std::find(lines.begin(), lines.end(), "W90 27 00 0B") != lines.end(), r.block);
    }
}

// The auxiliary device of the MT9F002 head: register 10 shows bit 7 until
// its `clearAt`-th read after register 40 was first written (0: never).
class CAuxDevice : public zmtest::CSimI2cDevice {
public:
    explicit CAuxDevice(int32_t clearAt) : m_ClearAt(clearAt) {}
    bool Write(const uint8_t* data, size_t count) override
    {
        // The first byte selects the register and stays in force for the read that follows.
        m_Pointer = data[0];
        // Two bytes are a register and its value. A single byte 40 would just select the register,
        // and it is not counted.
        if (count == 2 && data[0] == 40)
            ++m_Writes40;
        return count >= 1;
    }
    bool Read(uint8_t* data, size_t count) override
    {
        data[0] = 0;
        // Before register 40 has been written, register 10 reads 0 and the read is not counted, so
        // polls are numbered from the command on.
        if (m_Pointer == 10 && m_Writes40 > 0) {
            ++m_Polls;
            // With m_ClearAt 30, polls 1 to 29 show 0x80 and poll 30 shows 0. With 0 the first
            // condition fails at every poll, and the bit stays set.
            data[0] = m_ClearAt != 0 && m_Polls >= m_ClearAt ? 0x00 : 0x80;
        }
        return count == 1;
    }
    int32_t m_ClearAt;
    int32_t m_Writes40 = 0;
    int32_t m_Polls = 0;
    uint8_t m_Pointer = 0;
};

TEST(SensorInit, Mt9f002WritesAux40AgainOnlyWhenAux10ClearsInTime)
{
    // The first poll, the last one the sequence makes, and a bit that stays set. The 30 polls
    // counted for the last case show where the sequence gives up; it still answers 1.
    for (int32_t clearAt : {1, 30, 0}) {
        CInitBench bench;
        auto chip = bench.AddChip(0x20, 2, 2);
        // This register and the two below feed the line length: (1 + 4607) x 0.5 + 100 = 2404,
        // which must turn up in register 0x300C.
        chip->m_Registers[0x0382] = 1;  // odd increment
        chip->m_Registers[0x0348] = 4607;
        chip->m_Registers[0x1148] = 100;
        auto aux = std::make_shared<CAuxDevice>(clearAt);
        bench.m_Device->AddI2cDevice(0x5A, aux);
        auto sensor = bench.Sensor(SENSOR_MT9F002, 0x20);
        ASSERT_EQ(sensor->InitSensor(), 1);
        EXPECT_EQ(aux->m_Polls, clearAt == 0 ? 30 : clearAt);
        // The closing window sends the controller command once more.
        EXPECT_EQ(aux->m_Writes40, (clearAt == 0 ? 1 : 2) + 1);
        // Line length: (1 + 4607 - 0) * 0.5 / 1 + 100.
        const auto& w = chip->m_Writes;
        EXPECT_NE(std::find(w.begin(), w.end(), std::make_pair(0x300Cu, 2404u)), w.end());
        EXPECT_EQ(bench.Fpga().m_Registers[0x90], 1);
    }
    CInitBench bare;
    // Without a camera the sequence has to answer 0 before it tries a transfer.
    EXPECT_EQ(CreateSensor(SENSOR_MT9F002, nullptr, 0x20)->InitSensor(), 0);
}

// ---- Sony classes ------------------------------------------------------------------------------------

TEST(SensorInit, SonyModelDetectionByIdentificationCode)
{
    struct MODELCASE {
        SENSORCLASS sensorClass;
        int32_t code;
        uint32_t model;
    };
    // The same code can mean different models: 251 gives 58 in the IMX264 class and 59 in the
    // IMX250 class, so detection depends on the class as well as on the code.
    const MODELCASE cases[] = {
        {SENSOR_IMX264, 251, 58}, {SENSOR_IMX264, 250, 59}, {SENSOR_IMX264, 252, 59}, {SENSOR_IMX264, 264, 57},
        {SENSOR_IMX250, 251, 59}, {SENSOR_IMX250, 264, 57}, {SENSOR_IMX250, 265, 58},
    };
    for (const MODELCASE& c : cases) {
        CInitBench bench;
        auto chip = bench.AddChip(0x48, 2, 1);
        // The code is spread over two registers, its upper bits in 0x349 and its lowest two at the
        // top of 0x348. For 251 that is 62 = 0x3E and 3 x 64 = 0xC0.
        chip->m_Registers[0x349] = uint32_t(c.code >> 2);
        chip->m_Registers[0x348] = uint32_t((c.code & 3) << 6);
        auto sensor = bench.Sensor(c.sensorClass, 0x48);
        // A start value that differs from the 57 and 58 in the table, so those rows pass only when
        // the model was really changed.
        sensor->SetCameraModel(59);
        ASSERT_EQ(sensor->InitSensor(), 1);
        EXPECT_EQ(sensor->m_CameraModel, c.model) << g_SensorCatalogue[c.sensorClass].Name << " " << c.code;
    }
}

TEST(SensorInit, BoardVersionStepRunsTheHandshakeBelowItsThreshold)
{
    struct BOARDCASE {
        SENSORCLASS sensorClass;
        int32_t version;  // -1: unreadable
        bool handshake;
    };
    // Versions just below and at each limit: 308 and 309 for IMX250, 3 and 4 for IMX487. An
    // unreadable version is treated in opposite ways: IMX250 leaves the handshake out and IMX487
    // runs it.
    const BOARDCASE cases[] = {
        {SENSOR_IMX250, -1, false}, {SENSOR_IMX250, 308, true}, {SENSOR_IMX250, 309, false},
        {SENSOR_IMX487, -1, true},  {SENSOR_IMX487, 3, true},   {SENSOR_IMX487, 4, false},
    };
    for (const BOARDCASE& c : cases) {
        CInitBench bench;
        bench.AddChip(0x48, 2, 1);
        if (c.version < 0) {
            // A scripted -1 makes the read itself fail, which is not the same as a board that
            // reports version 0.
            bench.Fpga().Script(0x10, {-1});
        } else {
            // The version is a 16-bit word with its low byte in register 0x10: 308 = 0x0134
            // becomes 0x34 and 0x01.
            bench.Fpga().m_Registers[0x10] = uint8_t(c.version);
            bench.Fpga().m_Registers[0x11] = uint8_t(c.version >> 8);
        }
        bench.Fpga().Script(129, {0, 2});  // not ready, then ready after the pulse
        auto sensor = bench.Sensor(c.sensorClass, 0x48);
        ASSERT_EQ(sensor->InitSensor(), 1);
        const InitLines lines = bench.Take();
        const auto pulse = std::find(lines.begin(), lines.end(), "F81=01");
        EXPECT_EQ(pulse != lines.end(), c.handshake) << g_SensorCatalogue[c.sensorClass].Name << " " << c.version;
        if (pulse != lines.end()) {
            // Register 129 is 0x81 in the log. It goes to 1 and back to 0 with 100 ms after each,
            // and is then read again, where the script answers 2 for ready.
            EXPECT_THAT(InitLines(pulse, pulse + 5), ElementsAre("F81=01", "+100", "F81=00", "+100", "F81?"));
        }
    }
}

TEST(SensorInit, Imx990BoardVariantSetsBlackLevelAndShortestExposure)
{
    for (bool bit14 : {true, false}) {
        for (SENSORCLASS c : {SENSOR_IMX990, SENSOR_IMX991}) {
            CInitBench bench;
            bench.AddChip(0x48, 2, 1);
            // The high byte of the board word, so 0x40 here is bit 14 of the word and the two
            // boards read 0x4001 and 0x0001.
            bench.Fpga().m_Registers[0x11] = bit14 ? 0x40 : 0x00;
            bench.Fpga().m_Registers[0x10] = 0x01;
            auto sensor = bench.Sensor(c, 0x48);
            ASSERT_EQ(sensor->InitSensor(), 1);
            // The default black level and the shortest exposure change together with the board, so
            // code that relies on either has to read it after InitSensor and not after
            // construction.
            EXPECT_EQ(sensor->m_Geometry.m_BlackLevel.Default, bit14 ? 15 : 60);
            EXPECT_DOUBLE_EQ(sensor->m_Geometry.m_ExposureSecMin, bit14 ? 0.000014252 : 0.000020333);
        }
    }
}

TEST(SensorInit, ConversionGainIsReadBackFromTheSensor)
{
    struct GAINCASE {
        SENSORCLASS sensorClass;
        uint32_t mode;
        uint32_t flag;
        int32_t before;
        int32_t after;
    };
    // A new value is taken when mode and flag agree: 0x50 with 1 gives 1, 0x5F with 0 gives 0. If
    // they disagree, as 0x50 with 0, the old value stays. IMX535 uses 16 and 31 instead, so 0x50
    // changes nothing there.
    const GAINCASE cases[] = {
        {SENSOR_IMX992, 0x50, 1, 0, 1}, {SENSOR_IMX992, 0x5F, 0, 1, 0}, {SENSOR_IMX992, 0x50, 0, 1, 1},
        {SENSOR_IMX535, 16, 1, 0, 1},   {SENSOR_IMX535, 31, 0, 1, 0},   {SENSOR_IMX535, 0x50, 1, 0, 0},
    };
    for (const GAINCASE& c : cases) {
        CInitBench bench;
        auto chip = bench.AddChip(0x48, 2, 1);
        chip->m_Registers[0x720] = c.mode;
        chip->m_Registers[0x740] = c.flag;
        auto sensor = bench.Sensor(c.sensorClass, 0x48);
        // Set to a known value first, so that a value read from the sensor can be told from one
        // that was merely left alone.
        sensor->m_Geometry.m_ConversionGainValue = c.before;
        ASSERT_EQ(sensor->InitSensor(), 1);
        EXPECT_EQ(sensor->m_Geometry.m_ConversionGainValue, c.after) << c.mode << " " << c.flag;
    }
}

// ---- heads with their own controllers ----------------------------------------------------------------

TEST(SensorInit, Kp73uvVariantRunsSlowerAndGetsItsLineLengthBack)
{
    CInitBench bench;
    // Register 19 is the high byte of the revision word, so 0x10 in it is bit 12, the mark of the
    // variant.
    bench.Fpga().m_Registers[19] = 0x10;  // bit 12 of the revision word
    bench.Fpga().m_Registers[102] = 0x40;
    bench.Fpga().m_Registers[103] = 0x02;  // 576
    auto sensor = bench.Sensor(SENSOR_KP73UV, 0x48);
    ASSERT_EQ(sensor->InitSensor(), 1);
    auto& kp73 = static_cast<CSensorKP73UV&>(*sensor);
    EXPECT_EQ(kp73.m_Geometry.m_PixelClockKHz, 25000);
    // 20,000 units of 100 us are 2 s, the same limit as the maximum in seconds below; the two
    // records have to be changed together.
    EXPECT_EQ(kp73.m_Geometry.m_ExposureTimeUs.Max, 20000);
    EXPECT_DOUBLE_EQ(kp73.m_Geometry.m_ExposureSecMin, 0.000112);
    EXPECT_DOUBLE_EQ(kp73.m_Geometry.m_ExposureSecMax, 2.0);
    // The head reported 0x0240 = 576 and is given 576 - 16 = 560 = 0x0230, which the log below
    // shows as 30 and 02 followed by the request FA0=04.
    EXPECT_EQ(kp73.m_HeadLineLength, 560);
    const InitLines lines = bench.Take();
    const auto written = std::find(lines.begin(), lines.end(), "FE6=30");
    ASSERT_NE(written, lines.end());
    EXPECT_THAT(InitLines(written, written + 3), ElementsAre("FE6=30", "FE7=02", "FA0=04"));

    CInitBench plain;
    plain.Fpga().m_Registers[102] = 0x40;
    // The upper two bits do not belong to the length: 0xC2 & 0x3F is 2, which gives 0x0240 = 576
    // again. Without the mask the length would be far too large.
    plain.Fpga().m_Registers[103] = 0xC2;  // six bits used: 576
    auto other = plain.Sensor(SENSOR_KP73UV, 0x48);
    ASSERT_EQ(other->InitSensor(), 1);
    EXPECT_EQ(other->m_Geometry.m_PixelClockKHz, 50000);
    // Without the variant bit, the length read from the head is kept unchanged.
    EXPECT_EQ(static_cast<CSensorKP73UV&>(*other).m_HeadLineLength, 576);
}

TEST(SensorInit, Kn58TakesOnlyAProgrammedFiniteTemperatureOffset)
{
    struct OFFSETCASE {
        uint8_t bytes[4];
        double offset;
    };
    // 2.5 has an exact binary form, so the float from the memory can be compared with the double
    // in the table without a tolerance.
    const float value = 2.5f;
    uint8_t good[4];
    std::memcpy(good, &value, 4);
    // The bytes are in the order of a little-endian float: 00 00 C0 7F is 0x7FC00000. Four bytes
    // 0xFF, as in an erased memory, are a NaN as well and count as no offset.
    const OFFSETCASE cases[] = {
        {{good[0], good[1], good[2], good[3]}, 2.5},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0},
        {{0, 0, 0, 0}, 0},
        {{0x00, 0x00, 0xC0, 0x7F}, 0},  // NaN
        {{0x00, 0x00, 0x80, 0x7F}, 0},  // infinity
    };
    for (const OFFSETCASE& c : cases) {
        CInitBench bench;
        // The offset is placed in the memory before the sensor is built, so it is there whenever
        // the sequence reads it.
        std::copy(c.bytes, c.bytes + 4, bench.m_Device->m_Eeprom.begin() + 0x1980);
        auto sensor = bench.Sensor(SENSOR_KN58, 0x6C);
        ASSERT_EQ(sensor->InitSensor(), 1);
        EXPECT_EQ(static_cast<CSensorKN58&>(*sensor).m_TemperatureOffset, c.offset);
    }
}

TEST(SensorInit, Kp76SkipsACalibrationEntryItCannotRead)
{
    CInitBench bench;
    // Each byte holds its own distance from 0x10C0, so the values in the FPGA writes tell which
    // address they came from.
    for (uint16_t i = 0; i < 64; ++i)
        bench.m_Device->m_Eeprom[0x10C0 + i] = uint8_t(i);
    // The first byte of entry 3 in the second table, at 0x10E6. The matching entry of the first
    // table, at 0x10C6, can still be read, but the whole entry is left out.
    bench.m_Device->m_UnreadableEeprom.insert(0x10E0 + 2 * 3);
    auto sensor = bench.Sensor(SENSOR_KP76, 0x48);
    ASSERT_EQ(sensor->InitSensor(), 1);
    const auto& writes = bench.Fpga().m_Writes;
    // One opening write and 12 writes for each of the 15 entries that remain of 16, together 181.
    ASSERT_EQ(writes.size(), 1u + 15 * 12);
    EXPECT_EQ(writes[0], std::make_pair(uint8_t(52), uint8_t(1)));
    using W = std::pair<uint8_t, uint8_t>;
    // Entry 0 is six writes from the first table with the bytes 0 and 1, then six from the second
    // with 32 and 33, which come from 0x10E0 and 0x10E1. Register 102 carries the entry number in
    // both halves.
    EXPECT_THAT(std::vector<W>(writes.begin() + 1, writes.begin() + 13),
                ElementsAre(W{102, 0}, W{103, 0}, W{104, 1}, W{105, 0}, W{99, 0x20}, W{99, 0}, W{102, 0}, W{103, 32},
                            W{104, 33}, W{105, 0}, W{99, 0x80}, W{99, 0}));
    // The fourth group of 12 carries number 4, so a skipped entry leaves a gap in the numbering
    // and the later entries keep their own numbers.
    EXPECT_EQ(writes[1 + 3 * 12], W(102, 4));  // entry 3 skipped
}

TEST(SensorInit, Np62SendsItsBoardCommands)
{
    CInitBench bench;
    auto sensor = bench.Sensor(SENSOR_NP62, 0x48);
    ASSERT_EQ(sensor->InitSensor(), 1);
    const InitLines lines = bench.Take();
    // Register 0x20 is written for several commands, so the search includes the value 16 to find
    // the one checked here.
    const auto command = std::find(lines.begin(), lines.end(), "F20=16");
    ASSERT_NE(command, lines.end());
    // The order matters: the bytes go into registers 0x20 to 0x27 first, then register 0x30 is
    // read, and it is pulsed to 1 and back to 0 only after the bytes are in place.
    EXPECT_THAT(InitLines(command, command + 14),
                ElementsAre("F20=16", "F21=00", "F22=01", "F23=00", "F24=02", "F25=5A", "F26=3F", "F27=FF", "F31=07",
                            "F30?", "+10", "F30=01", "F30=00", "+10"));
    EXPECT_THAT(InitLines(lines.begin(), lines.begin() + 4), ElementsAre("F34=01", "F52=85", "F3F=00", "F20=F2"));
}

TEST(SensorInit, Imx183DriveModeSwitches)
{
    CInitBench bench;
    bench.AddChip(0x48, 2, 1);
    auto sensor = bench.Sensor(SENSOR_IMX183, 0x48);
    auto& imx = static_cast<CSensorIMX183&>(*sensor);
    // The stream and sensor writes; each sensor write also waits for the bridge.
    const auto take = [&] {
        InitLines lines = bench.Take();
        // The bridge polls are removed because they would stand between the writes and the pauses
        // that are compared as neighbours below.
        lines.erase(std::remove(lines.begin(), lines.end(), "F02?"), lines.end());
        return lines;
    };
    // Brings the sensor to a known mode, so that the change to mode 1 below is a real one; its
    // traffic is dropped.
    ASSERT_EQ(imx.SetDriveMode(0), 1);
    take();
    ASSERT_EQ(imx.SetDriveMode(1), 1);
    EXPECT_EQ(imx.m_DriveMode, 1);
    EXPECT_EQ(imx.m_Geometry.m_LineLength, 636);
    EXPECT_EQ(imx.m_Geometry.m_FrameLength, 3773);
    // The longest exposure in lines equals the new frame length, so both have to follow the drive
    // mode together.
    EXPECT_EQ(imx.m_Geometry.m_ExposureTime.Max, 3773);
    EXPECT_EQ(imx.m_Geometry.m_ExposureTimeUs.Max, 333);
    InitLines lines = take();
    // The stream is stopped twice, with 110 ms and 11 ms of waiting, before sensor register 0 is
    // touched, so the sensor is not reset in a running stream.
    EXPECT_THAT(InitLines(lines.begin(), lines.begin() + 6), ElementsAre("F30=00", "+110", "F30=00", "+11", "W48 00 00 00", "+16"));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "F40=30"), lines.end());

    EXPECT_EQ(imx.SetDriveMode(1), 1);
    // Asking for the mode that is already set sends nothing, which spares the head a stop and a
    // reset.
    EXPECT_THAT(take(), ElementsAre());

    EXPECT_EQ(imx.SetDriveMode(2), 0);
    // The member still names mode 1, although the lines taken next show that the sensor has been
    // stopped and reset in the meantime.
    EXPECT_EQ(imx.m_DriveMode, 1);
    lines = take();
    // Stop, reset and the 28 common writes, nothing of a mode block.
    const auto sensorWrites = std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l[0] == 'W'; });
    EXPECT_EQ(sensorWrites, 1 + 28);
    // The last line is the end of the common writes: after the refusal no further register is
    // written and the stream is not started again.
    EXPECT_EQ(lines.back(), "W48 06 5E 01");
}

// ---- waits on the test clock -----------------------------------------------------------------------------------

TEST(SensorInit, SonyReadinessWaitsUpTo300PollsOnEachCondition)
{
    struct READYCASE {
        int32_t busFails;
        int32_t fpgaBusy;
        int32_t result;
    };
    // The two conditions are tested one at a time. In each, 299 failures still leave one good poll
    // out of 300, and 300 failures use the limit up.
    for (READYCASE r : {READYCASE{299, 0, 1}, READYCASE{300, 0, 0}, READYCASE{0, 299, 1}, READYCASE{0, 300, 0}}) {
        CInitBench bench;
        bench.AddChip(0x48, 2, 1);
        bench.m_Ready->m_Fails = r.busFails;
        // Busy answers for register 2, followed by one 0. The last scripted value stays in force,
        // so the FPGA is ready from then on.
        std::vector<int32_t> busy(size_t(r.fpgaBusy), 0x90);
        busy.push_back(0);
        bench.Fpga().Script(2, busy);
        auto sensor = bench.Sensor(SENSOR_IMX273, 0x48);
        const uint32_t start = bench.m_Clock.Now();
        EXPECT_EQ(sensor->InitSensor(), r.result) << r.busFails << " " << r.fpgaBusy;
        if (!r.result) {
            // 300 polls 10 ms apart make 3000 ms on the test clock. The unsigned difference stays
            // right even if the clock wraps.
            EXPECT_EQ(bench.m_Clock.Now() - start, 3000u);
        }
        const InitLines lines = bench.Take();
        // Register 0x60 is set to 1 after the readiness check has passed, so its absence shows
        // that a failed wait ends the sequence early.
        EXPECT_EQ(std::find(lines.begin(), lines.end(), "F60=01") != lines.end(), r.result == 1);
    }
}

TEST(SensorInit, Qp29KeepsItsConstructedTimingWhenReadsFail)
{
    CInitBench bench;
    // As many busy answers as the wait has polls, so this sensor does not get ready and InitSensor
    // answers 0.
    bench.Fpga().Script(2, std::vector<int32_t>(300, 0x01));
    auto failing = bench.Sensor(SENSOR_QP29, 0x48);
    EXPECT_EQ(failing->InitSensor(), 0);

    CInitBench quiet;  // no chip: every checked read fails
    auto sensor = quiet.Sensor(SENSOR_QP29, 0x48);
    ASSERT_EQ(sensor->InitSensor(), 1);
    auto& qp29 = static_cast<CSensorQP29&>(*sensor);
    // The values of construction remain when the reads fail, and the limits still fit them: the
    // maximum 1419 is the 1420 lines less one.
    EXPECT_EQ(qp29.m_FrameLineCount, 1420);
    EXPECT_EQ(qp29.m_LineLengthCode, 562);
    EXPECT_EQ(qp29.m_ShutterLineCount, 8);
    EXPECT_EQ(qp29.m_Geometry.m_ExposureTime.Max, 1419);
    EXPECT_EQ(qp29.m_Geometry.m_ExposureTime.Min, 0);
}

TEST(SensorInit, ProbesGiveUpAtTheirLimits)
{
    {  // KN58: 60 s of status reads without bit 0.
        CInitBench bench;
        // Replaces the status 1 that the bench sets up, so bit 0 stays clear for the whole wait.
        bench.m_Device->ScriptStatus({0});
        auto sensor = bench.Spy(SENSOR_KN58, 0x6C);
        const uint32_t start = bench.m_Clock.Now();
        EXPECT_EQ(sensor->IsSensorPresent(), 0);
        // Time passes on the test clock alone, so a wait of a minute can be checked to the
        // millisecond without taking a minute.
        EXPECT_EQ(bench.m_Clock.Now() - start, 60000u);
        EXPECT_THAT(bench.m_Log->m_Calls, ElementsAre());
    }
    {  // GLUX9701: 7 s, then five restarts 5 s apart.
        CInitBench bench;
        bench.Fpga().m_Registers[19] = 8;
        auto sensor = bench.Spy(SENSOR_GLUX9701, 0x48);
        const uint32_t start = bench.m_Clock.Now();
        EXPECT_EQ(sensor->IsSensorPresent(), 0);
        // 7000 + 5 x 5000 = 32,000 ms in total, and the log above must show one restart for each
        // of the five later waits.
        EXPECT_EQ(bench.m_Clock.Now() - start, 7000u + 5 * 5000u);
        EXPECT_THAT(bench.m_Log->m_Calls, ElementsAre("Restart", "Restart", "Restart", "Restart", "Restart"));
        EXPECT_EQ(bench.Fpga().m_Registers[164] & 2, 2);
    }
    {  // GLUX9701 whose head answers after the second restart.
        CInitBench bench;
        // Register 33 answers 3 at the fourth read. The two restarts in the log show that the
        // probe stops restarting as soon as the head answers.
        bench.Fpga().Script(33, {0, 0, 0, 3});
        auto sensor = bench.Spy(SENSOR_GLUX9701, 0x48);
        EXPECT_EQ(sensor->IsSensorPresent(), 1);
        EXPECT_EQ(bench.m_Log->m_Calls.size(), 2u);
    }
    {  // RK94: 1000 status reads 30 ms apart.
        CInitBench bench;
        bench.m_Device->ScriptStatus({0});
        auto sensor = bench.Sensor(SENSOR_RK94, 0x48);
        // Building the sensor may already have sent status requests, so only the difference is
        // compared with the limit.
        const int32_t before = bench.m_Device->RequestCount(0xC3);
        EXPECT_EQ(sensor->InitSensor(), 0);
        EXPECT_EQ(bench.m_Device->RequestCount(0xC3) - before, 1000);
    }
    {  // RK94 whose head reports 16-bit pixels.
        CInitBench bench;
        // Register 110 gives the pixel size, and a 2 must end up as two bytes per pixel in the
        // object.
        bench.Fpga().m_Registers[110] = 2;
        auto sensor = bench.Sensor(SENSOR_RK94, 0x48);
        EXPECT_EQ(sensor->InitSensor(), 1);
        EXPECT_EQ(static_cast<CSensorRK94&>(*sensor).m_BytesPerPixel, 2);
    }
    // The ZELT heads and G1467x go on after ten attempts.
    for (SENSORCLASS c : {SENSOR_Y54ZELT, SENSOR_Q87ZELT, SENSOR_G1467X}) {
        CInitBench bench;
        auto sensor = bench.Sensor(c, 0x6C);
        const uint32_t start = bench.m_Clock.Now();
        EXPECT_EQ(sensor->InitSensor(), 1);
        // Ten attempts take 10 s, so one attempt costs a second. The answer is still 1: a head
        // that stays silent delays these classes but does not fail them.
        EXPECT_EQ(bench.m_Clock.Now() - start, 10000u) << g_SensorCatalogue[c].Name;
    }
}

// ---- golden transcripts ------------------------------------------------------------------------------------

namespace {

// Leaves out blank lines and lines starting with #. A missing file is reported and gives an empty
// list, so the comparison with what was sent fails as well.
InitLines ReadTranscript(const std::string& name)
{
    std::ifstream file(TestDataDir() + "/sensor_init/" + name);
    EXPECT_TRUE(file) << name;
    InitLines lines;
    for (std::string line; std::getline(file, line);)
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    return lines;
}

// ZM_WRITE_SENSOR_GOLDEN=1 writes the transcripts anew below their comment
// lines (read them against the sequences before committing them).
void RewriteTranscript(const std::string& name, const InitLines& lines)
{
    const std::string path = TestDataDir() + "/sensor_init/" + name;
    std::string text;
    std::ifstream old(path);
    // Collects the comment block at the top and stops at the first other line, so a comment
    // further down is lost when the file is written anew.
    for (std::string line; std::getline(old, line) && !line.empty() && line[0] == '#';)
        text += line + "\n";
    // Closed before the same path is opened for writing, which cuts the file to zero length; the
    // comments are held in text by then.
    old.close();
    for (const std::string& line : lines)
        text += line + "\n";
    // The stream is a temporary and closes at the end of this statement, so the new file is
    // complete when the caller reads it back.
    std::ofstream(path) << text;
}

struct GOLDENCASE {
    const char* file;
    SENSORCLASS sensorClass;
    uint8_t bus;
    // Zero means that no chip is put on the bus, as for NP62, whose sequence is compared from the
    // FPGA writes and pauses.
    int32_t addressBytes;
    int32_t valueBytes;
    std::vector<std::pair<uint32_t, uint32_t>> registers;
    uint32_t triggerMode;
};

}  // namespace

TEST(SensorInit, SequencesSendTheirGoldenTranscripts)
{
    // Two pairs differ in one input each: the revision 0xE0 or 0x100 for MT9P001, and the trigger
    // state 15 or 0x10000 for MT9J001. Comparing the files of a pair shows what that input
    // changes.
    const GOLDENCASE cases[] = {
        {"mt9p001_1801_e0.txt", SENSOR_MT9P001, 0x90, 1, 2, {{0x00, 0x1801}, {0xFD, 0xE0}}, 15},
        {"mt9p001_other_revision.txt", SENSOR_MT9P001, 0x90, 1, 2, {{0x00, 0x1801}, {0xFD, 0x100}}, 15},
        {"mt9j001_block.txt", SENSOR_MT9J001, 0x20, 2, 2, {}, 15},
        {"mt9j001_timestamped.txt", SENSOR_MT9J001, 0x20, 2, 2, {}, 0x10000},
        {"np62.txt", SENSOR_NP62, 0x48, 0, 0, {}, 15},
    };
    for (const GOLDENCASE& c : cases) {
        CInitBench bench;
        if (c.addressBytes) {
            auto chip = bench.AddChip(c.bus, c.addressBytes, c.valueBytes);
            for (auto [reg, value] : c.registers)
                chip->m_Registers[reg] = value;
        }
        auto sensor = bench.Sensor(c.sensorClass, c.bus);
        sensor->SetTriggerState(c.triggerMode);
        // Drops the traffic of construction and of the trigger state, so the transcript starts
        // with the first step of InitSensor.
        bench.Take();
        ASSERT_EQ(sensor->InitSensor(), 1) << c.file;
        const InitLines taken = bench.Take();
        // The comparison below reads the file just written, so a run with this variable set says
        // nothing about correctness; the changes in the files have to be read.
        if (std::getenv("ZM_WRITE_SENSOR_GOLDEN"))
            RewriteTranscript(c.file, taken);
        EXPECT_EQ(taken, ReadTranscript(c.file)) << c.file;
    }
}

namespace {

// A sequence with the calls it makes into the sensor's other operations:
// the spy answers each closing setter with 1 instead of running it, so the
// transcript holds the sequence's own transfers and, in their places, its
// calls.
struct SPYGOLDENCASE {
    const char* file;
    SENSORCLASS sensorClass;
    uint8_t bus;
    std::function<void(CInitBench&)> prepare = nullptr;
    // Looks at values that a transcript cannot show, such as limits and the detected model.
    std::function<void(const CSensorBase&)> check = nullptr;  // what the sequence leaves in the object
    // The sequence and its answer (InitSensor and 1 when not given).
    std::function<int32_t(CSensorBase&)> run = nullptr;
    // The expected answer, 0 for a sequence that has to be refused after it has sent a part of its
    // writes.
    int32_t result = 1;
};

// The MT9F002 head whose line-length registers give 2404 and whose
// auxiliary register 10 clears at the given poll (0: never).
void Mt9f002Head(CInitBench& bench, int32_t clearAt)
{
    auto chip = bench.AddChip(0x20, 2, 2);
    chip->m_Registers[0x0382] = 1;
    chip->m_Registers[0x0348] = 4607;
    chip->m_Registers[0x1148] = 100;
    // The device is not handed back, so here the number of polls can be seen in the transcript
    // alone.
    bench.m_Device->AddI2cDevice(0x5A, std::make_shared<CAuxDevice>(clearAt));
}

// A Sony head of the IMX250 family with identification code 251 and its
// board version word (-1: unreadable).
void SonyBoard(CInitBench& bench, int32_t version)
{
    auto chip = bench.AddChip(0x48, 2, 1);
    // 0x3E and 0xC0 are the two parts of the code: 62 x 4 + 3 = 251.
    chip->m_Registers[0x348] = 0xC0;
    chip->m_Registers[0x349] = 0x3E;
    if (version < 0) {
        bench.Fpga().Script(0x10, {-1});
        // Leaves before register 129 is set to ready, so a case with an unreadable board can
        // script the handshake itself.
        return;
    }
    bench.Fpga().m_Registers[0x10] = uint8_t(version);
    bench.Fpga().m_Registers[0x11] = uint8_t(version >> 8);
    bench.Fpga().m_Registers[129] = 0x02;
}

int32_t InitAsModel(CSensorBase& sensor, int32_t model)
{
    // Sets the member directly, so the start model adds nothing to the transcript.
    sensor.m_CameraModel = uint32_t(model);
    return sensor.InitSensor();
}

int32_t DriveMode(CSensorBase& sensor, int32_t from, int32_t to)
{
    auto& imx = static_cast<CSensorIMX183&>(sensor);
    // Pretends that the sensor is in the mode to start from without sending that mode, so the
    // transcript holds the one switch under test. The sensor must be an IMX183, because the cast
    // is not checked.
    imx.m_DriveMode = from;
    return imx.SetDriveMode(to);
}

void Imx990Board(CInitBench& bench, uint8_t versionHigh)
{
    bench.Fpga().m_Registers[0x10] = 0x24;
    bench.Fpga().m_Registers[0x11] = versionHigh;
    auto chip = bench.AddChip(0x48, 2, 1);
    // Mode 0x50 and flag 1 agree, so the conversion gain ends as 1 in the object.
    chip->m_Registers[0x720] = 0x50;
    chip->m_Registers[0x740] = 1;
}

// The first line where the transcript leaves the golden file, with the
// lines around it (long transcripts print cut short otherwise).
void ExpectTranscript(const InitLines& got, const InitLines& want)
{
    // The form with four iterators stops at the end of the shorter list, so a transcript that
    // breaks off early is found like one with a wrong line.
    const auto first = std::mismatch(got.begin(), got.end(), want.begin(), want.end());
    if (first.first == got.end() && first.second == want.end())
        return;
    const size_t at = size_t(first.first - got.begin());
    const auto around = [at](const InitLines& lines) {
        std::string text;
        for (size_t i = at >= 3 ? at - 3 : 0; i < std::min(lines.size(), at + 4); ++i)
            text += (i == at ? "  > " : "    ") + lines[i] + "\n";
        return text;
    };
    ADD_FAILURE() << "line " << at << " of " << got.size() << " (golden " << want.size() << ")\nsent:\n"
                  << around(got) << "golden:\n" << around(want);
}

void AnswerClosingSetters(SENSORSPYLOG& log)
{
    // Gives these calls a fixed answer in place of their own work. Codes that are not in the list,
    // such as Reset or Bank, get no entry here.
    for (const char* code : {"G", "E", "Eu", "Es", "B", "H", "V", "T", "D", "R", "Clock"})
        log.m_Answers[code] = 1;
}

}  // namespace

TEST(SensorInit, SequencesWithTheirCallsSendTheirGoldenTranscripts)
{
    const SPYGOLDENCASE cases[] = {
        {"kp73uv_variant.txt", SENSOR_KP73UV, 0x48,
         [](CInitBench& bench) {
             // In the high byte of the revision word, 0x90 includes bit 12 and selects the
             // variant. The plain case puts the same 0x90 into register 18, the low byte, where it
             // does not reach that bit.
             bench.Fpga().m_Registers[19] = 0x90;
             bench.Fpga().m_Registers[102] = 0x40;
             bench.Fpga().m_Registers[103] = 0x02;
         }},
        {"kp73uv_plain.txt", SENSOR_KP73UV, 0x48,
         [](CInitBench& bench) {
             bench.Fpga().m_Registers[18] = 0x90;
             bench.Fpga().m_Registers[102] = 0x40;
             bench.Fpga().m_Registers[103] = 0x02;
         }},
        {"imx990_bit14.txt", SENSOR_IMX990, 0x48, [](CInitBench& bench) { Imx990Board(bench, 0x40); },
         [](const CSensorBase& sensor) {
             EXPECT_EQ(sensor.m_Geometry.m_BlackLevel.Default, 15);
             EXPECT_DOUBLE_EQ(sensor.m_Geometry.m_ExposureSecMin, 0.000014252);
             EXPECT_EQ(sensor.m_Geometry.m_ConversionGainValue, 1);
         }},
        {"imx990_bit14.txt", SENSOR_IMX990, 0x48, [](CInitBench& bench) { Imx990Board(bench, 0x00); },
         [](const CSensorBase& sensor) {
             // Both IMX990 boards are compared with the same file: the board bit changes nothing
             // that is sent, so the difference shows only in these two values.
             EXPECT_EQ(sensor.m_Geometry.m_BlackLevel.Default, 60);
             EXPECT_DOUBLE_EQ(sensor.m_Geometry.m_ExposureSecMin, 0.000020333);
         }},
        {"kp76_unreadable_entry.txt", SENSOR_KP76, 0x48,
         [](CInitBench& bench) {
             for (uint16_t address = 0x10C0; address <= 0x10FF; ++address)
                 bench.m_Device->m_Eeprom[address] = uint8_t(address);
             // 0x10EB is the second byte of entry 5 in the second table: 0x10E0 + 2 x 5 + 1. One
             // unreadable byte is enough to drop an entry.
             bench.m_Device->m_UnreadableEeprom = {0x10EB};
         }},
        {"mt9f001_supplied_words.txt", SENSOR_MT9F001, 0x20,
         [](CInitBench& bench) { bench.AddChip(0x20, 2, 2)->m_Registers[0x3026] = 0x1234; }},
        {"kai_np48.txt", SENSOR_NP48, 0x48},
        {"mt9f002_aux10_clears_at_30.txt", SENSOR_MT9F002, 0x20, [](CInitBench& bench) { Mt9f002Head(bench, 30); }},
        {"mt9f002_aux10_never_clears.txt", SENSOR_MT9F002, 0x20, [](CInitBench& bench) { Mt9f002Head(bench, 0); }},
        {"imx250_unreadable_board.txt", SENSOR_IMX250, 0x48, [](CInitBench& bench) { SonyBoard(bench, -1); },
         [](const CSensorBase& sensor) { EXPECT_EQ(sensor.m_CameraModel, 59u); },
         [](CSensorBase& sensor) { return InitAsModel(sensor, 59); }},
        {"imx264_model_code_251.txt", SENSOR_IMX264, 0x48, [](CInitBench& bench) { SonyBoard(bench, 0x0100); },
         [](const CSensorBase& sensor) { EXPECT_EQ(sensor.m_CameraModel, 58u); },
         [](CSensorBase& sensor) { return InitAsModel(sensor, 57); }},
        {"imx487_unreadable_board.txt", SENSOR_IMX487, 0x48,
         [](CInitBench& bench) {
             SonyBoard(bench, -1);
             // Two answers of not ready before the 2, so the transcript includes the handshake
             // that an unreadable version starts in this class.
             bench.Fpga().Script(129, {0, 0, 2});
         }},
        {"imx183_drive_mode_1.txt", SENSOR_IMX183, 0x48, [](CInitBench& bench) { bench.AddChip(0x48, 2, 1); },
         [](const CSensorBase& sensor) { EXPECT_EQ(static_cast<const CSensorIMX183&>(sensor).m_DriveMode, 1); },
         [](CSensorBase& sensor) { return DriveMode(sensor, 0, 1); }},
        {"imx183_drive_mode_2.txt", SENSOR_IMX183, 0x48, [](CInitBench& bench) { bench.AddChip(0x48, 2, 1); },
         [](const CSensorBase& sensor) { EXPECT_EQ(static_cast<const CSensorIMX183&>(sensor).m_DriveMode, 1); },
         [](CSensorBase& sensor) { return DriveMode(sensor, 1, 2); }, 0},
    };
    zmtest::CCameraDataHome home;
    zmtest::CameraDataRows words;
    for (const std::string& hole : SensorProgrammeHoles(Mt9f001InitProgramme()))
        words.emplace_back(hole, 0x1000 + uint32_t(std::stoul(hole, nullptr, 16) - 0x3D08) / 2);
    home.Write("MT9F001-init.txt", zmtest::CameraDataText(words));
    // The value 0x5A is handed over for the NP48 rows and has to match the golden file, so
    // changing it means writing that file anew.
    home.Write("NP48-init.txt", zmtest::CameraDataText(zmtest::SensorProgrammeRows(KaiInitProgramme(), 0x5A)));
    for (const SPYGOLDENCASE& c : cases) {
        SCOPED_TRACE(c.file);
        CInitBench bench;
        if (c.prepare)
            c.prepare(bench);
        AnswerClosingSetters(*bench.m_Log);
        // Puts the spy's calls into the same log as the transfers, which fixes their order
        // relative to each other and not just their number.
        bench.InterleaveCalls(*bench.m_Log);
        auto sensor = bench.Spy(c.sensorClass, c.bus);
        bench.Take();
        // A wrong answer ends the whole test here, and the rows after it are not run; a wrong
        // transcript is reported and the loop goes on.
        ASSERT_EQ(c.run ? c.run(*sensor) : sensor->InitSensor(), c.result);
        ExpectTranscript(bench.Take(), ReadTranscript(c.file));
        // Comes last, since the values it reads are those that the finished sequence leaves
        // behind.
        if (c.check)
            c.check(*sensor);
    }
}
