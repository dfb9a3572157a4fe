// Coolers and temperatures of the USB3-J5 heads on simulated heads with the
// products' own sensor objects: the formulas from raw readings, the cooler
// registers, the G1467x set point, the Q57ZELT sample queue, the camera's own
// FPGA die temperature and EEPROM offset, and no temperature from a failed
// read.
#include "drivers/j5/sensors/SensorKN58.h"
#include "drivers/j5/sensors/SensorQ57ZELT.h"
#include "drivers/j5/sensors/ThermalFormulas.h"
#include "tests/drivers/j5/J5CameraSupport.h"
#include "tests/support/Sanitized.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace zmtest;
using namespace j5thermal;

namespace {

using HEADWRITES = std::vector<std::pair<uint8_t, uint8_t>>;
// Put into an output before a call that should fail, so an exact comparison afterwards shows
// whether the call wrote to it. It lies below absolute zero, so no real temperature can be
// mistaken for it.
constexpr double kUntouched = -999.0;

// The version is split over two FPGA registers, low byte first: 0x8024 puts 0x24 into 0x10 and
// 0x80 into 0x11. The tests call this from the set-up callback of OpenJ5Head, because the head's
// driver chooses its registers and its cooler support by this number.
void SetBoardVersion(CSimFx3Device& device, uint16_t version)
{
    device.Fpga().m_Registers[0x10] = uint8_t(version);
    device.Fpga().m_Registers[0x11] = uint8_t(version >> 8);
}

// Puts a simulated sensor chip on the head's I2C bus at 0x48. The returned pointer shares the chip
// with the caller, so a test can go on setting its registers and reading its write log after the
// head is open.
std::shared_ptr<CSimSensorChip> AddChip(CSimFx3Device& device)
{
    auto chip = std::make_shared<CSimSensorChip>(2, 1);
    device.AddI2cDevice(0x48, chip);
    return chip;
}

// Holds the bench for tests that need one head. Tests that loop over products build a bench of
// their own in each pass, so registers, scripts and write logs do not carry over from one case to
// the next.
class J5Thermal : public ::testing::Test {
protected:
    CJ5Bench m_Bench;
};

}  // namespace

// ---- formulas ------------------------------------------------------------------------------------------

TEST(J5ThermalFormulas, RawReadingsToCelsius)
{
    struct CASE {
        const char* name;
        double celsius;
        double expected;
        double tolerance;
    };
    // A tolerance of 0 asks for the exact value. The IMX99x rows fix a signed 12-bit code in
    // eighths of a degree: 0x190 is 400, so 50; 0xFF8 is 4088 - 4096 = -8, so -1; 0x800 is -2048,
    // so -256. The KN58 row has its offset subtracted: 6.22 - 1.5 = 4.72.
    const CASE cases[] = {
        {"Q57ZELT samples of 2048", Q57ZeltCelsius(2048), -13.72, 0.005},
        {"KN58 600 with offset 1.5", Kn58Celsius(600, 1.5), 4.72, 1e-9},
        {"KP73UV 0x0500", Kp73Celsius(0x0500), 1280 * 0.2384 - 300.91, 1e-9},
        {"IMX99x 0x190", SonyCelsius(0x190), 50.0, 0},
        {"IMX99x 0xFF8", SonyCelsius(0xFF8), -1.0, 0},
        {"IMX99x 0x800", SonyCelsius(0x800), -256.0, 0},
        {"IMX99x 0", SonyCelsius(0), 0.0, 0},
        {"FPGA 0xB000", FpgaDieCelsius(0xB000), 73.33, 0.005},
        {"G1467x 505", G1467xCelsius(505), 24.93, 0.005},
        {"GLUX9701 1000", Glux9701Celsius(1000), 34.21, 1e-9},
        {"IMX535 80", Imx535Celsius(80), (80 - 51.784) / 1.13125, 1e-12},
    };
    for (const CASE& c : cases)
        EXPECT_NEAR(c.celsius, c.expected, c.tolerance) << c.name;
    // The set point goes the other way, from degrees to a code, and loses a little to rounding: 25
    // becomes 505, while 505 reads back as 24.93.
    EXPECT_EQ(G1467xCode(25), 505);
    EXPECT_EQ(G1467xCode(-400), 1024);  // below absolute zero: the divider's end, no overflow
    EXPECT_EQ(G1467xCode(-273), 0);
    // Codes 0 and 1024 are the ends of the divider and have no temperature, and neither has
    // anything above them. They give NaN, which the callers have to turn into "no reading"; the
    // neighbours 1 and 1023 must still convert.
    EXPECT_TRUE(std::isnan(G1467xCelsius(0)));
    EXPECT_TRUE(std::isnan(G1467xCelsius(1024)));
    EXPECT_TRUE(std::isnan(G1467xCelsius(0xFFFF)));
    EXPECT_TRUE(std::isfinite(G1467xCelsius(1)));
    EXPECT_TRUE(std::isfinite(G1467xCelsius(1023)));
}

