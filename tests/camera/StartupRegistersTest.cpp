// The start-up register runs on a simulated USB2 camera. The built-in
// tables leave holes for camera data, so the runs are checked with camera
// data files of test values for every hole; the register order and the
// stated values below are typed from the camera maker's run table.
#include "camera/StartupRegisters.h"

#include "camera/CameraContext.h"
#include "platform/Sleep.h"
#include "tests/support/CameraDataFiles.h"
#include "tests/support/SimCameras.h"
#include "tests/support/StderrCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace zmtest;

namespace {

// One step as the camera saw it: "R" reset, "P10" pause, "T1" transfer
// width, "W35=58" a register write; "W*=..." an address left open.
std::vector<std::string> g_Ops;
CSimUsb2Camera* g_Camera = nullptr;
size_t g_CallsSeen = 0;

void TakeCameraCalls()
{
    static const std::regex write(R"(Write(Timing|Sensor)Register\((\d+), (\d+)\))");
    static const std::regex transfer(R"(SetTransfer16Bit\((\d+)\))");
    const std::vector<std::string> calls = g_Camera->Calls();
    for (; g_CallsSeen < calls.size(); ++g_CallsSeen) {
        const std::string& call = calls[g_CallsSeen];
        std::smatch m;
        if (call == "ResetDevice()")
            g_Ops.push_back("R");
        else if (std::regex_match(call, m, write))
            g_Ops.push_back("W" + m[2].str() + "=" + m[3].str());
        else if (std::regex_match(call, m, transfer))
            g_Ops.push_back("T" + m[1].str());
    }
}

void RecordSleep(uint32_t ms)
{
    TakeCameraCalls();
    g_Ops.push_back("P" + std::to_string(ms));
}

uint32_t Number(const std::string& text)
{
    return uint32_t(std::strtoul(text.c_str(), nullptr, 0));
}

// Expands a run's description: "R", "P10", "T1", "a-b" (registers a to b,
// any value), "a-b=v,v" (the first values stated), "a-b:v" (every value v),
// "*n" (n writes at withheld addresses).
std::vector<std::string> Expected(const std::string& text, std::vector<bool>& valueStated)
{
    std::vector<std::string> ops;
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        if (token[0] == 'R' || token[0] == 'P' || token[0] == 'T') {
            ops.push_back(token);
            valueStated.push_back(true);
            continue;
        }
        if (token[0] == '*') {
            for (uint32_t i = 0; i < Number(token.substr(1)); ++i) {
                ops.push_back("W*");
                valueStated.push_back(false);
            }
            continue;
        }
        const size_t equals = token.find_first_of("=:");
        const std::string range = token.substr(0, equals);
        const size_t dash = range.find('-');
        const uint32_t first = Number(range.substr(0, dash));
        const uint32_t last = dash == std::string::npos ? first : Number(range.substr(dash + 1));
        std::vector<uint32_t> values;
        if (equals != std::string::npos) {
            std::istringstream list(token.substr(equals + 1));
            std::string v;
            while (std::getline(list, v, ','))
                values.push_back(Number(v));
        }
        const bool fill = equals != std::string::npos && token[equals] == ':';
        for (uint32_t reg = first; reg <= last; ++reg) {
            const size_t i = reg - first;
            const bool stated = fill || i < values.size();
            const uint32_t value = fill ? values[0] : stated ? values[i] : 0;
            ops.push_back("W" + std::to_string(reg) + (stated ? "=" + std::to_string(value) : ""));
            valueStated.push_back(stated);
        }
    }
    return ops;
}

const int32_t kKindsWithAProgramme[] = {104, 108, 110, 114, 115, 116, 117, 118, 119, 127};

// Test data for the holes of a kind's programme: values that fit every
// register width, and rising addresses inside the sensor's ranges where the
// addresses are withheld. Without skip every hole is filled.
CameraDataRows TestRows(int32_t kind, const std::string& skip = {})
{
    const CAMERADATAREQUEST request = StartupCameraDataRequest(kind);
    CameraDataRows rows;
    for (size_t k = 0; k < request.holes.size(); ++k) {
        const std::string& hole = request.holes[k];
        const bool address = hole.size() > 4 && hole.substr(hole.size() - 4) == ".reg";
        if (hole != skip)
            rows.push_back({hole, address ? uint32_t((kind == 104 ? 0x3100 : 0x8100) + k) : uint32_t((k * 7 + 3) & 0x3F)});
    }
    return rows;
}

std::string FileOf(int32_t kind)
{
    return StartupCameraDataModel(kind) + "-startup.txt";
}

class StartupRegisters : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_Ops.clear();
        g_CallsSeen = 0;
        SetSleepFunction(RecordSleep);
        for (const int32_t kind : kKindsWithAProgramme)
            m_Data.Write(FileOf(kind), CameraDataText(TestRows(kind)));
    }
    void TearDown() override
    {
        SetSleepFunction(nullptr);
        g_Camera = nullptr;
    }

    // What a capture start of a camera of this kind sends.
    std::vector<std::string> CaptureStart(int32_t kind)
    {
        g_Camera = InstallSimUsb2(m_Context, kind);
        WriteStartupRegisterRuns(m_Context);
        TakeCameraCalls();
        return g_Ops;
    }

    CCameraDataHome m_Data;
    CCameraContext m_Context;
};

