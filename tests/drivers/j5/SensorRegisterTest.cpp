// The sensor register paths against the simulated camera: what each class
// sends for a register write or read, the checked paths on the test clock,
// AccessBoardRegister, and the hardware steps of construction.
#include "drivers/j5/sensors/SensorIMX183.h"
#include "drivers/j5/sensors/SensorKN58.h"
#include "tests/drivers/j5/SensorTestSupport.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/StderrCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using ::testing::ElementsAre;
using zmtest::CSensorBench;

namespace {

using RegisterLines = std::vector<std::string>;

// One row of the register table: the sensor to build, what to do to it and what must come of it.
// The transcript lists bus traffic and clock steps in exact order, so an additional status read or
// delay fails the row just as a wrong byte does.
struct REGCASE {
    const char* name;
    SENSORCLASS sensorClass;
    uint8_t bus;
    // With 0 the test attaches no I2C chip, which suits the rows whose traffic goes through FPGA
    // registers or vendor requests, or that send nothing.
    int32_t addressBytes;  // of the chip at the bus, 0 for none
    int32_t valueBytes;
    // Runs after construction and before the transcript is cleared, so its own traffic never shows
    // up in the expected lines. May be null.
    std::function<void(CSensorBench&, CSensorBase&)> prepare;
    std::function<int32_t(CSensorBase&, int32_t*)> operation;
    // Notation, in hex: "W20 30 40" is an I2C write to address 0x20, "R21 12 34" a read with the
    // read bit set in the address, "F30=01" an FPGA register write, "F20?" an FPGA register read.
    // "+10" is decimal and means 10 ms on the test clock.
    RegisterLines transcript;
    int32_t result;
    // The test starts the value at 0, so write rows and failed reads expect 0 here.
    int32_t value;  // what a read gave
};

int32_t RegisterWrite(CSensorBase& s, uint32_t reg, uint32_t value)
{
    return s.WriteSensorRegister(reg, value);
}

// The rows pin down how each class maps a register number to traffic. MT9F002 turns 0x8012 into a
// one-byte access to 0x12 at address 0x5A, while ICX274 keeps bit 15 and sends 0x8005 whole. Rows
// with an empty transcript and result 1 are answered from memory: IMX183 gives 0 for a register
// that was not written, whereas the KAI classes answer 0 as the result in that case. NP62 sends
// register and value high byte first through 0x20 to 0x27, then pulses 0x30.
const REGCASE kRegisterCases[] = {
    {"MT9F001 16/16 write", SENSOR_MT9F001, 0x20, 2, 2, nullptr,
     [](CSensorBase& s, int32_t*) { return RegisterWrite(s, 0x3040, 0x0241); }, {"W20 30 40 02 41"}, 1, 0},
    {"MT9F001 16/16 read", SENSOR_MT9F001, 0x20, 2, 2, nullptr,
     [](CSensorBase& s, int32_t* v) { return s.ReadSensorRegister(0x3000, v); }, {"W20 30 00", "R21 12 34"}, 1,
     0x1234},
    {"IMX174 16/8 after 1 ms", SENSOR_IMX174, 0x48, 2, 1, nullptr,
     [](CSensorBase& s, int32_t*) { return RegisterWrite(s, 0x3005, 0x07); }, {"+1", "W48 30 05 07"}, 1, 0},
    {"MT9P001 8/16 write", SENSOR_MT9P001, 0x90, 1, 2, nullptr,
     [](CSensorBase& s, int32_t*) { return RegisterWrite(s, 0x35, 0x1234); }, {"W90 35 12 34"}, 1, 0},
    {"MT9P001 8/16 read", SENSOR_MT9P001, 0x90, 1, 2, nullptr,
     [](CSensorBase& s, int32_t* v) { return s.ReadSensorRegister(0x00, v); }, {"W90 00", "R91 18 01"}, 1, 0x1801},
    {"MT9F002 bit-15 read through aux", SENSOR_MT9F002, 0x20, 2, 2,
     [](CSensorBench& b, CSensorBase&) { b.m_Device->m_Aux[0x12] = 0x5C; },
     [](CSensorBase& s, int32_t* v) { return s.ReadSensorRegister(0x8012, v); }, {"W5A 12", "R5B 5C"}, 1, 0x5C},
    {"MT9J001 with bit 16 writes by 0x3E", SENSOR_MT9J001, 0x20, 2, 2,
     [](CSensorBench&, CSensorBase& s) { s.SetTriggerState(0x10000); },
     [](CSensorBase& s, int32_t*) { return RegisterWrite(s, 0x3040, 0x0241); }, {"3E 3040=0241"}, 1, 0},
    {"MT9J001 with bit 16 reads by 0x3F", SENSOR_MT9J001, 0x20, 2, 2,
     [](CSensorBench&, CSensorBase& s) {
         // Bit 16 of the trigger state moves register access from I2C to the requests 0x3E and
         // 0x3F, so it has to be set before the write below.
         s.SetTriggerState(0x10000);
         // Gives the simulated camera a value for the 0x3F read to return; without it the row
         // could not expect 0x0241.
         s.WriteSensorRegister(0x3040, 0x0241);
     },
     [](CSensorBase& s, int32_t* v) { return s.ReadSensorRegister(0x3040, v); }, {"3F 3040"}, 1, 0x0241},
    {"ICX274 0xD0, bit 15 in wValue", SENSOR_ICX274, 0, 0, 0, nullptr,
     [](CSensorBase& s, int32_t*) { return RegisterWrite(s, 0x8005, 0x1234); }, {"D0 8005=00001234"}, 1, 0},
    {"ICX274 0xD1", SENSOR_ICX274, 0, 0, 0,
     [](CSensorBench&, CSensorBase& s) { s.WriteSensorRegister(0x8005, 0x1234); },
     [](CSensorBase& s, int32_t* v) { return s.ReadSensorRegister(0x8005, v); }, {"D1 8005"}, 1, 0x1234},
    {"KAI never written", SENSOR_NH32, 0, 0, 0, nullptr,
     [](CSensorBase& s, int32_t* v) { return s.ReadSensorRegister(0x8010, v); }, {}, 0, 0},
    {"KAI written then read from the table", SENSOR_QP34, 0, 0, 0,
     [](CSensorBench&, CSensorBase& s) { s.WriteSensorRegister(0x8010, 0x77); },
     [](CSensorBase& s, int32_t* v) { return s.ReadSensorRegister(0x8010, v); }, {}, 1, 0x77},
    {"IMX183 read of a register never written", SENSOR_IMX183, 0x48, 2, 1, nullptr,
     [](CSensorBase& s, int32_t* v) { return s.ReadSensorRegister(0x3355, v); }, {}, 1, 0},
    {"KN58 0x45 goes to 0xC5 and the strobe", SENSOR_KN58, 0x6C, 0, 0, nullptr,
     [](CSensorBase& s, int32_t*) { return RegisterWrite(s, 0x45, 0x33); }, {"FC5=33", "FA0=01"}, 1, 0},
    {"KN58 0xC5 is read from 0x45", SENSOR_KN58, 0x6C, 0, 0,
     [](CSensorBench&, CSensorBase& s) { s.WriteSensorRegister(0x45, 0x33); },
     [](CSensorBase& s, int32_t* v) { return s.ReadSensorRegister(0xC5, v); }, {"FA0=02", "F20?", "F45?"}, 1, 0x33},
    {"KN58 0x05 lies outside the window", SENSOR_KN58, 0x6C, 0, 0, nullptr,
     [](CSensorBase& s, int32_t*) { return RegisterWrite(s, 0x05, 0x33); }, {}, 0, 0},
    {"NP62 frame", SENSOR_NP62, 0x40, 0, 0, nullptr,
     [](CSensorBase& s, int32_t*) { return RegisterWrite(s, 0x01020304, 0x0A0B0C0D); },
     {"F20=01", "F21=02", "F22=03", "F23=04", "F24=0A", "F25=0B", "F26=0C", "F27=0D", "F31=07", "F30?", "+10",
      "F30=01", "F30=00", "+10"},
     1, 0},
    {"QH62 same write twice sends one frame", SENSOR_QH62, 0x40, 0, 0,
     [](CSensorBench& b, CSensorBase& s) {
         // The first write leaves its bytes in the FPGA registers. The measured second write reads
         // 0x20 to 0x27 and 0x31 back, finds them equal and sends no new frame.
         s.WriteSensorRegister(0x2A5, 0x123456);
         b.Take();
     },
     [](CSensorBase& s, int32_t*) { return RegisterWrite(s, 0x2A5, 0x123456); },
     {"F20?", "F21?", "F22?", "F23?", "F24?", "F25?", "F26?", "F27?", "F31?"}, 1, 0},
    {"Y54ZELT FPGA register", SENSOR_Y54ZELT, 0x6C, 0, 0, nullptr,
     [](CSensorBase& s, int32_t*) { return RegisterWrite(s, 0x1234, 0x56); }, {"F34=56"}, 1, 0},
    {"PK28 has no register path", SENSOR_PK28, 0x42, 0, 0, nullptr,
     [](CSensorBase& s, int32_t*) { return RegisterWrite(s, 0x10, 0x56); }, {}, 0, 0},
};

class SensorRegisterCase : public ::testing::TestWithParam<REGCASE> {};

}  // namespace