// ---- head temperatures through the simulated heads ------------------------------------------------------

TEST_F(J5Thermal, Kp73ConvertsAfterTheHeadIsIdleAndFailsOtherwise)
{
    J5HEAD head = OpenJ5Head(m_Bench, 0x31E0);
    // The head reports busy for 3 reads and then delivers the code, so the driver has to poll
    // before it fetches the two bytes.
    head.Fpga().SetConversion(3, 0x0500);
    double celsius = kUntouched;
    EXPECT_EQ(head.camera->IsTemperatureAvailable(), 1);
    EXPECT_EQ(head.camera->GetTemperature(&celsius), 1);
    EXPECT_DOUBLE_EQ(celsius, Kp73Celsius(0x0500));
    // The whole log is compared, so the order of the two writes to 0xA0 counts, and so does the
    // absence of further writes while polling.
    EXPECT_EQ(head.Fpga().m_Writes, (HEADWRITES{{0xA0, 1}, {0xA0, 2}}));

    struct CASE {
        const char* name;
        uint8_t failing;  // a register whose reads fail, or 0
        int32_t busy;
        int32_t code;     // -1: the head does not convert, its busy flag is as scripted
    };
    // One case for each step of a reading: either data byte, the busy flag itself, and a flag that
    // stays set for 1000 reads, which the driver's polling must give up on rather than wait out.
    const CASE failures[] = {{"low byte", 0xA9, 0, 0x0500}, {"high byte", 0xAA, 0, 0x0500},
                             {"busy flag", 0x20, 0, -1}, {"stays busy", 0, 1000, 0x0500}};
    for (const CASE& c : failures) {
        head.Fpga().SetConversion(c.busy, c.code);
        if (c.failing)
            head.Fpga().Script(c.failing, {-1});
        // Reset for each case, since the successful reading above left a real temperature here.
        celsius = kUntouched;
        EXPECT_EQ(head.camera->GetTemperature(&celsius), 0) << c.name;
        EXPECT_EQ(celsius, kUntouched) << c.name;
        // An empty script takes the failure away again, so the next case meets only its own.
        if (c.failing)
            head.Fpga().Script(c.failing, {});
    }
}

