// The camera-level features of the USB3-J5 camera on simulated heads with
// the products' own sensor objects: the defect-pixel correction and its
// threshold by product id, the KP73UV head's level and user byte, the
// test-pattern generator and its expected picture.
#include "drivers/j5/J5TestPattern.h"
#include "drivers/j5/sensors/SensorKP73UV.h"
#include "tests/drivers/j5/J5CameraSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

using namespace zmtest;

namespace {

using FEATURE_HEADWRITES = std::vector<std::pair<uint8_t, uint8_t>>;

// EEPROM address where the KP73UV head keeps its correction level; the tests preset it, make it
// unreadable or watch the writes to it.
constexpr uint16_t kUserByte = 0x1080;

// Board version words with bit 15 set: the IMX99x boards that correct defects.
void CorrectingBoard(CSimFx3Device& device) { device.Fpga().m_Registers[0x11] = 0x80; }
// The KP73UV board revision word in FPGA 0x12 and 0x13, the same byte in both.
void Kp73Revision(CSimFx3Device& device, uint8_t byte)
{
    // With the same byte in both registers the word does not depend on their order: 0x80 gives
    // 0x8080 (bit 15 set), 0x10 gives 0x1010 (bit 12 set) and 0x01 gives 0x0101 (neither).
    device.Fpga().m_Registers[0x12] = byte;
    device.Fpga().m_Registers[0x13] = byte;
}
// The KP73UV head answers its presence probe (bus 0x5E/0x5F reads 0).
class CZeroBusDevice : public CSimI2cDevice {
public:
    // Any write is acknowledged, so a probe that first sends a register address gets as far as its
    // read.
    bool Write(const uint8_t*, size_t) override { return true; }
    bool Read(uint8_t* data, size_t count) override
    {
        std::memset(data, 0, count);
        return true;
    }
};
// Needed by the tests that check what the KP73UV start-up set, such as the pixel clock; those that
// only switch the correction do without it.
void PresentKp73Head(CSimFx3Device& device) { device.AddI2cDevice(0x5E, std::make_shared<CZeroBusDevice>()); }
// A KP73UV board that keeps its line timing (revision bit 15).
void OwnTimingBoard(CSimFx3Device& device) { Kp73Revision(device, 0x80); }

class RadUvaU3J5Features : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test. Tests that open a second head, or one per table
    // row, make a local CJ5Bench so that devices and logs do not mix.
    CJ5Bench m_Bench;
};

}  // namespace

// ---- defect-pixel correction -------------------------------------------------------------------------

TEST_F(RadUvaU3J5Features, CorrectionByProductId)
{
    // One product with one board: `reg` is preset to `before`, and `on` and `off` are the exact
    // writes expected from each switch. `available` is also the expected result of both setter
    // calls and of the getter after switching on, so a refusing product needs 0 and two empty
    // lists.
    struct CASE {
        uint16_t product;
        std::function<void(CSimFx3Device&)> prepare;
        uint8_t reg;
        uint8_t before;
        int32_t available;
        FEATURE_HEADWRITES on;
        FEATURE_HEADWRITES off;
    };
    // Three ways of switching show here. 0x3150 writes whole values, 15 and 8. 0x31E0 writes a
    // level, the 4 preset in the user byte, and 0 for off. The others change bit 0 and keep the
    // rest of the register: 0x06 becomes 0x07, 0x80 becomes 0x81, and back again.
    const CASE cases[] = {
        {0x3150, nullptr, 144, 8, 1, {{144, 15}}, {{144, 8}}},
        {0x31E0, OwnTimingBoard, 0x90, 0, 1, {{0x90, 4}}, {{0x90, 0}}},
        {0x3260, CorrectingBoard, 209, 0x06, 1, {{209, 0x07}}, {{209, 0x06}}},
        {0x3310, nullptr, 209, 0x80, 1, {{209, 0x81}}, {{209, 0x80}}},
        {0x3330, nullptr, 98, 0x10, 1, {{98, 0x11}}, {{98, 0x10}}},
        {0x3260, nullptr, 209, 0x06, 0, {}, {}},  // the board without bit 15
        {0x33C0, CorrectingBoard, 209, 0x06, 0, {}, {}},
        {0x3200, nullptr, 209, 0x06, 0, {}, {}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.product << " available " << c.available);
        CJ5Bench bench;
        J5HEAD head = OpenJ5Head(bench, c.product, [&](CSimFx3Device& device) {
            // A row with nullptr holds an empty std::function, and calling that would throw
            // std::bad_function_call.
            if (c.prepare)
                c.prepare(device);
            device.Fpga().m_Registers[c.reg] = c.before;
            // Only the KP73UV row shows this value in its expected writes, as {0x90, 4}.
            device.m_Eeprom[kUserByte] = 4;
        });
        CRadUvaU3J5Base& camera = *head.camera;
        EXPECT_EQ(camera.IsDefectPixelCorrectionAvailable(), c.available);
        // Off does not mean zero: 0x3150 starts with 8 in its register and must still read as off.
        EXPECT_EQ(camera.GetDefectPixelCorrection(), 0);
        EXPECT_EQ(camera.SetDefectPixelCorrection(1), c.available);
        // The log is compared without clearing it first, so opening the head must leave no writes
        // in it.
        EXPECT_EQ(head.Fpga().m_Writes, c.on);
        EXPECT_EQ(camera.GetDefectPixelCorrection(), c.available);
        // Without this the list for switching off would also hold the writes for switching on.
        head.Fpga().m_Writes.clear();
        EXPECT_EQ(camera.SetDefectPixelCorrection(0), c.available);
        EXPECT_EQ(head.Fpga().m_Writes, c.off);
        EXPECT_EQ(camera.GetDefectPixelCorrection(), 0);
    }
}