// Builds the sensor, prepares it, drops the traffic so far and then runs one operation, so that
// result, transcript and value all belong to that operation alone.
TEST_P(SensorRegisterCase, SendsItsShapeAndAnswers)
{
    const REGCASE& c = GetParam();
    CSensorBench bench;
    // The chip must be on the bus before the sensor is built, because some constructors, such as
    // that of IMX183, already write to it.
    if (c.addressBytes) {
        auto chip = bench.AddChip(c.bus, c.addressBytes, c.valueBytes);
        // These two values feed the read rows: 0x3000 comes back as the bytes 12 34, and register
        // 0 as 18 01.
        chip->m_Registers[0x3000] = 0x1234;
        chip->m_Registers[0x00] = 0x1801;
    }
    auto sensor = bench.Sensor(c.sensorClass, c.bus);
    if (c.prepare)
        c.prepare(bench, *sensor);
    // Discards the lines of construction and preparation; otherwise they would stand in front of
    // the expected transcript.
    bench.Take();
    int32_t value = 0;
    EXPECT_EQ(c.operation(*sensor, &value), c.result);
    EXPECT_EQ(bench.Take(), c.transcript);
    EXPECT_EQ(value, c.value);
}

// The rows are copied into the suite, and the generator below gives each one a readable test name.
INSTANTIATE_TEST_SUITE_P(Table, SensorRegisterCase, ::testing::ValuesIn(kRegisterCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // GoogleTest accepts only letters, digits and underscores here, so
                             // "MT9P001 8/16 read" becomes "MT9P001_8_16_read". Names must still
                             // differ after this replacement. The cast keeps a negative char out
                             // of isalnum, where it would be undefined behaviour.
                             for (char& ch : name)
                                 ch = std::isalnum(uint8_t(ch)) ? ch : '_';
                             return name;
                         });