// Conversion and query are separate on this head: UpdateSensorTemperature runs the conversion and
// stores the result less the offset, and GetTemperature hands out what is stored.
TEST_F(J5Thermal, Kn58KeepsTheLastGoodReadingLessItsOffset)
{
    J5HEAD head = OpenJ5Head(m_Bench, 0x32D0);
    auto* kn58 = dynamic_cast<CSensorKN58*>(head.camera->Sensor());
    ASSERT_NE(kn58, nullptr);
    kn58->m_TemperatureOffset = 1.5;
    head.Fpga().SetConversion(2, 600);
    EXPECT_EQ(kn58->UpdateSensorTemperature(), 1);
    double celsius = kUntouched;
    EXPECT_EQ(head.camera->GetTemperature(&celsius), 1);
    EXPECT_NEAR(celsius, 4.72, 1e-9);

    // The code changes from 600 to 700 before the high byte is made to fail. If the failed update
    // stored anything, the kept value would move away from 4.72.
    head.Fpga().SetConversion(0, 700);
    head.Fpga().Script(0xAA, {-1});
    EXPECT_EQ(kn58->UpdateSensorTemperature(), 0);
    EXPECT_NEAR(kn58->m_SensorTemperature.load(), 4.72, 1e-9);
    head.Fpga().Script(0xAA, {});

    EXPECT_EQ(kn58->EnableSensorTemperature(0), 1);
    EXPECT_EQ(head.camera->IsTemperatureAvailable(), 0);
    EXPECT_EQ(kn58->UpdateSensorTemperature(), 0);
    EXPECT_EQ(head.camera->GetTemperature(&celsius), 0);
    // Switched on again first, so that the disabled state cannot be what refuses the null pointer.
    EXPECT_EQ(kn58->EnableSensorTemperature(1), 1);
    EXPECT_EQ(head.camera->GetTemperature(nullptr), 0);
}

TEST_F(J5Thermal, SonyCodeFromTheFpgaOnNewBoardsAndTheSensorOnOldOnes)
{
    struct CASE {
        uint16_t product;
        uint16_t board;
        bool fromFpga;
    };
    // Boards 0x8024 and 0x8023 of product 0x3270 stand on either side of the limit at which the
    // code moves from the sensor to the FPGA. The last two rows do the same for the other
    // numbering, 0x0105 and 0x0104, on two products.
    const CASE cases[] = {{0x3270, 0x8024, true}, {0x3270, 0x8023, false}, {0x3290, 0x8024, true},
                          {0x3380, 0x0105, true}, {0x33D0, 0x0104, false}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.product << " board " << c.board);
        CJ5Bench bench;
        std::shared_ptr<CSimSensorChip> chip;
        J5HEAD head = OpenJ5Head(bench, c.product, [&](CSimFx3Device& device) {
            SetBoardVersion(device, c.board);
            chip = AddChip(device);
        });
        if (c.fromFpga) {
            // Both sources are set to the code 0xFF8, which is -1.0 degrees. Here it is 0xF8 plus
            // the low half of 0xAF shifted up by 8; the 0xA must be masked off, or the code would
            // be 0xAFF8.
            head.Fpga().m_Registers[229] = 0xF8;
            head.Fpga().m_Registers[230] = 0xAF;  // only the low 4 bits count
        } else {
            // Bit 6 is set beforehand to show that latching changes bit 0 alone.
            chip->m_Registers[1928] = 0x40;
            chip->m_Registers[1680] = 0xF8;
            chip->m_Registers[1681] = 0x0F;
        }
        // Forgets what was written while the head was opened, so the log holds just the writes of
        // the temperature reading.
        chip->m_Writes.clear();
        double celsius = kUntouched;
        EXPECT_EQ(head.camera->GetTemperature(&celsius), 1);
        EXPECT_EQ(celsius, -1.0);
        using SENSORWRITES = std::vector<std::pair<uint32_t, uint32_t>>;
        // Bit 0 of register 1928 is set for the reading and cleared after it, with the other bits
        // kept: 0x40, 0x41, 0x40. When the FPGA supplies the code, the sensor must not be written
        // to at all.
        const SENSORWRITES latched{{1928, 0x41}, {1928, 0x40}};
        EXPECT_EQ(chip->m_Writes, c.fromFpga ? SENSORWRITES() : latched);
    }
}