// The setter compares the wanted state with the register before it writes, so a repeated request
// succeeds without touching the head.
TEST_F(RadUvaU3J5Features, SwitchingToTheStateTheHeadHoldsWritesNothing)
{
    J5HEAD head = OpenJ5Head(m_Bench, 0x3150, [](CSimFx3Device& device) { device.Fpga().m_Registers[144] = 15; });
    EXPECT_EQ(head.camera->SetDefectPixelCorrection(1), 1);
    EXPECT_TRUE(head.Fpga().m_Writes.empty());
    // 14 shares three set bits with 15, so this fails if the getter tests single bits and not the
    // whole value.
    head.Fpga().m_Registers[144] = 14;  // any other value is off
    EXPECT_EQ(head.camera->GetDefectPixelCorrection(), 0);
}

// The camera is made but not opened, so it has no sensor object. Availability still follows from
// the product id, while switching on works only where the path does not go through the sensor.
TEST_F(RadUvaU3J5Features, WithoutASensorTheProductIdStillDecides)
{
    auto device = m_Bench.Plug(0x31E0, "A");
    auto kp73 = m_Bench.MakeCamera(0x31E0);
    EXPECT_EQ(kp73->IsDefectPixelCorrectionAvailable(), 1);
    EXPECT_EQ(kp73->SetDefectPixelCorrection(0), 1);  // the state already reads off
    // Switching on needs the sensor object to write the level, so it fails here, and the empty log
    // below shows that nothing was sent.
    EXPECT_EQ(kp73->SetDefectPixelCorrection(1), 0);
    EXPECT_TRUE(device->Fpga().m_Writes.empty());

    CJ5Bench bench;
    auto zeltHead = bench.Plug(0x3150, "A");
    auto zelt = bench.MakeCamera(0x3150);
    EXPECT_EQ(zelt->GetDefectPixelCorrection(), 0);
    EXPECT_EQ(zelt->SetDefectPixelCorrection(1), 1);  // the mode register needs only the device
    EXPECT_EQ(zeltHead->Fpga().m_Writes, (FEATURE_HEADWRITES{{144, 15}}));
}

TEST_F(RadUvaU3J5Features, EveryDefectSlotOfAnImx993AnswersZero)
{
    // This board setting enables the correction on 0x3260, so the zeros below come from the
    // product and not from the board.
    J5HEAD head = OpenJ5Head(m_Bench, 0x33C0, CorrectingBoard);
    CRadUvaU3J5Base& camera = *head.camera;
    // A marker value: the three getters that take a pointer must leave it alone when they answer
    // 0.
    int32_t value = 77;
    EXPECT_EQ(camera.IsDefectPixelCorrectionAvailable(), 0);
    EXPECT_EQ(camera.GetDefectPixelCorrection(), 0);
    EXPECT_EQ(camera.SetDefectPixelCorrection(1), 0);
    EXPECT_EQ(camera.IsDefectPixelThresholdAvailable(), 0);
    EXPECT_EQ(camera.SetDefectPixelThreshold(0x1234), 0);
    EXPECT_EQ(camera.GetDefectPixelThreshold(&value), 0);
    EXPECT_EQ(camera.GetDefectPixelThresholdMin(&value), 0);
    EXPECT_EQ(camera.GetDefectPixelThresholdMax(&value), 0);
    EXPECT_EQ(value, 77);
    EXPECT_TRUE(head.Fpga().m_Writes.empty());
}

// ---- the KP73UV head's level and user byte --------------------------------------------------------------

