// Sensor lists whose rows come from the camera data files: what a file must
// hold to be sent, and what is sent.
#include "drivers/usb2/link/Usb2RegisterLists.h"
#include "platform/Sleep.h"
#include "tests/support/CameraDataFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

using namespace zmtest;

namespace {

// Unlike the rig's SENSORWRITE, equality here includes the time, so comparing an entry also checks
// when it was sent.
struct SENT {
    uint16_t address;
    uint32_t value;
    uint32_t time;
    bool operator==(const SENT&) const = default;
};

// The clock is global because the sleep hook is a plain function pointer and cannot carry a sensor
// object. Sleeping only adds to it, so the tests never really wait.
uint32_t g_Clock = 0;
void TestSleep(uint32_t ms)
{
    g_Clock += ms;
}

// A sensor's register file behind a model's access; every write is logged
// with the test clock.
class CListSensor {
public:
    CListSensor()
    {
        // Each new sensor restarts the shared clock, even while an earlier one is still alive.
        // Times of the earlier sensor must be collected before the next is made.
        g_Clock = 0;
        SetSleepFunction(&TestSleep);
        m_Access.write = [this](uint16_t reg, uint32_t value) {
            m_Registers[reg] = value;
            m_Sent.push_back({reg, value, g_Clock});
            return 1;
        };
        // Both kinds of write share one log, so m_Sent shows the full order whichever of them a
        // list uses.
        m_Access.writeRaw = m_Access.write;
        // A register that was never set reads as 0.
        m_Access.read = [this](uint16_t reg, uint32_t* value) {
            *value = m_Registers[reg];
            return 1;
        };
    }
    ~CListSensor() { SetSleepFunction(nullptr); }
    // The access functions capture this, so a copy would go on writing into the original's
    // registers and log.
    CListSensor(const CListSensor&) = delete;
    CListSensor& operator=(const CListSensor&) = delete;

    // TEST takes the place of the camera's base name, which is why the files are called TEST-E.txt
    // and the like. The result is true only if the file passed the shape check and the list was
    // sent.
    bool Send(USB2LIST list) { return SendUsb2List("TEST", Usb2ListShape(list), m_Access); }

