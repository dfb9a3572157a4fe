// Special modes of the USB3-J5 heads against the simulated camera: HDR,
// shutter and global-reset modes, board information, the register-24
// command, the KN58 board bank with its mode programme and recovery, the
// stream restart and the head calibration runs on the test clock.
#include "drivers/j5/sensors/SensorIMX535.h"
#include "drivers/j5/sensors/SensorKN58.h"
#include "drivers/j5/sensors/SensorKP73UV.h"
#include "tests/drivers/j5/ChipSensorBench.h"
#include "tests/drivers/j5/J5CameraSupport.h"
#include "tests/drivers/j5/SensorTestSupport.h"
#include "tests/drivers/j5/SensorWrites.h"
#include "tests/support/Await.h"
#include "tests/support/Watchdog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <thread>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace zmtest;

namespace {

using CModeBench = CChipSensorBench;
// The bench's own bus address, named here so that a test can build a further head object on the
// address the bench's head already uses.
constexpr uint8_t kBus = CChipSensorBench::kBus;

using Write = std::pair<uint8_t, uint8_t>;

// ---- HDR and shutter --------------------------------------------------------------------------------------

TEST(SensorModes, Q57zeltHdrCodesAndTheHeadRestart)
{
    CModeBench bench(SENSOR_Q57ZELT);
    // FPGA 129 starts with another bit set, so the restart below has to show that it touches bit 0
    // alone.
    bench.Fpga().m_Registers[129] = 0x40;
    EXPECT_EQ(bench.m_Sensor->SetHdrMode(2), 0);
    EXPECT_THAT(bench.Fpga().m_Writes, IsEmpty());
    EXPECT_EQ(bench.m_Sensor->SetHdrMode(1), 1);
    // Code 3 goes to 141 first. Then 129 is written with bit 0 clear and again with it set, 0x40
    // and then 0x41, and that step from 0 to 1 restarts the head with the new code in place.
    EXPECT_EQ(bench.FpgaOnly(), (FpgaWrites{{141, 3}, {129, 0x40}, {129, 0x41}}));
    // Reading is not the plain reverse of writing: codes 2 and 3 both report mode 1, code 1
    // reports mode 3, and the code 4 and a scripted -1 both give -1.
    const struct {
        int32_t value, mode;
    } reads[] = {{0, 0}, {1, 3}, {2, 1}, {3, 1}, {4, -1}, {-1, -1}};
    for (const auto& r : reads) {
        bench.Fpga().Script(141, {r.value});
        EXPECT_EQ(bench.m_Sensor->GetHdrMode(), r.mode) << r.value;
    }
}

TEST(SensorModes, Q57zeltShutterModeIsZeroOrOne)
{
    CModeBench bench(SENSOR_Q57ZELT);
    EXPECT_EQ(bench.m_Sensor->IsShutterModeAvailable(), 1);
    EXPECT_EQ(bench.m_Sensor->SetShutterMode(2), 0);
    EXPECT_EQ(bench.m_Sensor->SetShutterMode(1), 1);
    int32_t mode = -1;
    EXPECT_EQ(bench.m_Sensor->GetShutterMode(&mode), 1);
    EXPECT_EQ(mode, 1);
    // A 2 in FPGA 130 is no shutter mode, so the getter returns 0. A caller has to check the
    // result before it uses the mode.
    bench.Fpga().m_Registers[130] = 2;
    EXPECT_EQ(bench.m_Sensor->GetShutterMode(&mode), 0);
}

TEST(SensorModes, SensorRegisterHdrHeads)
{
    CModeBench glux(SENSOR_GLUX9701);
    EXPECT_EQ(glux.m_Sensor->SetHdrMode(1), 1);
    EXPECT_EQ(WritesTo(*glux.m_Chip, {0x4E, 0x52}), (ChipWrites{{0x4E, 6}, {0x52, 255}}));
    EXPECT_EQ(glux.m_Sensor->GetHdrMode(), 1);
    EXPECT_EQ(glux.m_Sensor->SetHdrMode(0), 1);
    EXPECT_EQ(glux.m_Sensor->GetHdrMode(), 0);
    // Register 0x52 alone is enough to make the mode unknown: 7 is not a value that SetHdrMode
    // leaves there, so the answer is -1 although 0x4E is untouched.
    glux.m_Chip->m_Registers[0x52] = 7;
    EXPECT_EQ(glux.m_Sensor->GetHdrMode(), -1);

    CModeBench imx992(SENSOR_IMX992);
    // Bit 0 of 0x710 works inverted and the other bits are kept: starting from 0x42, mode 0 writes
    // 0x43 and mode 1 writes 0x42 again. Mode 5 is accepted as well and writes a plain 0.
    imx992.m_Chip->m_Registers[0x710] = 0x42;
    EXPECT_EQ(imx992.m_Sensor->SetHdrMode(0), 1);
    EXPECT_EQ(imx992.m_Sensor->GetHdrMode(), 0);
    EXPECT_EQ(imx992.m_Sensor->SetHdrMode(1), 1);
    EXPECT_EQ(imx992.m_Sensor->GetHdrMode(), 1);
    EXPECT_EQ(imx992.m_Sensor->SetHdrMode(5), 1);
    EXPECT_EQ(WritesTo(*imx992.m_Chip, {0x710}), (ChipWrites{{0x710, 0x43}, {0x710, 0x42}, {0x710, 0}}));
}

// ---- KN58 mode programme ------------------------------------------------------------------------------------

struct CKn58Bench : CModeBench {
    // The base class has already built the head when the body runs, so the simulated FPGA takes on
    // the KN58 board bank only after construction.
    CKn58Bench() : CModeBench(SENSOR_KN58) { Fpga().ActAsKn58Board(); }
    CSensorKN58& Kn58() { return As<CSensorKN58>(); }
    // Each attempt to send the board code ends in one write to FPGA 224, so counting those writes
    // counts the attempts. The count covers what is still in m_Writes; clearing that log starts it
    // again at 0.
    int32_t CodeSends() const { return int32_t(FpgaWritesTo(m_Device->Fpga(), {224}).size()); }
};

// SetHdrModeEx only stores the mode. The head is programmed by the next SetExtTrigger, which also
// replaces the black level and gains in the geometry, so code that changes the mode must switch
// the trigger before the mode takes effect.
TEST(SensorModes, Kn58HdrModeWaitsForTheNextTriggerSwitch)
{
    CKn58Bench bench;
    CSensorKN58& kn58 = bench.Kn58();
    EXPECT_EQ(kn58.SetHdrModeEx(3), 0);
    EXPECT_EQ(kn58.SetHdrModeEx(2), 1);
    EXPECT_THAT(bench.Fpga().m_Writes, IsEmpty());
    EXPECT_EQ(kn58.GetHdrModeEx(), 2);

    // m_Head starts at register 64, so register 89 is entry 25. All bits are set to show which
    // ones survive: 0xFF comes back to register 217 as 0x5F.
    bench.Fpga().m_Head[89 - 64] = 0xFF;  // register 89 as the head shows it
    EXPECT_EQ(kn58.SetExtTrigger(0), 1);
    EXPECT_EQ(bench.Fpga().m_Board[0], 0x6F);
    // Value and default move together here, so a later return to the default keeps the level that
    // belongs to this HDR mode.
    EXPECT_EQ(kn58.m_Geometry.m_BlackLevel.Value, -534);
    EXPECT_EQ(kn58.m_Geometry.m_BlackLevel.Default, -534);
    EXPECT_EQ(kn58.m_Geometry.m_PgaGainDefault, 4);
    EXPECT_EQ(kn58.m_Geometry.m_PgaGainExDefault, 7);
    EXPECT_EQ(kn58.m_Geometry.m_PgaGainValue, 4);
    // This value does not follow its default: the default becomes 7 while the value is 4.
    EXPECT_EQ(kn58.m_Geometry.m_PgaGainExValue, 4);
    // -534 is 0xFDEA: the low byte, then six bits of the high one.
    EXPECT_EQ(FpgaWritesTo(bench.Fpga(), {211, 212}), (FpgaWrites{{211, 0xEA}, {212, 0x3D}}));
    // Register 217 keeps the head's bits 0x5F; no 0x20 in HDR mode 2.
    EXPECT_EQ(FpgaWritesTo(bench.Fpga(), {217}), (FpgaWrites{{217, 0x5F}}));
    // Programming a new mode also asks for the warm-up, and only now does the general getter
    // report the mode that SetHdrModeEx stored.
    EXPECT_EQ(kn58.IsWarmupWaitRequired(), 1);
    EXPECT_EQ(kn58.GetHdrMode(), 2);
}

TEST(SensorModes, Kn58BoardCodeIsSentUntilTheBoardShowsIt)
{
    // The code is repeated until the board bank shows it, five times at most: with one send
    // ignored the second succeeds, and with 99 ignored the fifth is the last and the call returns
    // 0.
    const struct {
        int32_t ignored;
        int32_t sends;
        int32_t result;
    } cases[] = {{0, 1, 1}, {1, 2, 1}, {99, 5, 0}};
    for (const auto& c : cases) {
        CKn58Bench bench;
        bench.Fpga().m_CodeSendsIgnored = c.ignored;
        EXPECT_EQ(bench.Kn58().SetExtTrigger(1), c.result) << c.ignored;
        EXPECT_EQ(bench.CodeSends(), c.sends) << c.ignored;
        // The trigger register is written in the failing case too, so a result of 0 does not mean
        // that the head was left as it was.
        EXPECT_EQ(bench.Fpga().m_Registers[152], 1) << c.ignored;
    }
}

TEST(SensorModes, Kn58ProgramsEachNewHeadObjectButNotAnUnchangedOneAgain)
{
    CKn58Bench bench;
    // A second object for the same simulated head. What has been programmed is remembered per
    // object, not per board, so this one sends the code again although the first has just done so.
    auto second = bench.Sensor(SENSOR_KN58, kBus);
    EXPECT_EQ(bench.Kn58().SetExtTrigger(0), 1);
    EXPECT_EQ(bench.CodeSends(), 1);
    EXPECT_EQ(second->SetExtTrigger(0), 1);
    EXPECT_EQ(bench.CodeSends(), 2);
    // With the log emptied, the count of 0 below shows that an unchanged trigger sends no code at
    // all.
    bench.Fpga().m_Writes.clear();
    EXPECT_EQ(second->SetExtTrigger(0), 1);
    EXPECT_EQ(bench.CodeSends(), 0);
}

TEST(SensorModes, Kn58HdrTriggerWindowHalvesTheLines)
{
    CKn58Bench bench;
    CSensorKN58& kn58 = bench.Kn58();
    // The size is put straight into the geometry, which keeps the register writes of SetROI out of
    // the log.
    kn58.m_Geometry.m_RoiHeight = 100;
    kn58.m_Geometry.m_RoiWidth = 2048;
    kn58.SetHdrModeEx(2);
    EXPECT_EQ(kn58.SetExtTrigger(3), 1);
    // Low byte first: 154 and 155 hold 100 + 2 = 102 lines, and 156 and 157 hold 16 * 256 = 4096,
    // twice the stored width. With the same HDR mode a plain SetROI doubles the lines, so 300 of
    // them become 2 * 300 + 3 = 603.
    EXPECT_EQ(FpgaWritesTo(bench.Fpga(), {154, 155, 156, 157}),
              (FpgaWrites{{154, 102}, {155, 0}, {156, 0}, {157, 16}}));
    EXPECT_EQ(bench.Fpga().m_Board[31] & 0x80, 0x80);
    EXPECT_EQ(bench.Fpga().m_Registers[128], 2);
}

// ---- global reset, board information, register 24 ----------------------------------------------------------

struct GLOBALRESETCASE {
    SENSORCLASS sensorClass;
    int32_t on;
    // Expected codes for FPGA 193 and 197. In 193 the 0x30 comes from the head's register 65, the
    // KN58 adds 0x40, and switching the reset off adds 0x04: 0x31 against 0x35, or 0x71 against
    // 0x75.
    uint8_t value193, value197;
};

TEST(SensorModes, GlobalResetIsSentAndReadBack)
{
    const GLOBALRESETCASE cases[] = {{SENSOR_KP73UV, 1, 0x31, 0xD9},
                                     {SENSOR_KP73UV, 0, 0x35, 0x29},
                                     {SENSOR_KN58, 1, 0x71, 0xD9},
                                     {SENSOR_KN58, 0, 0x75, 0x29}};
    for (const auto& c : cases) {
        CModeBench bench(c.sensorClass);
        bench.Fpga().ActAsKn58Board();
        bench.Fpga().m_Head[1] = 0x30;  // register 65's high nibble
        // Board 23 is the first that offers global reset; the next test shows 22 being refused.
        bench.Board(23);
        EXPECT_EQ(bench.m_Sensor->IsGlobalResetAvailable(), 1);
        EXPECT_EQ(bench.m_Sensor->SetGlobalReset(c.on), 1) << c.sensorClass << c.on;
        // The write to 153 comes last and is held back until 193 and 197 have both gone through.
        EXPECT_EQ(FpgaWritesTo(bench.Fpga(), {193, 197, 153}),
                  (FpgaWrites{{193, c.value193}, {197, c.value197}, {153, 98}}));
        EXPECT_EQ(bench.Fpga().m_Board[0], c.on ? 0x5F : 0x4F);
        // Starts at a value that is neither on nor off, so the comparison with c.on fails if the
        // getter leaves it alone.
        int32_t on = -1;
        EXPECT_EQ(bench.m_Sensor->GetGlobalReset(&on), 1);
        EXPECT_EQ(on, c.on);
    }
}

TEST(SensorModes, GlobalResetRefusedOnOldBoardsAndOnAMismatch)
{
    for (SENSORCLASS c : {SENSOR_KP73UV, SENSOR_KN58}) {
        CModeBench old(c);
        old.Board(22);
        EXPECT_EQ(old.m_Sensor->IsGlobalResetAvailable(), 0);
        EXPECT_EQ(old.m_Sensor->SetGlobalReset(1), 0);
        // The board check comes before the first write, so an old board sees no traffic.
        EXPECT_THAT(old.Fpga().m_Writes, IsEmpty());

        CModeBench refused(c);
        refused.Fpga().ActAsKn58Board();
        refused.Fpga().m_Head[1] = 0x30;
        refused.Board(23);
        refused.Fpga().m_RefusedWrites = {197};
        EXPECT_EQ(refused.m_Sensor->SetGlobalReset(1), 0);
        // Only the write to 193 is found: once 197 is refused, the closing write to 153 is left
        // out and the call returns 0.
        EXPECT_EQ(FpgaWritesTo(refused.Fpga(), {193, 153}).size(), 1u);
    }
    // Here register 65 is not given its high nibble. The code for 193 is built from that nibble,
    // so the call gives up without writing 193.
    CModeBench noNibble(SENSOR_KP73UV);
    noNibble.Fpga().ActAsKn58Board();
    noNibble.Board(23);
    EXPECT_EQ(noNibble.m_Sensor->SetGlobalReset(1), 0);
    // Seven commands go out through FPGA 160 before the attempt is abandoned, so the number of
    // tries is bounded.
    EXPECT_EQ(FpgaWritesTo(noNibble.Fpga(), {160}).size(), 2u + 5u);
    EXPECT_THAT(FpgaWritesTo(noNibble.Fpga(), {193}), IsEmpty());
}

TEST(SensorModes, BoardInformationFromVersionEight)
{
    for (int32_t version : {7, 8}) {
        CModeBench bench(SENSOR_KN58);
        CSensorBase& s = *bench.m_Sensor;
        s.m_BoardInfoVersion = version;
        s.m_BoardInfoDate = 0x1234;
        s.m_BoardInfoRev = 5;
        s.m_BoardInfoSubRev = 6;
        int32_t v = 0;
        uint16_t date = 0;
        uint8_t revision = 0;
        uint8_t sub = 0;
        // Version 8 is the first that has the information. At 7 the call returns 0, and the
        // outputs are then not looked at.
        EXPECT_EQ(s.GetBoardInfo(&v, &date, &revision, &sub), version > 7 ? 1 : 0);
        if (version > 7) {
            EXPECT_EQ(std::make_tuple(v, date, revision, sub),
                      std::make_tuple(8, uint16_t(0x1234), uint8_t(5), uint8_t(6)));
        }
    }
    CModeBench kp73(SENSOR_KP73UV);
    EXPECT_EQ(kp73.m_Sensor->IsBoardInfoAvailable(1, 7), 0);
    EXPECT_EQ(kp73.m_Sensor->IsBoardInfoAvailable(1, 8), 1);
    CModeBench kp73Word(SENSOR_KP73UV);
    // On this head a 0x10 in FPGA 0x13 makes the information available even with version 0, so the
    // version is not the only way in.
    kp73Word.Fpga().m_Registers[0x13] = 0x10;
    EXPECT_EQ(kp73Word.m_Sensor->IsBoardInfoAvailable(1, 0), 1);
}

TEST(SensorModes, Register24CommandOnNewBoardsWithoutDefectCorrection)
{
    // Both conditions must hold: a board number from 294 up and a 0 in register 23. The last row
    // has bit 15 set, which rules the board out although the number is larger than 294.
    const struct {
        uint16_t board;
        uint8_t reg23;
        int32_t available;
    } cases[] = {{293, 0, 0}, {294, 0, 1}, {294, 1, 0}, {0x8000 | 294, 0, 0}};
    for (const auto& c : cases) {
        CModeBench bench(SENSOR_IMX990);
        bench.Board(c.board);
        bench.Fpga().m_Registers[23] = c.reg23;
        bench.Fpga().m_Registers[24] = 0x40;
        EXPECT_EQ(bench.m_Sensor->IsReg24CommandAvailable(), c.available) << c.board;
        EXPECT_EQ(bench.m_Sensor->IssueReg24Command(), c.available) << c.board;
        // The command sets bit 0 and keeps the rest, 0x40 to 0x41. Where it is not available,
        // register 24 must not be written at all.
        const FpgaWrites issued = c.available ? FpgaWrites{{24, 0x41}} : FpgaWrites{};
        EXPECT_EQ(FpgaWritesTo(bench.Fpga(), {24}), issued) << c.board;
    }
}

// ---- KN58 sensor board ---------------------------------------------------------------------------------------

TEST(SensorModes, Kn58BoardResetIsRequiredOncePerRiseOfItsCounter)
{
    CModeBench bench(SENSOR_KN58);
    CSensorBase& s = *bench.m_Sensor;
    bench.Fpga().m_Registers[187] = 4;
    bench.Fpga().m_Registers[186] = 3;
    EXPECT_EQ(s.IsSensorBoardResetRequired(), 1);
    // The same reading asks only once. The object remembers it, so a caller that polls does not
    // reset the board again and again.
    EXPECT_EQ(s.IsSensorBoardResetRequired(), 0);
    bench.Fpga().m_Registers[186] = 4;
    // Dropping 187 to 0 arms the check again. When it returns to 4 the reset is asked for a second
    // time, although 4 was reported before and 186 now holds 4 as well.
    bench.Fpga().m_Registers[187] = 0;
    EXPECT_EQ(s.IsSensorBoardResetRequired(), 0);
    bench.Fpga().m_Registers[187] = 4;
    EXPECT_EQ(s.IsSensorBoardResetRequired(), 1);
}

TEST(SensorModes, Kn58RecoveryNeedsTheBoardStates)
{
    for (bool ready : {false, true}) {
        CModeBench bench(SENSOR_KN58);
        bench.Fpga().m_Registers[162] = 1;
        bench.Fpga().m_Registers[33] = 3;
        // Registers 162 and 33 are the same in both rounds, so 34 alone decides the result here: 1
        // is ready, 2 is not.
        bench.Fpga().m_Registers[34] = ready ? 1 : 2;
        EXPECT_EQ(bench.m_Sensor->RecoverSensorBoard(), ready ? 1 : 0);
        // The pulse on 185 is finished in both rounds, so a failed recovery does not leave the
        // line at 1.
        EXPECT_EQ(FpgaWritesTo(bench.Fpga(), {185}), (FpgaWrites{{185, 1}, {185, 0}}));
    }
}

TEST(SensorModes, SoftResetAsksForTheWarmUp)
{
    CModeBench bench(SENSOR_KN58);
    EXPECT_EQ(bench.m_Sensor->IsWarmupWaitRequired(), 0);
    EXPECT_EQ(bench.m_Sensor->SoftReset(), 1);
    EXPECT_EQ(FpgaWritesTo(bench.Fpga(), {129}), (FpgaWrites{{129, 1}}));
    EXPECT_EQ(bench.m_Sensor->IsWarmupWaitRequired(), 1);
    // The flag from the first reset is cleared by hand; otherwise the check after the refused
    // reset could not tell an old request from a new one.
    bench.m_Sensor->SetWarmupWaitRequired(0);
    bench.Fpga().m_RefusedWrites = {129};
    EXPECT_EQ(bench.m_Sensor->SoftReset(), 0);
    EXPECT_EQ(bench.m_Sensor->IsWarmupWaitRequired(), 0);
}

TEST(SensorModes, Mt9j001SoftResetSetsTheRestartBit)
{
    CModeBench bench(SENSOR_MT9J001, 2, 2);
    // The restart is bit 1, merged into what the chip holds: 0x10D8 | 2 = 0x10DA.
    bench.m_Chip->m_Registers[0x301A] = 0x10D8;
    EXPECT_EQ(bench.m_Sensor->SoftReset(), 1);
    EXPECT_EQ(bench.m_Chip->m_Registers[0x301A], 0x10DAu);

    bench.Clear();
    // When the register cannot be read there is nothing to merge the bit into, so no write may
    // follow.
    bench.m_Chip->Script(0x301A, {-1});
    EXPECT_EQ(bench.m_Sensor->SoftReset(), 0);
    EXPECT_THAT(bench.m_Chip->m_Writes, IsEmpty());

    CModeBench refused(SENSOR_MT9J001, 2, 2);
    refused.m_Chip->m_RefusedRegisters = {0x301A};
    EXPECT_EQ(refused.m_Sensor->SoftReset(), 0);
}

// The FPGA commands and register reads of a transcript, without the ready
// polls of register 32 and the pauses.
std::vector<std::string> CommandsAndReads(const std::vector<std::string>& lines)
{
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        // Transcript entries for the FPGA begin with F and a hexadecimal register number, followed
        // by = for a write or ? for a read. F20? is therefore a poll of register 32, and a pause
        // begins with + and is dropped.
        if (line[0] == 'F' && line != "F20?")
            kept.push_back(line);
    }
    return kept;
}