TEST_F(RadUvaU3J5Features, Kp73KeepsTheHeadLevelInAnEmptyUserByte)
{
    // `written` lists the expected EEPROM addresses in order, and `after` is what the user byte
    // holds in the end.
    struct CASE {
        uint8_t userByte;
        std::vector<uint16_t> written;
        uint8_t after;
    };
    // The head's level is 3. A user byte of 0 holds no level and 9 is above the highest level, 8,
    // so both are replaced by 3; 7 is a valid level and stays, with no EEPROM write.
    const CASE cases[] = {{0, {kUserByte}, 3}, {7, {}, 7}, {9, {kUserByte}, 3}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(int(c.userByte));
        CJ5Bench bench;
        J5HEAD head = OpenJ5Head(bench, 0x31E0, [&](CSimFx3Device& device) {
            device.Fpga().m_Registers[0x90] = 3;
            device.m_Eeprom[kUserByte] = c.userByte;
        });
        // The register holds 3, and any level other than 0 counts as on.
        EXPECT_EQ(head.camera->GetDefectPixelCorrection(), 1);
        EXPECT_EQ(head.device->m_EepromWrites, c.written);
        EXPECT_EQ(head.device->m_Eeprom[kUserByte], c.after);
    }
}

TEST_F(RadUvaU3J5Features, Kp73SwitchesOnAtLevelFiveWhenTheUserByteCannotBeRead)
{
    J5HEAD head = OpenJ5Head(m_Bench, 0x31E0, OwnTimingBoard);
    // Set after opening, so that the start-up still reads the EEPROM normally and only the later
    // switch meets the failure.
    head.device->m_UnreadableEeprom = {kUserByte};
    EXPECT_EQ(head.camera->SetDefectPixelCorrection(1), 1);
    EXPECT_EQ(head.Fpga().m_Writes, (FEATURE_HEADWRITES{{0x90, 5}}));
}

// These calls go to the sensor directly, because there the argument is a level and not just on or
// off.
TEST_F(RadUvaU3J5Features, Kp73AboveLevelEightIsRefused)
{
    J5HEAD head = OpenJ5Head(m_Bench, 0x31E0, OwnTimingBoard);
    EXPECT_EQ(head.camera->Sensor()->SetDefectPixelCorrection(9), 0);
    EXPECT_EQ(head.camera->Sensor()->SetDefectPixelCorrection(0x105), 1);  // the low 8 bits: level 5
    // The single entry also proves that the refused 9 wrote nothing.
    EXPECT_EQ(head.Fpga().m_Writes, (FEATURE_HEADWRITES{{0x90, 5}}));
}

TEST_F(RadUvaU3J5Features, Kp73BoardsWithoutOwnTimingSwitchTheLineLength)
{
    J5HEAD head = OpenJ5Head(m_Bench, 0x31E0, [](CSimFx3Device& device) {
        // The word is 0x1010: bit 15 is clear and bit 12 alone has to keep the timing, so the
        // level is the only write.
        Kp73Revision(device, 0x10);  // bit 12: keeps its timing too
    });
    auto* sensor = dynamic_cast<CSensorKP73UV*>(head.camera->Sensor());
    ASSERT_NE(sensor, nullptr);
    EXPECT_EQ(sensor->SetDefectPixelCorrection(2), 1);
    EXPECT_EQ(head.Fpga().m_Writes, (FEATURE_HEADWRITES{{0x90, 2}}));

    CJ5Bench bench;
    J5HEAD plain = OpenJ5Head(bench, 0x31E0, [](CSimFx3Device& device) {
        // The word is 0x0101, with neither bit 15 nor bit 12, so the line length is switched along
        // with the level.
        Kp73Revision(device, 0x01);
        device.Fpga().m_Registers[102] = 0x34;
        // The top two bits are masked off: 0xC5 & 0x3F is 0x05, which with the low byte 0x34 gives
        // 0x0534.
        device.Fpga().m_Registers[103] = 0xC5;  // 14 bits: 0x0534
        // Three busy answers, then ready: the switch must poll register 0x20 four times, as
        // counted below.
        device.Fpga().SetConversion(3, -1);
    });
    sensor = dynamic_cast<CSensorKP73UV*>(plain.camera->Sensor());
    // Taken just before the switch, so that polls made while opening do not count.
    const int32_t busyReads = plain.Fpga().ReadsOf(0x20);
    EXPECT_EQ(sensor->SetDefectPixelCorrection(2), 1);
    // The line length goes out low byte first, 0x0500 = 1280 for on and 0x0230 = 560 for off. The
    // level in 0x90 is written last, after the timing is in place.
    EXPECT_EQ(plain.Fpga().m_Writes, (FEATURE_HEADWRITES{{0xE6, 0x00}, {0xE7, 0x05}, {0xA0, 4}, {0xA0, 8}, {0xE2, 0xA4}, {0xE3, 0x01}, {0xE4, 0}, {0xE5, 0}, {0xA0, 4}, {0x90, 2}}));
    EXPECT_EQ(plain.Fpga().ReadsOf(0x20) - busyReads, 4);
    EXPECT_EQ(sensor->m_HeadLineLength, 0x0534);
    // The shortest exposure follows the line length at 0.1 microseconds a count: 1280 counts give
    // 128 microseconds here, and 560 give 56 after switching off.
    EXPECT_DOUBLE_EQ(sensor->m_Geometry.m_ExposureSecMin, 0.000128);
    plain.Fpga().m_Writes.clear();
    EXPECT_EQ(sensor->SetDefectPixelCorrection(0), 1);
    EXPECT_EQ(plain.Fpga().m_Writes, (FEATURE_HEADWRITES{{0xE6, 0x30}, {0xE7, 0x02}, {0xA0, 4}, {0xA0, 8}, {0xE2, 0xA4}, {0xE3, 0x01}, {0xE4, 0}, {0xE5, 0}, {0xA0, 4}, {0x90, 0}}));
    EXPECT_DOUBLE_EQ(sensor->m_Geometry.m_ExposureSecMin, 0.000056);
}