// Checks the frames from the receiving side: the simulated FPGA decodes them into commands, so a
// wrong byte order or a missing strobe would show even if the register writes looked plausible.
TEST(SensorRegister, QH62AndNP62FramesArriveAsCommands)
{
    CSensorBench bench;
    auto qh62 = bench.Sensor(SENSOR_QH62, 0x40);
    // 0x12A5 & 0x3FF is 0x2A5 and 0x7123456 & 0x3FFFFF is 0x123456. The repeated write below must
    // be recognised after this cut and send nothing.
    qh62->WriteSensorRegister(0x12A5, 0x7123456);  // cut to 10 and 22 bits
    qh62->WriteSensorRegister(0x12A5, 0x7123456);
    auto np62 = bench.Sensor(SENSOR_NP62, 0x40);
    np62->WriteSensorRegister(0x01020304, 0x0A0B0C0D);
    const auto& commands = bench.Fpga().m_Commands;
    // Three writes give two commands: one for the QH62 pair and one for NP62.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].count, 3);
    EXPECT_EQ(commands[0].reg, 0x2A5u);
    EXPECT_EQ(commands[0].value, 0x123456u);
    EXPECT_EQ(commands[1].count, 7);
    EXPECT_EQ(commands[1].reg, 0x01020304u);
    EXPECT_EQ(commands[1].value, 0x0A0B0C0Du);
}

// The drive-mode block writes 0x355 and 0x555: each keeps its own value.
TEST(SensorRegister, Imx183ShadowKeepsEveryAddressApart)
{
    CSensorBench bench;
    bench.AddChip(0x48, 2, 1);
    for (SENSORCLASS c : {SENSOR_IMX183, SENSOR_IMX159}) {
        auto sensor = bench.Sensor(c, 0x48);
        // 0x355 and 0x555 share the low byte 0x55. A shadow indexed by that byte alone would
        // answer 7 instead of 2 in the read below.
        ASSERT_EQ(sensor->WriteSensorRegister(0x355, 2), 1);
        ASSERT_EQ(sensor->WriteSensorRegister(0x555, 7), 1);
        int32_t value = 0;
        ASSERT_EQ(sensor->ReadSensorRegister(0x355, &value), 1);
        EXPECT_EQ(value, 2) << g_SensorCatalogue[c].Name;
    }
}