// A code of 0 is read again, up to five reads in total, and then accepted as 0.0 degrees. A read
// that fails must give no temperature instead of passing for that zero.
TEST_F(J5Thermal, SonyZeroCodeIsAReadingAndAFailedReadIsNone)
{
    std::shared_ptr<CSimSensorChip> chip;
    J5HEAD head = OpenJ5Head(m_Bench, 0x3270, [&](CSimFx3Device& device) {
        SetBoardVersion(device, 0x8100);
        chip = AddChip(device);
    });
    double celsius = kUntouched;
    // Counted as a difference, so reads made while opening do not matter.
    const int32_t reads = head.Fpga().ReadsOf(229);
    EXPECT_EQ(head.camera->GetTemperature(&celsius), 1);  // both bytes 0, five times
    EXPECT_EQ(celsius, 0.0);
    EXPECT_EQ(head.Fpga().ReadsOf(229) - reads, 5);

    head.Fpga().Script(230, {-1});
    celsius = kUntouched;
    EXPECT_EQ(head.camera->GetTemperature(&celsius), 0);
    EXPECT_EQ(celsius, kUntouched);

    CJ5Bench bench;
    // No board version is set on this head, so the code comes from the sensor. From here on, chip
    // points to the second head's chip.
    J5HEAD old = OpenJ5Head(bench, 0x3270, [&](CSimFx3Device& device) { chip = AddChip(device); });
    // The high byte fails after the latch has been set, so this checks that the error path also
    // clears bit 0.
    chip->Script(1681, {-1});
    EXPECT_EQ(old.camera->GetTemperature(&celsius), 0);
    EXPECT_EQ(celsius, kUntouched);
    EXPECT_EQ(chip->m_Registers[1928] & 1, 0u);  // the latch is let go
}

// A set point given while the cooler is off is refused with 0 and sends nothing, yet it is
// remembered: each later switch-on writes it to the controller.
TEST_F(J5Thermal, G1467xReadsItsThermistorOnlyWithTheCoolerOn)
{
    J5HEAD head = OpenJ5Head(m_Bench, 0x3220, [](CSimFx3Device& device) { device.Fpga().ActAsThermistorHead(505); });
    CRadUvaU3J5Base& camera = *head.camera;
    double celsius = kUntouched;
    EXPECT_EQ(camera.GetPeltier(), 0);
    EXPECT_EQ(camera.GetTemperature(&celsius), 0);
    EXPECT_EQ(camera.SetSensorTemperature(25), 0);  // kept for the cooler
    EXPECT_TRUE(head.Fpga().m_Writes.empty());

    EXPECT_EQ(camera.SetPeltier(1), 1);
    // The cooler goes on first, then the code 505 = 0x01F9 as low byte 0xF9 in 80 and high byte
    // 0x01 in 83. Register 82 goes from 0 to 1 last, after both bytes are in place, and the
    // controller then holds 505.
    EXPECT_EQ(head.Fpga().m_Writes, (HEADWRITES{{81, 1}, {80, 0xF9}, {83, 0x01}, {84, 0}, {82, 0}, {82, 1}}));
    EXPECT_EQ(head.Fpga().m_ControllerSetPoint, 505);
    EXPECT_EQ(camera.GetTemperature(&celsius), 1);
    EXPECT_NEAR(celsius, 24.93, 0.005);
    int32_t setPoint = 0;
    EXPECT_EQ(camera.GetSensorTemperature(&setPoint), 1);
    EXPECT_EQ(setPoint, 24);  // the code's temperature, truncated

    head.Fpga().m_Writes.clear();
    EXPECT_EQ(camera.SetPeltier(0), 1);
    EXPECT_EQ(head.Fpga().m_Writes, (HEADWRITES{{81, 0}}));
    EXPECT_EQ(camera.GetSensorTemperature(&setPoint), 0);
    head.Fpga().m_Writes.clear();
    // SetSensorTemperature is not called again; the 25 degrees from the start of the test must
    // have survived the switch-off.
    EXPECT_EQ(camera.SetPeltier(1), 1);  // the set point goes again
    EXPECT_EQ(head.Fpga().m_Writes, (HEADWRITES{{81, 1}, {80, 0xF9}, {83, 0x01}, {84, 0}, {82, 0}, {82, 1}}));
}