TEST(SensorModes, Kn58BoardStatusReadsTheHeadAfterARefreshAndTheBankAfterAMirror)
{
    // Registers 128 and 154 to 157 are read directly, without a command before them, which is why
    // they still appear when both commands fail.
    const std::vector<std::string> always{"F80?", "F9A?", "F9B?", "F9C?", "F9D?"};
    // Each command through 160 (0xA0) must precede the reads it serves: 2 before registers 83 to
    // 90, 8 before the group that starts at 127. Read earlier, they would show old contents.
    std::vector<std::string> full{"FA0=02", "F53?", "F54?", "F59?", "F5A?", "FA0=08", "F7F?", "F6B?", "F6C?",
                                  "F69?",   "F6A?", "F62?", "F63?", "F64?", "F65?"};
    full.insert(full.end(), always.begin(), always.end());
    CKn58Bench bench;
    bench.Kn58().ReadSensorBoardStatus();
    EXPECT_EQ(CommandsAndReads(bench.Take()), full);

    // A refused command, or one the FPGA never answers, reads nothing behind it.
    std::vector<std::string> commandsOnly{"FA0=02", "FA0=08"};
    commandsOnly.insert(commandsOnly.end(), always.begin(), always.end());
    CKn58Bench refused;
    // A refused write still shows in the transcript, so both commands are expected here. Failure
    // of the first does not stop the second from being tried.
    refused.Fpga().m_RefusedWrites = {160};
    refused.Kn58().ReadSensorBoardStatus();
    EXPECT_EQ(CommandsAndReads(refused.Take()), commandsOnly);

    CKn58Bench silent;
    silent.Fpga().Script(32, {-1});
    silent.Kn58().ReadSensorBoardStatus();
    EXPECT_EQ(CommandsAndReads(silent.Take()), commandsOnly);
}