// A head that never becomes ready must not block the switch: polling ends after a fixed number of
// reads, the old length stays and the level change still succeeds.
TEST_F(RadUvaU3J5Features, Kp73LineLengthKeepsItsValueWhenTheHeadStaysBusy)
{
    J5HEAD head = OpenJ5Head(m_Bench, 0x31E0, [](CSimFx3Device& device) {
        // A revision with bit 15 or bit 12 would skip the line-length path, and the busy register
        // would not be polled by the switch.
        Kp73Revision(device, 0x01);
        device.Fpga().m_Registers[102] = 0x34;
        // Far more busy answers than the 100 polls the switch allows.
        device.Fpga().SetConversion(1000, -1);
    });
    auto* sensor = dynamic_cast<CSensorKP73UV*>(head.camera->Sensor());
    // A value the registers could not produce here, so an unwanted update would show.
    sensor->m_HeadLineLength = 777;
    const int32_t busyReads = head.Fpga().ReadsOf(0x20);
    const int32_t lengthReads = head.Fpga().ReadsOf(102);
    EXPECT_EQ(sensor->SetDefectPixelCorrection(1), 1);
    EXPECT_EQ(head.Fpga().ReadsOf(0x20) - busyReads, 100);
    // After giving up, the length registers are not read at all, since their content is not valid
    // while the head is busy.
    EXPECT_EQ(head.Fpga().ReadsOf(102), lengthReads);
    EXPECT_EQ(sensor->m_HeadLineLength, 777);
}

// Calls the camera's feature methods one after another and looks only at the EEPROM addresses
// written; most results are ignored on purpose.
TEST_F(RadUvaU3J5Features, Kp73WritesNoEepromAddressButTheUserByte)
{
    J5HEAD head = OpenJ5Head(m_Bench, 0x31E0, [](CSimFx3Device& device) {
        device.Fpga().m_Registers[0x90] = 6;
        // 0xFF is above level 8, so the user byte does not count as a stored level.
        device.m_Eeprom[kUserByte] = 0xFF;
    });
    CRadUvaU3J5Base& camera = *head.camera;
    int32_t value = 0;
    uint8_t byte = 0;
    double number = 0.0;
    std::vector<uint8_t> picture(64);
    // Only the low 8 bits are stored: 0x1234 leaves 0x34, which the next call reads back. As 0x34
    // is 52 and above level 8, the correction calls that follow find no valid level either.
    camera.WriteEepromUserByte(0x1234);
    camera.ReadEepromUserByte(&byte);
    camera.IsDefectPixelCorrectionAvailable();
    camera.GetDefectPixelCorrection();
    camera.SetDefectPixelCorrection(0);
    camera.SetDefectPixelCorrection(1);
    camera.IsDefectPixelThresholdAvailable();
    camera.SetDefectPixelThreshold(5);
    camera.GetDefectPixelThreshold(&value);
    camera.GetDefectPixelThresholdMin(&value);
    camera.GetDefectPixelThresholdMax(&value);
    camera.IsSensorTempOffsetAvailable();
    camera.GetSensorTempOffset(&number);
    camera.IsFpgaTemperatureAvailable();
    camera.GetFpgaTemperature(&number);
    camera.IsPatternGeneratorAvailable();
    camera.EnablePatternGenerator(1);
    camera.GetPatternGenerator(&value);
    camera.SetPatternId(2);
    camera.MakeTestPattern(picture.data(), picture.size());
    camera.GetTemperature(&number);
    // Without a single write the loop below would pass without checking anything.
    ASSERT_FALSE(head.device->m_EepromWrites.empty());
    for (uint16_t address : head.device->m_EepromWrites)
        EXPECT_EQ(address, kUserByte);
    EXPECT_EQ(byte, 0x34);
}