// The codes whose conversion is NaN must end in a refused call. For the set point the check has to
// come before the truncation, since converting a NaN to an integer is undefined in C++.
TEST_F(J5Thermal, G1467xCodesThatAreNoTemperatureGiveNone)
{
    for (uint16_t code : {uint16_t(0), uint16_t(1024), uint16_t(0xFFFF)}) {
        CJ5Bench bench;
        J5HEAD head = OpenJ5Head(bench, 0x3220, [&](CSimFx3Device& device) {
            device.Fpga().ActAsThermistorHead(code);
            device.Fpga().m_ControllerSetPoint = code;
            // The cooler is already on, so a refusal can only come from the code and not from the
            // cooler's state.
            device.Fpga().m_Registers[81] = 1;
        });
        double celsius = kUntouched;
        int32_t setPoint = -77;
        EXPECT_EQ(head.camera->GetTemperature(&celsius), 0) << code;
        EXPECT_EQ(head.camera->GetSensorTemperature(&setPoint), 0) << code;
        EXPECT_EQ(celsius, kUntouched);
        EXPECT_EQ(setPoint, -77);
    }
}

TEST_F(J5Thermal, CoolerRegisterByClassAndModel)
{
    struct CASE {
        uint16_t product;
        int32_t available;
        uint8_t before;
        int32_t on;
        int32_t aux;
        HEADWRITES written;
    };
    // The starting values have their upper four bits set to tell the two ways of writing apart.
    // Bit by bit, 0xF0 becomes 0xF1 for the cooler and 0xF3 with the aux bit. The heads that write
    // the whole register lose the upper bits, 0xF0 to 0x01, and ignore the aux call. Models
    // without a cooler must write nothing.
    const CASE cases[] = {
        {0x3370, 0, 0xF0, 1, 1, {}},                             // IMX992 of model 129: no cooler
        {0x3380, 1, 0xF0, 1, 1, {{151, 0xF1}, {151, 0xF3}}},     // bit by bit
        {0x33D0, 1, 0xF3, 0, 0, {{151, 0xF2}, {151, 0xF0}}},
        {0x33C0, 0, 0xF3, 0, 0, {}},
        {0x3270, 1, 0xF0, 1, 1, {{151, 0x01}}},                  // the whole register, no aux bit
        {0x3260, 0, 0xF0, 1, 1, {}},
        {0x3290, 1, 0xF1, 0, 0, {{151, 0x00}}},
    };
    // No thread runs here: under ThreadSanitizer the first case stands for all.
    for (const CASE& c : FirstUnderThreadSanitizer(cases)) {
        SCOPED_TRACE(testing::Message() << std::hex << c.product);
        CJ5Bench bench;
        J5HEAD head = OpenJ5Head(bench, c.product, [&](CSimFx3Device& device) { device.Fpga().m_Registers[151] = c.before; });
        CRadUvaU3J5Base& camera = *head.camera;
        EXPECT_EQ(camera.IsPeltierAvailable(), c.available);
        // A model without a cooler reports 0 even when bit 0 is set, as with 0x33C0 and its 0xF3.
        EXPECT_EQ(camera.GetPeltier(), c.available ? (c.before & 1) : 0);
        // The answer says whether the request was carried out, not whether the cooler is on:
        // switching off on 0x33D0 also gives 1.
        EXPECT_EQ(camera.SetPeltier(c.on), c.available);
        camera.SetPeltierAuxBit(c.aux);
        EXPECT_EQ(head.Fpga().m_Writes, c.written);
    }
}