struct RUNCASE {
    int32_t kind;
    size_t pairs;
    const char* steps;
};

// In the order capture start calls the runs.
const RUNCASE kRuns[] = {
    {110, 664,
     "32=0 R P10 35-46=62,7,32,39,55,6,22,1,32,39,5,2 384=0x35001 385-392 400-408 512=0x32019 513-988 "
     "989=0x3FE6FE 0-30 33-34 47-62 64-75 124-157 158-159=36,1 160-163 158-159=36,1 76-123:0 25=32 26=1 "
     "32=11 32=11"},
    {115, 932, "R 35-46 512-1023 256-511 0-30 33-34 47-62 64-157 158-159=36,1 160-163 158-159=36,1 32=11"},
    {116, 931, "R 35-46 512-1023 256-511 1-30 33-34 47-62 64-157 158-159=36,1 160-163 158-159=36,1 32=11"},
    {117, 184,
     "R 128=0x7A809 0-1=0x20,6 4-9=0x10000,0x3C100,0x410410 13-14 48 64-87 128-156=0x7A809 165-195 "
     "0x8000-0x800A 0x8800-0x8849 0x884A-0x884B=0x807FFF,0 128=0x7A889 T1"},
    {108, 916,
     "R 35-46=58,0,40,37,55,2,18,0,56,35,5,2 512-514=0x32016,0x7202A,0x22002B 515-1007 256-511 0-30 33-34 "
     "47-62 64-157 158-159=36,1 160-163 158-159=36,1 32=11"},
    {118, 178,
     "R 128=0x7A809 0-1=0x20,6 4-9=0xA0,0x3C100,0x410410 13-14 48 64-87 128-156=0x7A809 165-195 "
     "0x8000-0x8009 0x8020-0x802A 0x8800-0x8839 0x883A-0x883B=0x807FFF,0 128=0x7A889 T0"},
    {119, 931, "R R 35-46=23,55,49,37,55,6,20,53,48,37,5,2 512=0x36030 513-1023 256-511 0-31 33-34 47-62 64-163 32=3"},
    {114, 389, "R 128=9 0-3=0x80,0x20,0x80,2 4-127 128=0x0F 129-255 0x8000 *129 0x880C=0x6473D9 128=0x89"},
    {104, 102,
     "R 0x3008=0x82 0x3008=0x42 0x3103=0x93 0x3B07=0x0C *93 0x3008=0x02 0x3010=0x10 0x4708=0 0x3012=0x07 "
     "0x5181=0x20"},
};

TEST_F(StartupRegisters, EachRunSendsItsRegistersInOrderWithTheStatedValues)
{
    for (const RUNCASE& run : kRuns) {
        SCOPED_TRACE("kind " + std::to_string(run.kind));
        TearDown();
        SetUp();
        CCameraContext context;
        g_Camera = InstallSimUsb2(context, run.kind);
        WriteStartupRegisterRuns(context);
        TakeCameraCalls();

        std::vector<bool> stated;
        const std::vector<std::string> expected = Expected(run.steps, stated);
        size_t writes = 0;
        for (const std::string& op : g_Ops)
            writes += op[0] == 'W';
        EXPECT_EQ(writes, run.pairs);
        ASSERT_EQ(g_Ops.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            const std::string& want = expected[i];
            const std::string& got = g_Ops[i];
            if (want == "W*")
                EXPECT_EQ(got[0], 'W') << "step " << i;
            else if (stated[i])
                EXPECT_EQ(got, want) << "step " << i;
            else
                EXPECT_EQ(got.substr(0, want.size() + 1), want + "=") << "step " << i;
        }
    }
}

TEST_F(StartupRegisters, Kind127RunsTheListOfKind118EndingIn8BitTransfer)
{
    const std::vector<std::string> kind118 = CaptureStart(118);
    CCameraContext other;
    g_Ops.clear();
    g_CallsSeen = 0;
    g_Camera = InstallSimUsb2(other, 127);
    WriteStartupRegisterRuns(other);
    TakeCameraCalls();
    EXPECT_EQ(g_Ops, kind118);
    EXPECT_EQ(g_Ops.back(), "T0");
}

TEST_F(StartupRegisters, KindsWithoutARunSendNothing)
{
    for (int32_t kind : {96, 105, 109, 128}) {
        SCOPED_TRACE(kind);
        CCameraContext context;
        CSimUsb2Camera* camera = InstallSimUsb2(context, kind);
        WriteStartupRegisterRuns(context);
        EXPECT_TRUE(camera->Calls().empty());
    }
}