// The start-up and the correction switch read one revision word, register
// 0x13 (19) its high byte: a board marked in register 19 runs slower from
// the start and keeps its line timing when the correction switches; one
// marked only in register 18 does neither.
TEST_F(RadUvaU3J5Features, Kp73RevisionWordHasRegister19AsItsHighByteForEveryCaller)
{
    // `variant` marks a board that must run at the slower clock and keep its line timing.
    struct CASE {
        uint8_t reg18;
        uint8_t reg19;
        bool variant;
    };
    // Each pair is tried both ways round. 0x90 in register 19 gives the word 0x9000, with bits 15
    // and 12 set; in register 18 it gives 0x0090, with neither, so swapped bytes fail the test.
    const CASE cases[] = {
        {0x00, 0x90, true}, {0x00, 0x10, true}, {0x01, 0x80, true},
        {0x90, 0x00, false}, {0x10, 0x00, false}, {0x80, 0x01, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.reg18) << " " << int(c.reg19));
        CJ5Bench bench;
        J5HEAD head = OpenJ5Head(bench, 0x31E0, [&](CSimFx3Device& device) {
            // The start-up has to find the head, or the pixel clock checked below would not
            // reflect the revision word.
            PresentKp73Head(device);
            device.Fpga().m_Registers[18] = c.reg18;
            device.Fpga().m_Registers[19] = c.reg19;
        });
        auto* sensor = dynamic_cast<CSensorKP73UV*>(head.camera->Sensor());
        ASSERT_NE(sensor, nullptr);
        EXPECT_EQ(sensor->m_Geometry.m_PixelClockKHz, c.variant ? 25000 : 50000);
        uint16_t word = 0;
        EXPECT_EQ(sensor->GetBoardRevisionWord(&word), 1);
        EXPECT_EQ(word, c.reg19 << 8 | c.reg18);
        const int32_t revisionReads = head.Fpga().ReadsOf(18);
        EXPECT_EQ(sensor->SetDefectPixelCorrection(3), 1);
        // The low byte of the new line length, {0xE6, 0x00}, is the sign that the timing was
        // switched; boards that keep their timing never send it.
        const bool switched = std::find(head.Fpga().m_Writes.begin(), head.Fpga().m_Writes.end(),
                                        std::pair<uint8_t, uint8_t>{0xE6, 0x00}) != head.Fpga().m_Writes.end();
        EXPECT_EQ(switched, !c.variant);
        EXPECT_EQ(head.Fpga().ReadsOf(18), revisionReads);  // kept from the start-up
    }
}

// Up to 10 attempts 100 ms apart at each caller while no read has answered.
TEST_F(RadUvaU3J5Features, Kp73RevisionWordIsTriedTenTimesUntilItIsRead)
{
    // Each -1 is a failed read. Fifteen of them outlast the ten attempts of the first caller and
    // five of the second.
    std::vector<int32_t> script(15, -1);
    script.push_back(0x00);
    uint32_t start = 0;
    J5HEAD head = OpenJ5Head(m_Bench, 0x31E0, [&](CSimFx3Device& device) {
        PresentKp73Head(device);
        device.Fpga().Script(18, script);
        // With the 0x00 that finally answers for register 18, the word becomes 0x8000, so bit 15
        // is set.
        device.Fpga().m_Registers[19] = 0x80;
        start = m_Bench.m_Fx3.m_Clock.Now();
    });
    auto* sensor = dynamic_cast<CSensorKP73UV*>(head.camera->Sensor());
    ASSERT_NE(sensor, nullptr);
    // Ten for the variant test, which gives up (the plain board's timing),
    // six more for the board-information check, which reads bit 15 at its
    // sixth attempt and keeps the word.
    EXPECT_EQ(head.Fpga().ReadsOf(18), 16);
    EXPECT_EQ(sensor->m_Geometry.m_PixelClockKHz, 50000);
    // 14 pauses of 100 ms make 1400 ms; no pause follows the tenth failure or the successful read.
    EXPECT_GE(m_Bench.m_Fx3.m_Clock.Now() - start, 1400u);  // nine pauses, then five

    EXPECT_EQ(sensor->SetDefectPixelCorrection(3), 1);
    // The word is kept once it has been read, so the switch does not touch register 18 again.
    EXPECT_EQ(head.Fpga().ReadsOf(18), 16);
    EXPECT_EQ(head.Fpga().m_Writes, (FEATURE_HEADWRITES{{0x90, 3}}));  // bit 15 kept: timing kept
}

// ---- threshold --------------------------------------------------------------------------------------------