TEST(SensorModes, Imx535ModeCodeIsTheMonochromeBinningLevel)
{
    CModeBench bench(SENSOR_IMX535);
    bench.m_Sensor->m_Geometry.m_SensorMode = 1;
    // The code is not the stored mode itself: mode 1 gives 2, while mode 0 stays 0.
    EXPECT_EQ(bench.m_Sensor->GetSensorModeCode(), 2);
    bench.m_Sensor->m_Geometry.m_SensorMode = 0;
    EXPECT_EQ(bench.m_Sensor->GetSensorModeCode(), 0);
}

// ---- the test clock --------------------------------------------------------------------------------------------

TEST(SensorModes, Mt9f002RestartWaitsThreeFramesOfThePresets)
{
    CSensorBench bench;
    auto sensor = bench.Sensor(SENSOR_MT9F002, 0x20);
    // Drops what building the head put in the transcript, leaving the restart alone.
    bench.Take();
    sensor->RestartStream();
    const std::vector<std::string> lines = bench.Take();
    ASSERT_GE(lines.size(), 3u);
    // The restart ends with a 100 ms pause, one more entry and a pause of 504 ms, which is three
    // frames of 168 ms.
    EXPECT_EQ(lines[lines.size() - 3], "+100");
    EXPECT_EQ(lines.back(), "+504");
}