// Fixes the order of the power steps. Start-up clears FPGA register 0x30, writes 2 and then 0 to
// chip register 0, and reads the bridge status after each write; destruction clears 0x30 again and
// writes 3.
TEST(SensorRegister, Imx183StartsAndStandsByOnTheBus)
{
    CSensorBench bench;
    auto chip = bench.AddChip(0x48, 2, 1);
    auto sensor = bench.Sensor(SENSOR_IMX183, 0x48);
    EXPECT_THAT(bench.Take(), ElementsAre("F30=00", "+10", "W48 00 00 02", "F02?", "+1", "W48 00 00 00", "F02?",
                                          "+16"));
    // Destroying the sensor is what sends the standby sequence, so it has to happen while the
    // bench still exists.
    sensor.reset();
    EXPECT_THAT(bench.Take(), ElementsAre("F30=00", "+10", "W48 00 00 03", "F02?", "+100"));

    // Without a camera, construction and destruction must both get by without hardware, and the
    // drive mode stays at -1.
    auto bare = CreateSensor(SENSOR_IMX183, nullptr, 0x48);
    EXPECT_EQ(static_cast<CSensorIMX183&>(*bare).m_DriveMode, -1);
    bare.reset();
    EXPECT_TRUE(bench.Take().empty());
}

// Both sensors share one bench, so the read counts add up across the two constructors.
TEST(SensorRegister, ConstructorsReadTheirFpgaBanks)
{
    CSensorBench bench;
    auto imx159 = bench.Sensor(SENSOR_IMX159, 0x48);
    // The IMX159 constructor reads all 256 FPGA registers exactly once. That sweep is the 1 in the
    // sums further down.
    for (int32_t reg = 0; reg < 256; ++reg)
        ASSERT_EQ(bench.Fpga().ReadsOf(uint8_t(reg)), 1) << reg;
    bench.m_Device->ScriptStatus({1});
    auto rk94 = bench.Sensor(SENSOR_RK94, 0x40);
    // One read from the IMX159 sweep and one from the RK94 constructor.
    EXPECT_EQ(bench.Fpga().ReadsOf(142), 2);
    EXPECT_EQ(bench.Fpga().ReadsOf(143), 2);
    // The bank: 16 banks of 4 sub-indices, each read at 146 and 147.
    EXPECT_EQ(bench.Fpga().ReadsOf(146), 1 + 64);
    EXPECT_EQ(bench.Fpga().ReadsOf(147), 1 + 64);
    ASSERT_GE(bench.Fpga().m_Writes.size(), 2u);
    // The very first FPGA writes put 0 into 144 and 145, ahead of the bank reads. This also shows
    // that the IMX159 constructor wrote no FPGA register before them.
    EXPECT_EQ(bench.Fpga().m_Writes[0], std::make_pair(uint8_t(144), uint8_t(0)));
    EXPECT_EQ(bench.Fpga().m_Writes[1], std::make_pair(uint8_t(145), uint8_t(0)));
}

// Runs the same write with and without ZM_J5_LOG. The silent half relies on the variable not
// already being switched on in the environment of the test run.
TEST(SensorRegister, Imx675WriteIsLoggedOnlyWhileAsked)
{
    CSensorBench bench;
    auto chip = bench.AddChip(0x48, 2, 1);
    auto sensor = bench.Sensor(SENSOR_IMX675, 0x48);
    zmtest::CStderrCapture silent;
    sensor->WriteSensorRegister(0x3000, 5);
    EXPECT_EQ(silent.Take(), "");
    CScopedEnv log("ZM_J5_LOG", "1");
    // Makes just the next write fail, so the two writes below produce one "Failed" and one
    // "Succeed" line.
    chip->m_NakWrites = 1;
    zmtest::CStderrCapture logged;
    sensor->WriteSensorRegister(0x3000, 5);
    sensor->WriteSensorRegister(0x3001, 0x1F);
    EXPECT_EQ(logged.Take(),
              "Sensor reg0x3000 = 0x5(Failed)\nSensor reg0x3001 = 0x1F(Succeed)\n");
}

// IMX183 writes first and polls FPGA register 2 afterwards, so the failure comes from the status
// and not from the transfer.
TEST(SensorRegister, Imx183WriteFailsWhenTheBridgeStaysBusy)
{
    CSensorBench bench;
    bench.AddChip(0x48, 2, 1);
    auto sensor = bench.Sensor(SENSOR_IMX183, 0x48);
    // The last scripted value repeats, so the bridge reports busy for good. Scripting it after
    // construction keeps the start-up writes unaffected.
    bench.Fpga().Script(2, {0x80});
    const uint32_t start = bench.m_Clock.Now();
    EXPECT_EQ(sensor->WriteSensorRegister(0x3000, 9), 0);
    // The wait is bounded: it gives up after 200 ms of test clock.
    EXPECT_EQ(bench.m_Clock.Now() - start, 200u);
    int32_t value = -1;
    // The read is served from the shadow and therefore succeeds; it would return 9 if the shadow
    // were updated before the status was known.
    EXPECT_EQ(sensor->ReadSensorRegister(0x3000, &value), 1);
    EXPECT_EQ(value, 0) << "a failed write is not remembered";
}

// ---- checked paths ---------------------------------------------------------------------------