TEST_F(RadUvaU3J5Features, ThresholdOrderAndMaximumByProductId)
{
    struct CASE {
        uint16_t product;
        FEATURE_HEADWRITES written;
        int32_t max;
    };
    // 0x1234 is split into 0x12 for register 210 and 0x34 for register 208. 0x3310 takes the high
    // byte first and then a 1 in register 209; the other two take the low byte first and need no
    // third write.
    const CASE cases[] = {
        {0x3310, {{210, 0x12}, {208, 0x34}, {209, 1}}, 4095},
        {0x3370, {{208, 0x34}, {210, 0x12}}, 0xFFFF},
        {0x3290, {{208, 0x34}, {210, 0x12}}, 0xFFFF},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.product);
        CJ5Bench bench;
        J5HEAD head = OpenJ5Head(bench, c.product, CorrectingBoard);
        CRadUvaU3J5Base& camera = *head.camera;
        // Set after opening; 0x3310 must still write a plain 1 here, whereas its correction switch
        // would keep the 0x80.
        head.Fpga().m_Registers[209] = 0x80;
        int32_t untouched = -5;
        EXPECT_EQ(camera.IsDefectPixelThresholdAvailable(), 1);
        EXPECT_EQ(camera.SetDefectPixelThreshold(0x1234), 1);
        EXPECT_EQ(head.Fpga().m_Writes, c.written);
        int32_t threshold = 0;
        EXPECT_EQ(camera.GetDefectPixelThreshold(&threshold), 1);
        EXPECT_EQ(threshold, 0x1234);
        // The limits come back as the return value and the pointer is not written, which is why
        // `untouched` must still be -5.
        EXPECT_EQ(camera.GetDefectPixelThresholdMax(&untouched), c.max);
        EXPECT_EQ(camera.GetDefectPixelThresholdMin(&untouched), 0);
        EXPECT_EQ(untouched, -5);
    }
}

TEST_F(RadUvaU3J5Features, ThresholdFollowsTheCorrectionOnImx99xAndFailsOnAFailedStep)
{
    J5HEAD head = OpenJ5Head(m_Bench, 0x3370);  // no bit 15: no correction, no threshold
    int32_t threshold = -1;
    EXPECT_EQ(head.camera->SetDefectPixelThreshold(0x1234), 0);
    EXPECT_EQ(head.camera->GetDefectPixelThreshold(&threshold), 0);
    EXPECT_EQ(head.camera->GetDefectPixelThresholdMax(nullptr), 0);
    EXPECT_TRUE(head.Fpga().m_Writes.empty());

    CJ5Bench bench;
    J5HEAD line = OpenJ5Head(bench, 0x3310);
    // One failed read of the high byte is enough to fail the call, and the caller's variable keeps
    // its -1 because no partial value is stored.
    line.Fpga().Script(210, {-1});
    EXPECT_EQ(line.camera->GetDefectPixelThreshold(&threshold), 0);
    EXPECT_EQ(threshold, -1);
}

// ---- test pattern ----------------------------------------------------------------------------------------

namespace {

// A sensor chip that keeps the test clock's time of each write.
class CTimedChip : public CSimSensorChip {
public:
    explicit CTimedChip(CFakeClock& clock) : CSimSensorChip(2, 1), m_Clock(clock) {}
    bool Write(const uint8_t* data, size_t count) override
    {
        // A time is noted only when the base class has logged a write, so that m_Times keeps step
        // with m_Writes.
        const size_t before = m_Writes.size();
        const bool written = CSimSensorChip::Write(data, count);
        if (m_Writes.size() > before)
            m_Times.push_back(m_Clock.Now());
        return written;
    }
    // Not owned: the clock belongs to the bench, which has to outlive the chip's use.
    CFakeClock& m_Clock;
    std::vector<uint32_t> m_Times;
};

}  // namespace