TEST(SensorModes, Rk94CalibrationPulsesEveryTwoHundredRoundsUntilTheHeadAnswers)
{
    CSensorBench bench;
    auto sensor = bench.Sensor(SENSOR_RK94, kBus);
    std::vector<uint32_t> pulses;
    uint32_t start = 0;
    bench.Fpga().m_OnWrite = [&](uint8_t reg, uint8_t value) {
        // The first 1 written to 141 marks the start of the run; while start is still 0 the run
        // has not begun, and later writes of 1 do not move it.
        if (reg == 141 && value == 1 && start == 0)
            start = bench.m_Clock.Now();
        if (reg == 141 && value == 7)
            pulses.push_back(bench.m_Clock.Now() - start);
    };
    sensor->ReadFpgaRegisterBank();
    // Round r begins (r - 1) x 20 ms after the run started, plus the 200 ms of each earlier pulse.
    EXPECT_THAT(pulses, ElementsAre(199 * 20, 399 * 20 + 200, 599 * 20 + 400, 799 * 20 + 600));
    // All 1000 rounds of 20 ms pass when the head stays silent, plus the four pulses of 200 ms:
    // 20800 ms. Round 1000 gives up without a fifth pulse.
    EXPECT_EQ(bench.m_Clock.Now() - start, 1000u * 20 + 4 * 200);
    EXPECT_THAT(bench.Fpga().m_Commands, ::testing::Not(IsEmpty()));
    const SIMLINECOMMAND& begun = bench.Fpga().m_Commands.back();
    EXPECT_EQ(begun.reg >> 24, 241u);

    // Emptied so that the last command checked below belongs to the second run.
    bench.Fpga().m_Commands.clear();
    // This time the status changes on its third reading. The last command then carries 241 in its
    // top byte and zeros in the other 56 bits.
    bench.m_Device->ScriptStatus({0, 0, 1});
    sensor->ReadFpgaRegisterBank();
    ASSERT_FALSE(bench.Fpga().m_Commands.empty());
    EXPECT_EQ(bench.Fpga().m_Commands.back().reg, 241u << 24);
    EXPECT_EQ(bench.Fpga().m_Commands.back().value, 0u);
}