TEST(SensorChecked, WriteWaitsForAnIdleBridge)
{
    // A status list plays in order and its last entry repeats, so {1} means busy for ever. A
    // status of -1 is a failed read and counts as busy.
    struct CASE {
        SENSORCLASS sensorClass;
        std::vector<int32_t> status;  // FPGA register 2
        int32_t result;
        int32_t statusReads;
        uint32_t ms;  // test clock used
    };
    // The times follow from polls times the delay of the class. IMX174 polls four times, waits 10
    // ms after each of the three busy answers and spends 1 ms in the write itself: 31 ms. When it
    // never goes idle, 100 polls of 10 ms give 1000 ms, and no write follows to add its 1 ms. QP29
    // polls 1000 times at 2 ms.
    const CASE cases[] = {
        {SENSOR_IMX174, {1, 1, 1, 0}, 1, 4, 3 * 10 + 1},
        {SENSOR_IMX174, {1}, 0, 100, 100 * 10},
        {SENSOR_QP29, {1}, 0, 1000, 1000 * 2},
        {SENSOR_IMX252, {-1, -1, 0}, 1, 3, 2 * 10},
    };
    for (const CASE& c : cases) {
        CSensorBench bench;
        auto chip = bench.AddChip(0x48, 2, 1);
        auto sensor = bench.Sensor(c.sensorClass, 0x48);
        bench.Fpga().Script(2, c.status);
        const uint32_t start = bench.m_Clock.Now();
        EXPECT_EQ(sensor->WriteSensorRegisterChecked(0x3000, 0x21), c.result) << g_SensorCatalogue[c.sensorClass].Name;
        EXPECT_EQ(bench.Fpga().ReadsOf(2), c.statusReads);
        EXPECT_EQ(bench.m_Clock.Now() - start, c.ms);
        // The result doubles as the expected number of writes: a write that is refused must not
        // reach the chip at all.
        EXPECT_EQ(chip->m_Writes.size(), size_t(c.result));
    }
}

// A write that is acknowledged but lost can only be noticed by reading the register back, so the
// bus result alone must not count as success.
TEST(SensorChecked, ReadBackMismatchIsRetried)
{
    CSensorBench bench;
    auto chip = bench.AddChip(0x48, 2, 1);
    auto sensor = bench.Sensor(SENSOR_IMX536, 0x48);
    // The first write is lost on the way (the chip keeps its old value).
    int32_t writes = 0;
    chip->m_Registers[0x3000] = 0x10;
    // Stands in front of the real chip and drops the first register write while still
    // acknowledging it.
    struct CLossy : zmtest::CSimI2cDevice {
        std::shared_ptr<zmtest::CSimSensorChip> chip;
        int32_t* writes;
        bool Write(const uint8_t* d, size_t n) override
        {
            // Only three-byte transfers, two address bytes and one value byte, are counted. The
            // two-byte address write of a read-back passes through and leaves the counter alone.
            if (n == 3 && (*writes)++ == 0)
                return true;  // acknowledged but dropped
            return chip->Write(d, n);
        }
        bool Read(uint8_t* d, size_t n) override { return chip->Read(d, n); }
    };
    auto lossy = std::make_shared<CLossy>();
    lossy->chip = chip;
    lossy->writes = &writes;
    // Put in place after construction, so the counter sees only the traffic of the checked write.
    bench.m_Device->AddI2cDevice(0x48, lossy);
    EXPECT_EQ(sensor->WriteSensorRegisterChecked(0x3000, 0x21), 1);
    // The first write is dropped, the read-back gives 0x10 instead of 0x21, and the second write
    // takes effect.
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(chip->m_Registers[0x3000], 0x21u);
}

// FPGA register 159 is set to 1 before the checked write and must return to 0 on the failing path
// as well as on success.
TEST(SensorChecked, Imx990LeavesTheBracketAtZero)
{
    for (const bool busy : {false, true}) {
        CSensorBench bench;
        auto chip = bench.AddChip(0x48, 2, 1);
        auto sensor = bench.Sensor(SENSOR_IMX990, 0x48);
        bench.Fpga().Script(2, {busy ? 1 : 0});
        EXPECT_EQ(sensor->WriteSensorRegisterChecked(0x3000, 5), busy ? 0 : 1);
        EXPECT_EQ(bench.Fpga().m_Registers[159], 0);
        ASSERT_FALSE(bench.Fpga().m_Writes.empty());
        // Needed because register 159 would also read 0 if the bracket had never been opened.
        EXPECT_EQ(bench.Fpga().m_Writes.front(), std::make_pair(uint8_t(159), uint8_t(1)));
    }
}