TEST_F(RadUvaU3J5Features, PatternIdsReachTheSensorsGeneratorInOrder)
{
    struct CASE {
        int32_t id;
        uint32_t selector;
    };
    // The selector is id - 1 for 1, 2 and 9 (9 gives 8), the id itself for 10 and 11, and 0 for
    // 12.
    const CASE cases[] = {{9, 8}, {10, 10}, {2, 1}, {11, 11}, {1, 0}, {12, 0}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.id);
        CJ5Bench bench;
        auto chip = std::make_shared<CTimedChip>(bench.m_Fx3.m_Clock);
        J5HEAD head = OpenJ5Head(bench, 0x33E0, [&](CSimFx3Device& device) { device.AddI2cDevice(0x48, chip); });
        // Both lists are cleared together, dropping the start-up writes; clearing only one would
        // break their pairing by index.
        chip->m_Writes.clear();
        chip->m_Times.clear();
        EXPECT_EQ(head.camera->SetPatternId(c.id), 1);
        EXPECT_EQ(head.camera->EnablePatternGenerator(1), 1);
        // The last six writes (gain and black level may come first).
        using SENSORWRITES = std::vector<std::pair<uint32_t, uint32_t>>;
        // Register 512 is set to 1 before the other writes and back to 0 after them, and the
        // selector is in place before 1872 turns the generator on.
        const SENSORWRITES expected{{512, 1}, {1824, 31}, {1856, 0}, {1873, c.selector}, {1872, 5}, {512, 0}};
        // Guards the iterator arithmetic below, which would run before the start of a shorter
        // list.
        ASSERT_GE(chip->m_Writes.size(), 6u);
        const SENSORWRITES last(chip->m_Writes.end() - 6, chip->m_Writes.end());
        EXPECT_EQ(last, expected);
        // Six writes have five gaps, and each must be at least 10 ms on the test clock.
        for (size_t i = chip->m_Times.size() - 5; i < chip->m_Times.size(); ++i)
            EXPECT_GE(chip->m_Times[i] - chip->m_Times[i - 1], 10u);
        int32_t on = 0;
        EXPECT_EQ(head.camera->GetPatternGenerator(&on), 1);
        EXPECT_EQ(on, 1);
        chip->m_Writes.clear();
        EXPECT_EQ(head.camera->EnablePatternGenerator(0), 1);
        // Exactly six this time: switching off sends the same sequence without any gain or black
        // level writes, with selector 0 and the value 2 in 1872.
        ASSERT_EQ(chip->m_Writes.size(), 6u);
        EXPECT_EQ(chip->m_Writes[3], (std::pair<uint32_t, uint32_t>{1873, 0}));
        EXPECT_EQ(chip->m_Writes[4], (std::pair<uint32_t, uint32_t>{1872, 2}));
        EXPECT_EQ(head.camera->GetPatternGenerator(&on), 1);
        EXPECT_EQ(on, 0);
    }
}

TEST_F(RadUvaU3J5Features, LineHeadPatternIsOneCommandAndItsStateIsKept)
{
    J5HEAD head = OpenJ5Head(m_Bench, 0x3310);
    // Drops the commands sent while opening, so that the count below covers the switch alone.
    head.Fpga().m_Commands.clear();
    EXPECT_EQ(head.camera->IsPatternGeneratorAvailable(), 1);
    EXPECT_EQ(head.camera->EnablePatternGenerator(1), 1);
    ASSERT_EQ(head.Fpga().m_Commands.size(), 1u);
    EXPECT_EQ(head.Fpga().m_Commands[0].reg, 0xF1000020u);
    EXPECT_EQ(head.Fpga().m_Commands[0].value, 0u);
    int32_t on = 0;
    EXPECT_EQ(head.camera->GetPatternGenerator(&on), 1);
    EXPECT_EQ(on, 1);
    uint8_t picture[16] = {};
    EXPECT_EQ(head.camera->MakeTestPattern(picture, sizeof picture), 0);  // no expected picture
    head.camera->Close();  // the state returns to off
    // The getter still succeeds on a closed camera, because it answers from the kept state and
    // does not ask the head.
    EXPECT_EQ(head.camera->GetPatternGenerator(&on), 1);
    EXPECT_EQ(on, 0);
}

TEST_F(RadUvaU3J5Features, ProductsWithoutAGeneratorRefuseEveryPatternSlot)
{
    J5HEAD head = OpenJ5Head(m_Bench, 0x3150);
    // Marker values here and in the picture show that refused calls do not write to the caller's
    // memory.
    int32_t on = 9;
    uint8_t picture[4] = {1, 2, 3, 4};
    EXPECT_EQ(head.camera->IsPatternGeneratorAvailable(), 0);
    EXPECT_EQ(head.camera->SetPatternId(2), 0);
    EXPECT_EQ(head.camera->EnablePatternGenerator(1), 0);
    EXPECT_EQ(head.camera->GetPatternGenerator(&on), 0);
    EXPECT_EQ(head.camera->MakeTestPattern(picture, sizeof picture), 0);
    EXPECT_EQ(on, 9);
    EXPECT_EQ(picture[0], 1);
}