    USB2PROGRAMMEACCESS m_Access;
    std::map<uint16_t, uint32_t> m_Registers;
    std::vector<SENT> m_Sent;
};

std::string HexText(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

// List E as a camera would need it: 43 writes, the given ones in place.
CameraDataRows ListE()
{
    // The row positions matter to the tests: 0 is the opening write, 1 to 39 are fillers at 0x3100
    // to 0x314C, and 40 to 44 are the given closing rows. That makes 45 rows, 43 plain writes and
    // two set rows.
    CameraDataRows rows{{"0x301a", 4304}};
    for (uint32_t i = 0; i < 39; ++i)
        rows.push_back({HexText(0x3100 + 2 * i), i});
    rows.push_back({"0x301a", 4312});
    // A set row ORs its value into what the register already holds: 0x0301 with 0x80 becomes
    // 0x0381.
    rows.push_back({"set0x3080", 0x80});
    rows.push_back({"0x301a", 4316});
    rows.push_back({"set0x3016", 0x101});
    rows.push_back({"0x301a", 4572});
    return rows;
}

// A readout-mode list of the NH82 with count writes.
CameraDataRows ModeList(int32_t mode, size_t count)
{
    // Each row holds width and height, high byte first, for registers 0x3808 to 0x380B. Mode 5 is
    // 0x0280 by 0x01E0, which is 640 by 480. The mode indexes the table unchecked and must be 0 to
    // 6.
    static const uint32_t kSizes[7][4] = {{0x0A, 0x20, 0x07, 0x98}, {0x07, 0x80, 0x04, 0x38},
                                          {0x05, 0x00, 0x03, 0xC0}, {0x05, 0x00, 0x03, 0xC0},
                                          {0x05, 0x00, 0x02, 0xD0}, {0x02, 0x80, 0x01, 0xE0},
                                          {0x01, 0x40, 0x00, 0xF0}};
    CameraDataRows rows{{"0x3008", 0x82}, {"0x3008", mode == 4 ? 0x82u : 0x42u}};
    for (uint32_t r = 0; r < 4; ++r)
        rows.push_back({HexText(0x3808 + r), kSizes[mode][r]});
    // Fillers leave room for the two closing rows, so the list has exactly count rows as long as
    // count is at least 8. Their addresses follow the row index from 0x3606 and, at the counts
    // used here, stay below the size registers.
    while (rows.size() + 2 < count)
        rows.push_back({HexText(0x3600 + uint32_t(rows.size())), 1});
    rows.push_back({"0x3008", 2});
    rows.push_back({"0x3400", 0});
    return rows;
}

}  // namespace

TEST(Usb2RegisterList, ListEIsSentInFileOrderWithItsReadModifyWrites)
{
    CCameraDataHome home;
    home.Write("TEST-E.txt", CameraDataText(ListE()));
    CListSensor sensor;
    // The presets hold bits that the set rows do not, so the values sent later show old and new
    // bits together.
    sensor.m_Registers[0x3080] = 0x0301;
    sensor.m_Registers[0x3016] = 0x0010;
    ASSERT_TRUE(sensor.Send(USB2LIST::E));
    ASSERT_EQ(sensor.m_Sent.size(), 45u);
    EXPECT_EQ(sensor.m_Sent.front(), (SENT{0x301A, 4304, 0}));
    EXPECT_EQ(sensor.m_Sent[41], (SENT{0x3080, 0x0381, 0}));
    EXPECT_EQ(sensor.m_Sent[43], (SENT{0x3016, 0x0111, 0}));
    EXPECT_EQ(sensor.m_Sent.back(), (SENT{0x301A, 4572, 0}));
}

TEST(Usb2RegisterList, AListWhoseFileIsMissingOrOutOfShapeSendsNothing)
{
    struct CASE {
        const char* what;
        CameraDataRows rows;  // empty: no file
    };
    CameraDataRows shorter = ListE();
    // Row 3 is a filler, so only the number of writes is wrong.
    shorter.erase(shorter.begin() + 3);
    CameraDataRows wrongFirst = ListE();
    wrongFirst.front().second = 4312;
    CameraDataRows noSet = ListE();
    noSet.erase(noSet.begin() + 41);
    CameraDataRows setTwice = ListE();
    setTwice.insert(setTwice.begin() + 5, {"set0x3080", 0x80});
    CameraDataRows outOfOrder = ListE();
    // Both rows write 0x301a, with 4312 and 4316. Count and addresses stay right, and only the
    // order of the values gives the fault away.
    std::swap(outOfOrder[40], outOfOrder[42]);
    CameraDataRows wide = ListE();
    wide[2].first = "0x12345";
    CameraDataRows named = ListE();
    named[2].first = "step2";
    CameraDataRows signedAddress = ListE();
    // A lenient parser such as strtoul would take +5 as a number, so the sign has to be refused
    // explicitly.
    signedAddress[2].first = "0x+5";
    const CASE cases[] = {{"no file", {}},          {"42 writes", shorter},     {"first row", wrongFirst},
                          {"a set missing", noSet}, {"a set twice", setTwice}, {"given rows out of order", outOfOrder},
                          {"a 17-bit address", wide}, {"a step name", named}, {"a signed address", signedAddress}};
    for (const CASE& c : cases) {
        CCameraDataHome home;
        if (!c.rows.empty())
            home.Write("TEST-E.txt", CameraDataText(c.rows));
        CListSensor sensor;
        EXPECT_FALSE(sensor.Send(USB2LIST::E)) << c.what;
        // Some of the faults sit near the end of the list, so an empty log shows that the whole
        // file is checked before the first write.
        EXPECT_TRUE(sensor.m_Sent.empty()) << c.what;
    }
}

TEST(Usb2RegisterList, ModeListsCarryTheirOutputSizeAndLength)
{
    struct CASE {
        int32_t mode;
        size_t count;
        bool sent;
    };
    // Modes 0 and 6 end with the code's seven-row block, which counts in
    // the 87 to 124 writes.
    const CASE cases[] = {{5, 87, true},  {5, 124, true}, {5, 86, false}, {5, 125, false}, {4, 100, true},
                          {0, 80, true},  {0, 117, true}, {0, 118, false}, {6, 79, false}};
    for (const CASE& c : cases) {
        CCameraDataHome home;
        const std::string name = "TEST-H" + std::to_string(c.mode) + ".txt";
        home.Write(name, CameraDataText(ModeList(c.mode, c.count)));
        CListSensor sensor;
        EXPECT_EQ(sensor.Send(Usb2ModeList(c.mode)), c.sent) << c.mode << " " << c.count;
        if (c.sent && c.mode == 5) {
            EXPECT_EQ(sensor.m_Registers[0x3808], 2u);
            EXPECT_EQ(sensor.m_Registers[0x3809], 0x80u);
            EXPECT_EQ(sensor.m_Registers[0x380A], 1u);
            EXPECT_EQ(sensor.m_Registers[0x380B], 0xE0u);
        }
    }
    CameraDataRows wrongSize = ModeList(5, 90);
    // Row 3 is the low byte of the width. Ninety writes are within the allowed length, so the size
    // alone causes the refusal.
    wrongSize[3].second = 0x81;
    CCameraDataHome home;
    home.Write("TEST-H5.txt", CameraDataText(wrongSize));
    CListSensor sensor;
    EXPECT_FALSE(sensor.Send(USB2LIST::H5));
    const auto end0 = Usb2ModeEndBlock(0);
    ASSERT_EQ(end0.size(), 7u);
    EXPECT_EQ(end0.front(), Usb2Row(0x3818, 0xC0));
    EXPECT_EQ(Usb2ModeEndBlock(6).back(), Usb2Row(0x3010, 0x70));
    EXPECT_TRUE(Usb2ModeEndBlock(3).empty());
}

TEST(Usb2RegisterList, RevisionListsPauseLongerAfterTheCommonControlRegister)
{
    CCameraDataHome home;
    home.Write("TEST-J40.txt", CameraDataText({{"0x12", 0x80}, {"0x11", 1}, {"0x13", 2}, {"0x14", 3}, {"0x12", 0x20},
                                               {"0x15", 4}, {"0x16", 5}, {"0x17", 6}, {"0x18", 7}}));
    CListSensor sensor;
    ASSERT_TRUE(sensor.Send(USB2LIST::J40));
    std::vector<uint32_t> times;
    for (const SENT& sent : sensor.m_Sent)
        times.push_back(sent.time);
    // The pause follows the write: 100 ms after register 0x12, 10 ms after the others. The second
    // 0x12 goes out at 130, so the next write comes at 230.
    EXPECT_EQ(times, (std::vector<uint32_t>{0, 100, 110, 120, 130, 230, 240, 250, 260}));
    CCameraDataHome other;
    other.Write("TEST-J41.txt", CameraDataText({{"0x12", 0x80}, {"0x12", 0x20}, {"0x1", 0x100}, {"0x2", 1}, {"0x3", 1},
                                                {"0x4", 1}, {"0x5", 1}, {"0x6", 1}, {"0x7", 1}}));
    CListSensor wide;
    EXPECT_FALSE(wide.Send(USB2LIST::J41)) << "an 8-bit sensor takes no 0x100";
}

TEST(Usb2RegisterList, TheStartUpListOfTheRk64EndsWithItsGivenRows)
{
    CameraDataRows rows{{"0x300", 4}, {"0x302", 2}, {"0x304", 1}, {"0x306", 0x30}, {"0x308", 8}, {"0x30a", 2},
                        {"0x3016", 290}};
    for (uint32_t a = 0x3E40; a <= 0x3EEC; a += 2)
        rows.push_back({HexText(a), a & 0xFF});
    // Registers 0x306 and 0x3016 were already written above with 0x30 and 290. Their final values,
    // 16 and 289, can only come from these closing rows being sent last. Register 774 below is
    // 0x306 in decimal.
    rows.push_back({"0x306", 0x10});
    rows.push_back({"0x3016", 289});
    CCameraDataHome home;
    home.Write("TEST-MIR_InitRegister.txt", CameraDataText(rows));
    CListSensor sensor;
    ASSERT_TRUE(sensor.Send(USB2LIST::MirInitRegister));
    EXPECT_EQ(sensor.m_Registers[0x3016], 289u);
    EXPECT_EQ(sensor.m_Registers[774], 16u);
    // The same rows with the last two exchanged: nothing but the order changes, and that is enough
    // for the list to be refused unsent. A fresh sensor is used so that its log starts empty.
    std::swap(rows[rows.size() - 1], rows[rows.size() - 2]);
    home.Write("TEST-MIR_InitRegister.txt", CameraDataText(rows));
    CListSensor again;
    EXPECT_FALSE(again.Send(USB2LIST::MirInitRegister));
    EXPECT_TRUE(again.m_Sent.empty());
}