// Reads of these classes wait on FPGA register 2 before touching the chip, and a read that gives
// up leaves the caller's value unchanged.
TEST(SensorChecked, GatedReadGivesUpAfter300Polls)
{
    CSensorBench bench;
    auto chip = bench.AddChip(0x48, 2, 1);
    chip->m_Registers[0x3000] = 0x42;
    for (SENSORCLASS c : {SENSOR_QP29, SENSOR_IMX675}) {
        auto sensor = bench.Sensor(c, 0x48);
        int32_t value = -1;
        // Each of the bits 0x10 and 0x80 holds the read back on its own; the third poll returns 0
        // and lets it through.
        bench.Fpga().Script(2, {0x10, 0x80, 0});
        EXPECT_EQ(sensor->ReadSensorRegister(0x3000, &value), 1);
        EXPECT_EQ(value, 0x42);
        bench.Fpga().Script(2, {0x90});
        // The bench is shared by both classes and by the successful read above, so only the
        // difference counts.
        const int32_t before = bench.Fpga().ReadsOf(2);
        value = -1;
        EXPECT_EQ(sensor->ReadSensorRegister(0x3000, &value), 0);
        EXPECT_EQ(bench.Fpga().ReadsOf(2) - before, 300);
        EXPECT_EQ(value, -1);
    }
}

// A checked read accepts a value only when both reads of one pass agree; otherwise it starts a new
// pass.
TEST(SensorChecked, Imx535PassNeedsTwoAgreeingReads)
{
    CSensorBench bench;
    auto chip = bench.AddChip(0x48, 2, 1);
    auto sensor = bench.Sensor(SENSOR_IMX535, 0x48);
    // The register changes between the two reads of the first pass.
    int32_t reads = 0;
    struct CChanging : zmtest::CSimI2cDevice {
        std::shared_ptr<zmtest::CSimSensorChip> chip;
        int32_t* reads;
        bool Write(const uint8_t* d, size_t n) override { return chip->Write(d, n); }
        bool Read(uint8_t* d, size_t n) override
        {
            // Read 1 returns 0x54 and every later one 0x55. Pass one compares 0x54 with 0x55 and
            // fails; pass two compares 0x55 with 0x55, which makes four reads.
            chip->m_Registers[0x3000] = ++*reads >= 2 ? 0x55 : 0x54;
            return chip->Read(d, n);
        }
    };
    auto changing = std::make_shared<CChanging>();
    changing->chip = chip;
    changing->reads = &reads;
    bench.m_Device->AddI2cDevice(0x48, changing);
    int32_t value = 0;
    EXPECT_EQ(sensor->ReadSensorRegisterChecked(0x3000, &value), 1);
    EXPECT_EQ(value, 0x55);
    EXPECT_EQ(reads, 4) << "the first pass disagreed, the second agreed";
}

TEST(SensorChecked, Imx535RetriesAFailedTransfer)
{
    CSensorBench bench;
    auto chip = bench.AddChip(0x48, 2, 1);
    auto sensor = bench.Sensor(SENSOR_IMX535, 0x48);
    // Four refusals still succeed because the fifth attempt goes through; five refusals use up all
    // the attempts.
    chip->m_NakWrites = 4;
    EXPECT_EQ(sensor->WriteSensorRegister(0x3000, 1), 1);
    chip->m_NakWrites = 5;
    const uint32_t start = bench.m_Clock.Now();
    EXPECT_EQ(sensor->WriteSensorRegister(0x3000, 1), 0);
    // 1 ms once for the write plus 50 ms for each of the five failed attempts, 251 ms in all.
    EXPECT_EQ(bench.m_Clock.Now() - start, 1 + 5 * 50u);
}

// ---- AccessBoardRegister ---------------------------------------------------------------------

TEST(SensorBoard, Q57ZeltFrameRateSetsTheFrameLength)
{
    struct CASE {
        uint32_t rate;
        int32_t frameLength;
    };
    for (const CASE& c : {CASE{100, 10312}, CASE{1, 65535}, CASE{1000000, 558}}) {
        auto sensor = CreateSensor(SENSOR_Q57ZELT, nullptr, 0x48);
        uint32_t rate = c.rate;
        sensor->AccessBoardRegister(0, &rate);
        EXPECT_EQ(sensor->m_Geometry.m_FrameLength, c.frameLength) << c.rate;
    }
    auto sensor = CreateSensor(SENSOR_Q57ZELT, nullptr, 0x48);
    uint32_t zero = 0;
    EXPECT_EQ(sensor->AccessBoardRegister(0, &zero), 0);
    EXPECT_EQ(sensor->AccessBoardRegister(0, nullptr), 0);
    // Neither the zero rate nor the null pointer may change the frame length, which is still the
    // 512 it had after construction.
    EXPECT_EQ(sensor->m_Geometry.m_FrameLength, 512);
}