TEST_F(J5Thermal, GluxImx535AndRk94Readings)
{
    {
        std::shared_ptr<CSimSensorChip> chip;
        J5HEAD head = OpenJ5Head(m_Bench, 0x32C0, [&](CSimFx3Device& device) { chip = AddChip(device); });
        // Low byte first: 0x03E8 is 1000, which the formula turns into 34.21 degrees.
        chip->m_Registers[392] = 0xE8;
        chip->m_Registers[393] = 0x03;
        double celsius = kUntouched;
        EXPECT_EQ(head.camera->GetTemperature(&celsius), 1);
        EXPECT_NEAR(celsius, Glux9701Celsius(1000), 1e-12);
        chip->Script(393, {-1});
        celsius = kUntouched;
        EXPECT_EQ(head.camera->GetTemperature(&celsius), 0);
        EXPECT_EQ(celsius, kUntouched);
    }
    // The sensor's busy flag clears after this many reads. Three are waited out; at 101 the driver
    // has already given up, and the call gives no temperature.
    for (int32_t busyReads : {3, 101, 200}) {
        CJ5Bench bench;
        std::shared_ptr<CSimSensorChip> chip;
        J5HEAD head = OpenJ5Head(bench, 0x33E0, [&](CSimFx3Device& device) { chip = AddChip(device); });
        chip->SetBusyRegister(1942, busyReads);
        chip->m_Registers[1940] = 80;
        double celsius = kUntouched;
        const int32_t answered = head.camera->GetTemperature(&celsius);
        EXPECT_EQ(answered, busyReads < 101 ? 1 : 0) << busyReads;
        EXPECT_EQ(celsius, answered ? Imx535Celsius(80) : kUntouched);
    }
    {
        CJ5Bench bench;
        J5HEAD head = OpenJ5Head(bench, 0x3310);
        head.Fpga().m_Registers[142] = 0x00;
        head.Fpga().m_Registers[143] = 0xB0;
        double celsius = kUntouched;
        // This head offers no sensor temperature, yet the call answers with the FPGA die reading
        // from registers 142 and 143: 0xB000 gives 73.333. A caller that skips the availability
        // question gets the die's value.
        EXPECT_EQ(head.camera->IsTemperatureAvailable(), 0);
        EXPECT_EQ(head.camera->GetTemperature(&celsius), 1);
        EXPECT_NEAR(celsius, 73.333, 0.0005);
    }
}

// ---- the camera's own readings --------------------------------------------------------------------------

TEST_F(J5Thermal, FpgaDieTemperatureByProductId)
{
    struct CASE {
        uint16_t product;
        // Register of the low byte; the high byte is in the one after it.
        uint8_t low;  // 0: not offered
    };
    const CASE cases[] = {{0x3310, 142}, {0x3320, 142}, {0x3330, 142}, {0x3340, 142}, {0x32D0, 171}, {0x3270, 0}};
    // No thread runs here: under ThreadSanitizer the first case stands for all.
    for (const CASE& c : FirstUnderThreadSanitizer(cases)) {
        SCOPED_TRACE(testing::Message() << std::hex << c.product);
        CJ5Bench bench;
        J5HEAD head = OpenJ5Head(bench, c.product);
        // A product that does not offer the reading still gets a valid code at 142, so its refusal
        // must come from the product id and not from empty registers.
        const uint8_t low = c.low ? c.low : 142;
        head.Fpga().m_Registers[low] = 0x00;
        head.Fpga().m_Registers[low + 1] = 0xB0;
        double celsius = kUntouched;
        EXPECT_EQ(head.camera->IsFpgaTemperatureAvailable(), c.low ? 1 : 0);
        EXPECT_EQ(head.camera->GetFpgaTemperature(&celsius), c.low ? 1 : 0);
        EXPECT_EQ(celsius, c.low ? FpgaDieCelsius(0xB000) : kUntouched);
        // A good low byte alone must not produce a temperature.
        head.Fpga().Script(uint8_t(low + 1), {-1});
        celsius = kUntouched;
        EXPECT_EQ(head.camera->GetFpgaTemperature(&celsius), 0);
        EXPECT_EQ(head.camera->GetFpgaTemperature(nullptr), 0);
        EXPECT_EQ(celsius, kUntouched);
    }
}