TEST(SensorModes, Qh62CalibrationRunsOnTheFullWindowThenPulsesRegister108)
{
    CSensorBench bench;
    auto sensor = bench.Sensor(SENSOR_QH62, kBus);
    const SENSORGEOMETRY& g = sensor->m_Geometry;
    // A small window off the origin, so that the full window found after the calibration must have
    // been set by the calibration.
    ASSERT_EQ(sensor->SetROI(48, 240, 16, 100, 0), 1);
    // What the head was sent and when, from the last write of FPGA 51 on.
    using Event = std::pair<uint32_t, std::string>;
    std::vector<Event> events;
    size_t commands = 0;
    bench.Fpga().m_OnWrite = [&](uint8_t reg, uint8_t value) {
        CSimFpga& fpga = bench.Fpga();
        const uint32_t now = bench.m_Clock.Now();
        // Starting over at each write of 51 leaves only the final stretch, without the traffic of
        // the window and the register bank before it.
        if (reg == 51)
            events.clear();
        if (reg == 50 || reg == 51 || reg == 108)
            events.emplace_back(now, std::to_string(reg) + "=" + std::to_string(value));
        // A head command is noticed through the growth of m_Commands, during the FPGA write that
        // completes it, so it carries the time of that write.
        if (fpga.m_Commands.size() != commands) {
            commands = fpga.m_Commands.size();
            const SIMLINECOMMAND& c = fpga.m_Commands.back();
            events.emplace_back(now, "head " + std::to_string(c.reg) + "=" + std::to_string(c.value));
        }
    };
    sensor->ReadFpgaRegisterBank();
    ASSERT_FALSE(events.empty());
    const uint32_t start = events.front().first;
    std::vector<Event> relative;
    for (const auto& e : events)
        relative.emplace_back(e.first - start, e.second);
    // 100 ms, the head command (sent 1 ms into the mailbox write, which ends
    // 2 ms later), 100 ms, the pulse of 2 ms.
    EXPECT_THAT(relative, ElementsAre(Event(0, "51=4"), Event(101, "head 768=" + std::to_string(0x30002)),
                                      Event(203, "108=192"), Event(205, "108=0")));
    // Register 50 was written before the last 51 and so fell out of the events; its value is
    // checked in the register itself.
    EXPECT_EQ(bench.Fpga().m_Registers[50], 176);

    // The full window, exposed for one line.
    int32_t x = -1, width = -1, y = -1, height = -1, mode = -1;
    sensor->GetROI(&x, &width, &y, &height, &mode);
    EXPECT_EQ(std::make_tuple(x, width, y, height), std::make_tuple(0, g.m_EffectiveWidth, 0, g.m_EffectiveHeight));
    const auto sentTo = [&](uint32_t reg) {
        std::vector<uint32_t> values;
        for (const SIMLINECOMMAND& c : bench.Fpga().m_Commands)
            if (c.reg == reg)
                values.push_back(c.value);
        return values;
    };
    ASSERT_FALSE(sentTo(148).empty());
    // The last line pair goes in from bit 11 up, and the first pair, 0 here, in the low bits.
    // Earlier commands are still in the list, hence back().
    EXPECT_EQ(sentTo(148).back(), uint32_t(g.m_EffectiveHeight / 2 - 1) << 11);
    ASSERT_FALSE(sentTo(25).empty());
    // The value counts back from the end of the frame, so one line of exposure is the frame length
    // less 1.
    EXPECT_EQ(sentTo(25).back(), uint32_t(g.m_FrameLength - 1));
}