TEST(SensorBoard, Np62PresetsProgramTheLineSensor)
{
    CSensorBench bench;
    auto sensor = bench.Sensor(SENSOR_NP62, 0x40);
    int32_t preset = 13;
    ASSERT_EQ(sensor->AccessBoardRegister(100, &preset), 1);
    const uint8_t* r = bench.Fpga().m_Registers;
    EXPECT_EQ(r[0x20], 0x00);
    EXPECT_EQ(r[0x21], 0x20);
    EXPECT_EQ(r[0x24], 0x00);
    EXPECT_EQ(r[0x25], 0x20);
    EXPECT_EQ(r[0x28], 0x40);
    EXPECT_EQ(r[0x29], 0x20);
    EXPECT_EQ(r[0x2E], 2);
    EXPECT_EQ(r[0x30], 1);
    // Drops the traffic of preset 13, so the empty transcript below speaks for the refused presets
    // alone.
    bench.Take();
    // An index out of range on either side must be turned down before the first register is
    // written, or the line sensor would be left half programmed.
    for (int32_t refused : {18, -1}) {
        preset = refused;
        EXPECT_EQ(sensor->AccessBoardRegister(100, &preset), 0);
    }
    EXPECT_TRUE(bench.Take().empty());

    // Function 0 stores a word and function 1 hands it back; clearing the variable in between
    // proves that the value came from the sensor object.
    uint16_t word = 0xBEEF;
    EXPECT_EQ(sensor->AccessBoardRegister(0, &word), 1);
    word = 0;
    EXPECT_EQ(sensor->AccessBoardRegister(1, &word), 1);
    EXPECT_EQ(word, 0xBEEF);
}

TEST(SensorBoard, Kn58FunctionsReachTheirRegisters)
{
    CSensorBench bench;
    auto sensor = bench.Sensor(SENSOR_KN58, 0x6C);
    uint32_t value = 1000;
    // The call depends on the head line length, so until that is set it fails and sends nothing.
    EXPECT_EQ(sensor->AccessBoardRegister(2, &value), 0) << "before the head line length is known";
    EXPECT_TRUE(bench.Take().empty());

    static_cast<CSensorKN58&>(*sensor).m_HeadLineLength = 2500;  // 100 us a line at 25 MHz
    EXPECT_EQ(sensor->AccessBoardRegister(2, &value), 1);
    const uint8_t* r = bench.Fpga().m_Registers;
    // The value is spread over two separate register pairs, low byte first: 1000 is 0x3E8, so 0x94
    // holds 0xE8, 0x95 holds 0x03, and 0xAE and 0xAF hold 0.
    EXPECT_EQ(r[0x94] | r[0x95] << 8 | r[0xAE] << 16 | r[0xAF] << 24, 1000);
    uint32_t read = 0;
    EXPECT_EQ(sensor->AccessBoardRegister(3, &read), 1);
    EXPECT_EQ(read, 1000u);

    uint16_t period = 0x1234;
    EXPECT_EQ(sensor->AccessBoardRegister(4, &period), 1);
    EXPECT_EQ(sensor->m_BoardPeriod, 0x1234);
    // Low byte first again: 0x1234 puts 0x34 into 0x8E and 0x12 into 0x8F.
    EXPECT_EQ(r[0x8E], 0x34);
    EXPECT_EQ(r[0x8F], 0x12);
    int32_t dummy = 0;
    EXPECT_EQ(sensor->AccessBoardRegister(6, &dummy), 1);
    EXPECT_EQ(bench.m_Device->RequestCount(0xCC), 1);
    EXPECT_EQ(sensor->AccessBoardRegister(7, &dummy), 1);
    EXPECT_EQ(r[0xE2], 1);
}

TEST(SensorBoard, Kn58ReadGivesUpWhenTheHeadNeverAnswers)
{
    CSensorBench bench;
    auto sensor = bench.Sensor(SENSOR_KN58, 0x6C);
    // Every read of the status register fails, so the head never reports that the data is ready.
    bench.Fpga().Script(0x20, {-1});
    int32_t value = -1;
    EXPECT_EQ(sensor->ReadSensorRegister(0x45, &value), 0);
    // The wait is long but bounded, at 10000 polls, and the caller's -1 survives.
    EXPECT_EQ(bench.Fpga().ReadsOf(0x20), 100 * 100);
    EXPECT_EQ(value, -1);
}