TEST_F(J5Thermal, SensorTemperatureOffsetFromTheEeprom)
{
    struct CASE {
        const char* name;
        uint8_t bytes[4];
        int32_t unreadable;  // an address of 72-75 that cannot be read, or -1
        int32_t answer;
        double offset;
    };
    // EEPROM bytes 72 to 75 hold a little-endian IEEE float: 00 00 C0 3F is 0x3FC00000, which is
    // 1.5. Erased memory, all 0xFF, reads as a NaN, and like infinity it must be refused. Both
    // good values are exact in binary, so they can be compared without a tolerance.
    const CASE cases[] = {
        {"1.5", {0x00, 0x00, 0xC0, 0x3F}, -1, 1, 1.5},
        {"-0.25", {0x00, 0x00, 0x80, 0xBE}, -1, 1, -0.25},
        {"erased", {0xFF, 0xFF, 0xFF, 0xFF}, -1, 0, kUntouched},
        {"infinity", {0x00, 0x00, 0x80, 0x7F}, -1, 0, kUntouched},
        {"byte 74 unread", {0x00, 0x00, 0xC0, 0x3F}, 74, 0, kUntouched},
        {"byte 72 unread", {0x00, 0x00, 0xC0, 0x3F}, 72, 0, kUntouched},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        CJ5Bench bench;
        J5HEAD head = OpenJ5Head(bench, 0x32D0, [&](CSimFx3Device& device) {
            std::memcpy(&device.m_Eeprom[72], c.bytes, 4);
            if (c.unreadable >= 0)
                device.m_UnreadableEeprom = {uint16_t(c.unreadable)};
        });
        double offset = kUntouched;
        // Availability depends on the product and not on the content, so it stays 1 even where the
        // stored bytes are unusable.
        EXPECT_EQ(head.camera->IsSensorTempOffsetAvailable(), 1);
        EXPECT_EQ(head.camera->GetSensorTempOffset(&offset), c.answer);
        EXPECT_EQ(offset, c.offset);
    }
    CJ5Bench bench;
    J5HEAD other = OpenJ5Head(bench, 0x3310);
    double offset = kUntouched;
    EXPECT_EQ(other.camera->IsSensorTempOffsetAvailable(), 0);
    EXPECT_EQ(other.camera->GetSensorTempOffset(&offset), 0);
    EXPECT_EQ(offset, kUntouched);
}

// ---- the Q57ZELT's samples ---------------------------------------------------------------------------------

namespace {

// A Q57ZELT head on the first board version with a cooler, with that cooler on. No capture is
// started, so the sampling worker does not run and the queue changes only through the SampleOnce
// calls made here.
class J5Q57Zelt : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Head = OpenJ5Head(m_Bench, 0x3200, [](CSimFx3Device& device) {
            SetBoardVersion(device, 0x0100);
            device.Fpga().m_Registers[151] = 0x01;
        });
        m_Sensor = dynamic_cast<CSensorQ57ZELT*>(m_Head.camera->Sensor());
        ASSERT_NE(m_Sensor, nullptr);
    }
    // Presents one raw sample to the head and takes it at once on the test's thread. Whether it
    // enters the queue is up to SampleOnce.
    void Sample(uint8_t high, uint8_t low)
    {
        m_Head.Fpga().m_Registers[4] = low;
        m_Head.Fpga().m_Registers[5] = high;
        m_Sensor->SampleOnce();
    }
    // Copies the queue under the lock that guards it, so the comparison afterwards works on a
    // snapshot.
    std::vector<uint16_t> Queue()
    {
        std::lock_guard<std::mutex> guard(m_Sensor->m_SampleLock);
        return {m_Sensor->m_Samples.begin(), m_Sensor->m_Samples.end()};
    }

    CJ5Bench m_Bench;
    J5HEAD m_Head;
    CSensorQ57ZELT* m_Sensor = nullptr;
};

}  // namespace