// While the warm-up runs the test clock stands still; only the stop can end it.
class CHeldSleeps {
public:
    explicit CHeldSleeps(CFakeClock& clock)
    {
        // The clock is set before the function that uses it is installed, so a sleep on another
        // thread does not find a null pointer.
        s_Clock = &clock;
        SetSleepFunction(&Hold);
    }
    ~CHeldSleeps() { SetSleepFunction(&Advance); }

private:
    static void Hold(uint32_t ms)
    {
        if (!s_Held.load())
            return Advance(ms);
        // Real time passes but the test clock does not, so the warm-up loop keeps turning and can
        // look at the stop request without coming nearer its end.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    static void Advance(uint32_t ms)
    {
        if (CFakeClock* clock = s_Clock.load())
            clock->Advance(ms);
        std::this_thread::yield();
    }
    // Both are static because the sleep function is a plain function without an object, and atomic
    // because the capture thread sleeps while the test thread sets them.
    static inline std::atomic<CFakeClock*> s_Clock{nullptr};
    static inline std::atomic<bool> s_Held{true};
};

TEST(SensorModesConcurrency, StopCaptureEndsTheKn58WarmUp)
{
    CWatchdog watchdog{std::chrono::seconds(60)};  // opening the head is slow under the sanitizers
    CJ5Bench bench;
    J5HEAD head = OpenJ5Head(bench, 0x32D0, [](CSimFx3Device& d) { d.Fpga().ActAsKn58Board(); });
    CSensorBase* sensor = head.camera->Sensor();
    ASSERT_NE(sensor, nullptr);
    sensor->SetWarmupWaitRequired(1);
    const uint32_t before = bench.m_Fx3.m_Clock.Now();
    // Declared outside the block because the result of std::async waits for its thread when
    // destroyed.
    std::future<int32_t> started;
    {
        CHeldSleeps held(bench.m_Fx3.m_Clock);
        started = std::async(std::launch::async, [&] { return head.camera->StartCapture(1); });
        // The stop must meet a start that is already under way; sent earlier, it would have
        // nothing to end.
        EXPECT_TRUE(Await([&] { return head.camera->IsCapturing() != 0; }, "the start of the capture"));
        head.camera->StopCapture(0);
        EXPECT_TRUE(Await([&] { return started.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                          "the stopped start's answer"));
        // Taken inside the block, so the starting thread has finished before the sleep function is
        // changed back.
        EXPECT_EQ(started.get(), 0);
    }
    EXPECT_LT(bench.m_Fx3.m_Clock.Now() - before, 20000u);
    // The warm-up was cut short, so the request stays set and the next start has to wait again.
    EXPECT_EQ(sensor->IsWarmupWaitRequired(), 1);
}

}  // namespace