TEST_F(StartupRegisters, AProgrammeWithoutItsCameraDataIsNotSent)
{
    for (const int32_t kind : kKindsWithAProgramme) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(HoldsWithheld(StartupProgramme(kind)));
        EXPECT_FALSE(StartupCameraDataRequest(kind).holes.empty());
    }
    EXPECT_EQ(FileOf(104), "NH82-startup.txt");
    EXPECT_EQ(FileOf(114), "QN84-startup.txt");
    EXPECT_EQ(FileOf(127), "NH96-startup.txt");  // the programme of kind 118
    const struct {
        const char* name;
        std::string text;
    } files[] = {
        {"no file", ""},
        {"a hole left open", CameraDataText(TestRows(115, StartupCameraDataRequest(115).holes[5]))},
        {"a stated value contradicted", CameraDataText([] {
             CameraDataRows rows = TestRows(108);
             rows.push_back({"0x23", 57});  // the programme writes 58
             return rows;
         }())},
        {"a wrong checksum", CameraDataText(TestRows(115)) + "# appended\n"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        for (const int32_t kind : {108, 115}) {
            std::remove((m_Data.Folder() + "/" + FileOf(kind)).c_str());
            if (!file.text.empty())
                m_Data.Write(FileOf(kind), file.text);
        }
        for (const int32_t kind : {108, 115}) {
            CCameraContext context;
            CSimUsb2Camera* camera = InstallSimUsb2(context, kind);
            zmtest::CStderrCapture captured;
            WriteStartupRegisterRuns(context);
            const std::string log = captured.Take();
            EXPECT_TRUE(camera->Calls().empty()) << kind;
            // One debug line names the file.
            EXPECT_NE(log.find(FileOf(kind)), std::string::npos) << log;
            EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        }
    }
}

// The stated values fit the widths of the timing generator's registers,
// and no timing programme writes the registers it refuses.
TEST_F(StartupRegisters, TimingProgrammesKeepToTheRegisterWidths)
{
    for (int32_t kind : {108, 110, 115, 116, 119}) {
        SCOPED_TRACE(kind);
        for (const STARTUPSTEP& step : StartupProgramme(kind)) {
            if (step.op != STARTUPOP::Write)
                continue;
            ASSERT_LE(step.reg, 1023u);
            EXPECT_FALSE(step.reg >= 192 && step.reg <= 255) << step.reg;
            if (step.value == STARTUP_WITHHELD)
                continue;
            const uint32_t bits = step.reg < 192 ? 6 : step.reg < 384 ? 16 : 22;
            EXPECT_LT(step.value, 1u << bits) << "register " << step.reg;
        }
    }
}

// A row wider than the register it goes to refuses the kind's whole
// programme, as a missing file does: nothing reaches the camera and one
// debug line names the file and the row. The widest value that fits is sent.
TEST_F(StartupRegisters, ARowWiderThanItsRegisterRefusesTheProgramme)
{
    constexpr const char* kFirstValue = "";
    constexpr const char* kFirstAddress = ".reg";
    const struct {
        int32_t kind;
        const char* hole;
        uint32_t value;
        bool sent;
    } cases[] = {
        {104, kFirstValue, 0x100, false},  // 8-bit sensor values
        {104, kFirstValue, 0xFF, true},
        {104, kFirstAddress, 0x13100, false},  // 16-bit addresses
        {114, kFirstAddress, 0x18100, false},
        {115, "0x23", 0x40, false},  // a 6-bit timing register
        {115, "0x23", 0x3F, true},
        {115, "0x100", 0x10000, false},  // a 16-bit timing register
        {119, "0x201", 0x400000, false},  // a 22-bit timing register
        {119, "0x201", 0x3FFFFF, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + c.hole + " " + std::to_string(c.value));
        CameraDataRows rows = TestRows(c.kind);
        const std::string_view wanted = c.hole;
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const auto& r) {
            const bool address = r.first.ends_with(".reg");
            return wanted == kFirstAddress ? address : wanted.empty() ? !address : r.first == wanted;
        });
        ASSERT_NE(row, rows.end());
        row->second = c.value;
        m_Data.Write(FileOf(c.kind), CameraDataText(rows));
        CCameraContext context;
        CSimUsb2Camera* camera = InstallSimUsb2(context, c.kind);
        zmtest::CStderrCapture captured;
        WriteStartupRegisterRuns(context);
        const std::string log = captured.Take();
        EXPECT_EQ(camera->Calls().empty(), !c.sent) << log;
        if (!c.sent) {
            EXPECT_NE(log.find(FileOf(c.kind) + ": row " + row->first + ": "), std::string::npos) << log;
            EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        }
        m_Data.Write(FileOf(c.kind), CameraDataText(TestRows(c.kind)));
    }
}

TEST_F(StartupRegisters, KindsWithoutAProgrammeHaveNoSteps)
{
    for (int32_t kind : {0, 1, 96, 105, 120, 141, -1, 500})
        EXPECT_TRUE(StartupProgramme(kind).empty()) << kind;
}

}  // namespace