TEST(SensorBoard, Pk28TalksToItsConverter)
{
    CSensorBench bench;
    auto converter = std::make_shared<zmtest::CSimConverter>(bench.Fpga());
    converter->m_Reply = {'O', 'K', 0x06};
    bench.m_Device->AddI2cDevice(0x42, converter);
    auto sensor = bench.Sensor(SENSOR_PK28, 0x42);
    // The first byte is the number of characters that follow, here 2.
    uint8_t command[9] = {2, 'a', 'b'};
    ASSERT_EQ(sensor->AccessBoardRegister(0, command), 1);
    ASSERT_EQ(converter->m_Frames.size(), 1u);
    // The letters are sent in upper case, 0x61 becoming 0x41, between the ASCII control bytes STX
    // (0x02) and ETX (0x03).
    EXPECT_THAT(converter->m_Frames[0], ElementsAre(0x03, 0x02, 0x41, 0x42, 0x03));
    EXPECT_THAT(converter->m_Commands, ElementsAre("AB"));
    uint8_t reply[64] = {};
    ASSERT_EQ(sensor->AccessBoardRegister(1, reply), 1);
    // The closing ACK byte 0x06 reaches the caller as the letter 'o'.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reply), 3), "OKo");

    converter->m_Reply = {'N', 0x15};
    sensor->AccessBoardRegister(0, command);
    EXPECT_EQ(sensor->AccessBoardRegister(1, reply), 0) << "a reply must end in ACK or NAK";
    // A count of 9 is refused.
    uint8_t tooLong[10] = {9};
    EXPECT_EQ(sensor->AccessBoardRegister(0, tooLong), 0);
}

TEST(SensorBoard, ClassesWithoutABoardFunctionAnswerByTheirRow)
{
    uint32_t value = 0;
    EXPECT_EQ(CreateSensor(SENSOR_IMX174, nullptr, 0x48)->AccessBoardRegister(5, &value), 1);
    EXPECT_EQ(CreateSensor(SENSOR_IMX226, nullptr, 0x48)->AccessBoardRegister(0, &value), 0);
    EXPECT_EQ(CreateSensor(SENSOR_IMX252, nullptr, 0x48)->AccessBoardRegister(0, &value), 0)
        << "passed to SetWaitTime, which the head does not have";
}

// ---- shared helpers -------------------------------------------------------------------------

TEST(SensorHelpers, VerifiedFpgaWriteRetriesUntilTheValueReadsBack)
{
    CSensorBench bench;
    auto sensor = bench.Sensor(SENSOR_IMX991, 0x48);
    // The script overrides what was written: a wrong value, then a failed read, then the match.
    // Each miss causes another write, hence three reads and three writes.
    bench.Fpga().Script(0x70, {0x00, -1, 0x5A});
    EXPECT_EQ(sensor->WriteFpgaRegisterVerified(0x70, 0x5A), 1);
    EXPECT_EQ(bench.Fpga().ReadsOf(0x70), 3);
    EXPECT_EQ(bench.Fpga().m_Writes.size(), 3u);
    bench.Fpga().Script(0x71, {0x00});
    EXPECT_EQ(sensor->WriteFpgaRegisterVerifiedHiRes(0x71, 0x5A), 0);
    // The value never matches, so the function gives up after 10 tries.
    EXPECT_EQ(bench.Fpga().ReadsOf(0x71), 10);

    // Any successful read ends this wait, whatever the value; only failed reads keep it going, up
    // to 100 of them.
    bench.Fpga().Script(0x72, {-1, -1, 7});
    EXPECT_EQ(sensor->WaitFpgaResponse(0x72), 1);
    bench.Fpga().Script(0x73, {-1});
    EXPECT_EQ(sensor->WaitFpgaResponse(0x73), 0);
    EXPECT_EQ(bench.Fpga().ReadsOf(0x73), 100);
    EXPECT_EQ(CreateSensor(SENSOR_IMX991, nullptr, 0x48)->WaitFpgaResponse(0x73), 0);
}

TEST(SensorHelpers, LegacyBoardIsVersion272OrBelow)
{
    struct CASE {
        uint8_t high, low;
        int32_t legacy;
    };
    // The version is the high byte times 256 plus the low byte: 0x0110 is 272 and still legacy,
    // 0x0111 is 273 and no longer is.
    for (const CASE& c : {CASE{0x01, 0x10, 1}, CASE{0x01, 0x11, 0}, CASE{0x00, 0x01, 1}}) {
        CSensorBench bench;
        bench.Fpga().m_Registers[0x11] = c.high;
        bench.Fpga().m_Registers[0x10] = c.low;
        auto sensor = bench.Sensor(SENSOR_IMX252, 0x48);
        EXPECT_EQ(sensor->IsLegacyBoard(), c.legacy) << int(c.high) << ' ' << int(c.low);
    }
    // Without a camera there is no version to read, and the answer is 0.
    EXPECT_EQ(CreateSensor(SENSOR_IMX252, nullptr, 0x48)->IsLegacyBoard(), 0);
}