TEST_F(J5Q57Zelt, SamplesWhileTheCoolerIsOnAndAveragesThem)
{
    double celsius = kUntouched;
    EXPECT_EQ(m_Head.camera->GetTemperature(&celsius), 0);  // no sample yet
    Sample(0x08, 0x00);
    Sample(0x10, 0x00);  // not a 12-bit sample
    Sample(0x01, 0xFF);  // below 512
    Sample(0x02, 0x00);  // 512 is the least
    Sample(0x0B, 0xFF);
    Sample(0x0F, 0xFF);
    m_Head.Fpga().Script(5, {-1});
    Sample(0x08, 0x00);
    m_Head.Fpga().Script(5, {});
    // Of the seven samples, 0x1000 is too large, 0x01FF is 511 and one read failed; each is
    // dropped without disturbing the others. The four kept add up to 9726, so the mean is 2431.5,
    // and the formula has to take it with its fraction.
    EXPECT_EQ(Queue(), (std::vector<uint16_t>{2048, 512, 3071, 4095}));
    EXPECT_EQ(m_Head.camera->GetTemperature(&celsius), 1);
    EXPECT_DOUBLE_EQ(celsius, Q57ZeltCelsius((2048 + 512 + 3071 + 4095) / 4.0));

    m_Head.Fpga().m_Registers[151] = 0x00;  // the cooler off empties the queue
    // The sample itself is valid. It must still not be queued, and the four older ones must go,
    // because SampleOnce looks at the cooler register first.
    Sample(0x08, 0x00);
    EXPECT_TRUE(Queue().empty());
    celsius = kUntouched;
    EXPECT_EQ(m_Head.camera->GetTemperature(&celsius), 0);
    EXPECT_EQ(celsius, kUntouched);
}

// The queue holds 19 samples at most. It is filled with 0x0800 to 0x0812, all different, so it is
// visible which one leaves when 0x0900 arrives.
TEST_F(J5Q57Zelt, TheTwentiethSampleDropsTheOldest)
{
    for (int32_t i = 0; i < 19; ++i)
        Sample(0x08, uint8_t(i));
    EXPECT_EQ(Queue().size(), 19u);
    EXPECT_EQ(Queue().front(), 0x0800);
    Sample(0x09, 0x00);
    const std::vector<uint16_t> queue = Queue();
    ASSERT_EQ(queue.size(), 19u);
    EXPECT_EQ(queue.front(), 0x0801);
    EXPECT_EQ(queue.back(), 0x0900);
    double celsius = 0.0;
    EXPECT_EQ(m_Head.camera->GetTemperature(&celsius), 1);
    // Measured from 2048, the samples left are 1 to 18, which add up to 171, and 256. The mean is
    // 2048 + 427 / 19, about 2070.47.
    EXPECT_DOUBLE_EQ(celsius, Q57ZeltCelsius(2048 + (171 + 256) / 19.0));
}

TEST_F(J5Q57Zelt, CoolerOnBoardsAfter255)
{
    CRadUvaU3J5Base& camera = *m_Head.camera;
    // The upper bits are set to show that this head changes bit 0 and keeps the rest.
    m_Head.Fpga().m_Registers[151] = 0xF0;
    EXPECT_EQ(camera.IsPeltierAvailable(), 1);
    EXPECT_EQ(camera.SetPeltier(1), 1);
    EXPECT_EQ(camera.SetPeltier(2), 1);  // only 1 switches it on
    EXPECT_EQ(m_Head.Fpga().m_Writes, (HEADWRITES{{151, 0xF1}, {151, 0xF0}}));
    // Changing one bit needs the old value, so an unreadable register makes the switch fail; the
    // state query then answers 0 as well.
    m_Head.Fpga().Script(151, {-1});
    EXPECT_EQ(camera.SetPeltier(1), 0);
    EXPECT_EQ(camera.GetPeltier(), 0);

    CJ5Bench bench;
    J5HEAD old = OpenJ5Head(bench, 0x3200, [](CSimFx3Device& device) {
        // 0x00FF is 255, one below the fixture's 0x0100. The cooler bit is set all the same, so
        // the zeros below come from the board version and not from the register.
        SetBoardVersion(device, 0x00FF);
        device.Fpga().m_Registers[151] = 0x01;
    });
    double celsius = kUntouched;
    EXPECT_EQ(old.camera->IsPeltierAvailable(), 0);
    EXPECT_EQ(old.camera->IsTemperatureAvailable(), 0);
    EXPECT_EQ(old.camera->GetPeltier(), 0);
    EXPECT_EQ(old.camera->SetPeltier(1), 0);
    EXPECT_EQ(old.camera->GetTemperature(&celsius), 0);
    EXPECT_TRUE(old.Fpga().m_Writes.empty());
}