TEST_F(RadUvaU3J5Features, ExpectedPictureOfTheCamerasRegion)
{
    J5HEAD head = OpenJ5Head(m_Bench, 0x33E0);
    // The region is set directly in the geometry: 6 x 2 pixels at one byte each need exactly 12
    // bytes.
    head.camera->Sensor()->m_Geometry.m_RoiWidth = 6;
    head.camera->Sensor()->m_Geometry.m_RoiHeight = 2;
    head.camera->SetPatternId(2);
    // One byte more than the picture needs; the last one shows a write past the end.
    uint8_t picture[13];
    std::memset(picture, 0x11, sizeof picture);
    // One byte short: the size is checked before anything is written, so no partial picture
    // appears.
    EXPECT_EQ(head.camera->MakeTestPattern(picture, 11), 0);
    EXPECT_EQ(picture[0], 0x11);
    EXPECT_EQ(head.camera->MakeTestPattern(picture, 12), 1);
    const uint8_t row[6] = {0xFF, 0x55, 0xAA, 0x00, 0xFF, 0x55};
    EXPECT_EQ(std::memcmp(picture, row, 6), 0);
    // Each row starts the four-column pattern afresh. Since 6 is not a multiple of 4, a pattern
    // running on across rows would start this one with 0xAA.
    EXPECT_EQ(std::memcmp(picture + 6, row, 6), 0);
    EXPECT_EQ(picture[12], 0x11);
}

TEST(J5TestPattern, ColumnsByIdAndDepth)
{
    struct CASE {
        int32_t id;
        int32_t bytesPerPixel;
        std::vector<uint16_t> row;  // 18 columns
    };
    // Id 2 repeats every four columns; id 3 holds each value for two columns and shows its first
    // value again at column 16. The one-byte values are the 12-bit ones shifted right by 4: 3132
    // >> 4 is 195, or 0xC3.
    const CASE cases[] = {
        {2, 1, {0xFF, 0x55, 0xAA, 0x00, 0xFF, 0x55, 0xAA, 0x00, 0xFF, 0x55, 0xAA, 0x00, 0xFF, 0x55, 0xAA, 0x00, 0xFF, 0x55}},
        {2, 2, {4095, 1365, 2730, 0, 4095, 1365, 2730, 0, 4095, 1365, 2730, 0, 4095, 1365, 2730, 0, 4095, 1365}},
        {3, 1, {0xFF, 0xFF, 0xFC, 0xFC, 0xC3, 0xC3, 0x33, 0x33, 0xAA, 0xAA, 0x55, 0x55, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {3, 2, {4095, 4095, 4032, 4032, 3132, 3132, 819, 819, 2730, 2730, 1365, 1365, 0, 0, 4095, 4095, 4095, 4095}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " at " << c.bytesPerPixel);
        // Exactly the size of the picture, so the size check is also tried at its limit.
        std::vector<uint8_t> picture(18 * 3 * size_t(c.bytesPerPixel));
        ASSERT_EQ(MakeJ5TestPattern(c.id, 18, 3, c.bytesPerPixel, picture.data(), picture.size()), 1);
        for (size_t y = 0; y < 3; ++y) {
            for (size_t x = 0; x < 18; ++x) {
                const uint8_t* at = &picture[(y * 18 + x) * size_t(c.bytesPerPixel)];
                // Two-byte pixels are stored low byte first: 4095 lies in memory as 0xFF, 0x0F.
                const uint16_t value = c.bytesPerPixel == 2 ? uint16_t(at[0] | at[1] << 8) : at[0];
                EXPECT_EQ(value, c.row[x]) << x << "," << y;
            }
        }
    }
}

TEST(J5TestPattern, RefusalsLeaveTheBufferUntouched)
{
    // A 2 x 2 picture at two bytes per pixel fits the 8 bytes exactly, so only the id can cause
    // the refusal. 9 and 11 are valid generator ids but have no expected picture.
    for (int32_t id : {0, 1, 4, 9, 11, 12, -1}) {
        uint8_t picture[8] = {7, 7, 7, 7, 7, 7, 7, 7};
        EXPECT_EQ(MakeJ5TestPattern(id, 2, 2, 2, picture, sizeof picture), 0) << id;
        EXPECT_EQ(picture[0], 7);
    }
    uint8_t picture[8] = {7, 7, 7, 7, 7, 7, 7, 7};
    // One byte less than the 8 needed.
    EXPECT_EQ(MakeJ5TestPattern(2, 2, 2, 2, picture, 7), 0);
    // A negative size is refused rather than turned into a huge unsigned byte count.
    EXPECT_EQ(MakeJ5TestPattern(2, -2, 2, 1, picture, 8), 0);
    EXPECT_EQ(MakeJ5TestPattern(2, 2, 2, 3, picture, 8), 0);
    EXPECT_EQ(MakeJ5TestPattern(2, 2, 2, 1, nullptr, 8), 0);
    EXPECT_EQ(picture[6], 7);
    // Zero rows need zero bytes, so even a buffer size of 0 is enough: the call succeeds and
    // writes nothing.
    EXPECT_EQ(MakeJ5TestPattern(3, 4, 0, 2, picture, 0), 1);  // an empty region
    EXPECT_EQ(picture[0], 7);
}
