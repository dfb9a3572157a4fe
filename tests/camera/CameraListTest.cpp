// Camera discovery over simulated devices of every family.
#include "camera/CameraList.h"

#include "camera/DiskCameraPatterns.h"
#include "camera/GuidString.h"
#include "drivers/j5/ZorCy3Cam.h"
#include "tests/support/FakeDiscovery.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace zmtest;

namespace {

// Scans simulated devices with CCameraList::Enumerate and compares the whole result, in order,
// with a list written out in the test. A test first fills CFakeDiscovery, then scans; Seen copies
// the entries into SEEN values, whose defaulted == checks interface, kind, unit and name at once.
// The last tests leave the list aside and check the disk pattern table, the GUID parser and the
// count of devices by name directly.
struct SEEN {
    int32_t interfaceKind;
    int32_t kind;
    int32_t unit;
    std::u16string name;
    bool operator==(const SEEN&) const = default;
};

// GoogleTest finds this operator by itself and prints SEEN values with it when a comparison fails.
// The name is narrowed unit by unit, which is right for ASCII names only. std::dec must follow the
// hexadecimal interface kind, or kind and unit would print in hexadecimal too.
std::ostream& operator<<(std::ostream& out, const SEEN& s)
{
    return out << "{" << std::hex << s.interfaceKind << std::dec << ", " << s.kind << ", " << s.unit << ", "
               << std::string(s.name.begin(), s.name.end()) << "}";
}

// Copies the values out, so a result stays valid after a later Enumerate has replaced the entries.
std::vector<SEEN> Seen(const CCameraList& list)
{
    std::vector<SEEN> seen;
    for (const CAMERALISTENTRY& e : list.m_Entries)
        seen.push_back({e.InterfaceKind, e.CameraKind, e.UnitNumber, std::u16string(e.DisplayName)});
    return seen;
}

// GoogleTest builds a new fixture for each TEST_F, so no device carries over. The fake is declared
// before the list and therefore exists before it and is destroyed after it.
class CameraList : public ::testing::Test {
protected:
    // Uses EXPECT rather than ASSERT because the fatal macros return without a value and do not
    // compile in a function that returns one.
    std::vector<SEEN> Discover()
    {
        const int32_t count = m_List.Enumerate();
        EXPECT_EQ(count, m_List.m_EntryCount);
        EXPECT_EQ(size_t(count), m_List.m_Entries.size());
        return Seen(m_List);
    }

    CFakeDiscovery m_Fake;
    CCameraList m_List;
};

TEST_F(CameraList, NothingAttachedFindsNothing)
{
    EXPECT_EQ(m_List.Enumerate(), 0);
    EXPECT_TRUE(m_List.m_Entries.empty());
}

// The devices are added in exactly the reverse of the expected order, so the order must come from
// the scan and not from the order of attachment.
TEST_F(CameraList, FamiliesComeInTheirOrder)
{
    m_Fake.m_Fx3Cameras = {{0x3150, "Y54ZELT"}};
    m_Fake.SetRoicBoards(1);
    m_Fake.m_VideoNames = {u"Cam"};
    m_Fake.AddUsb2Unit("RUvoY26ZELT", 0);
    m_Fake.AddDiskCamera("QH32");
    const std::vector<SEEN> expected = {
        {CAMIF_USB3DISK, 34, 0, u"USB3.0 - RADUVA-QH32"},
        {CAMIF_USB2DRIVER, 3, 0, u"USB2.0 - RADUVA-Y26ZELT"},
        {CAMIF_DIRECTSHOW, 1, 0, u"Cam"},
        {CAMIF_ROIC, 2, 0, u"USB2.0 - RADUVA-QK75REDE"},
        {CAMIF_USB3J5, 9, 0, u"Y54ZELT"},
    };
    EXPECT_EQ(Discover(), expected);
    // A second scan replaces the list.
    EXPECT_EQ(Discover(), expected);
}

// Units are added as 4, 2, 1, 0. Unit 2 drops out because it cannot be opened and unit 0 because
// of its name, which leaves 1 and 4, sorted.
TEST_F(CameraList, Usb2UnitsThatAnswerInRisingOrder)
{
    m_Fake.AddUsb2Unit("RUvoY42ZELT", 4);
    m_Fake.AddUsb2Unit("RUvoY42ZELT", 2, false);  // present but libusb cannot open it
    m_Fake.AddUsb2Unit("RUvoY42ZELT", 1);
    m_Fake.AddUsb2Unit("SomethingElse", 0);
    const std::vector<SEEN> expected = {
        {CAMIF_USB2DRIVER, 4, 1, u"USB2.0 - RADUVA-Y42ZELT"},
        {CAMIF_USB2DRIVER, 4, 4, u"USB2.0 - RADUVA-Y42ZELT"},
    };
    EXPECT_EQ(Discover(), expected);
    // ProbeUnits takes a camera kind, returns how many units answered and leaves their numbers at
    // the front of m_ProbedUnits.
    EXPECT_EQ(m_List.ProbeUnits(4), 2);
    EXPECT_EQ(m_List.m_ProbedUnits[0], 1);
    EXPECT_EQ(m_List.m_ProbedUnits[1], 4);
    EXPECT_EQ(m_List.ProbeUnits(9), 0);  // a row without a driver
}

// The nameless device makes no entry but still uses up its position: "Third" is unit 2, not 1.
TEST_F(CameraList, VideoDevicesKeepTheirPositions)
{
    m_Fake.m_VideoNames = {u"First", u"", u"Third"};
    const std::vector<SEEN> expected = {
        {CAMIF_DIRECTSHOW, 1, 0, u"First"},
        {CAMIF_DIRECTSHOW, 1, 2, u"Third"},
    };
    EXPECT_EQ(Discover(), expected);
}

TEST_F(CameraList, TwoRoicBoards)
{
    m_Fake.SetRoicBoards(2);
    const std::vector<SEEN> expected = {
        {CAMIF_ROIC, 2, 0, u"USB2.0 - RADUVA-QK75REDE"},
        {CAMIF_ROIC, 2, 1, u"USB2.0 - RADUVA-QK75REDE"},
    };
    EXPECT_EQ(Discover(), expected);
}

// The third camera is the second with id 0x3150 and becomes unit 1, while 0x3170 starts again at
// 0. Id 0x1234 gets no entry, yet it is among the four resets.
TEST_F(CameraList, Fx3CamerasAreNumberedPerProductId)
{
    m_Fake.m_Fx3Cameras = {{0x3150, "Y54ZELT"}, {0x3170, "Q87ZELT"}, {0x3150, "Y54ZELT"}, {0x1234, "Other"}};
    const std::vector<SEEN> expected = {
        {CAMIF_USB3J5, 9, 0, u"Y54ZELT"},
        {CAMIF_USB3J5, 10, 0, u"Q87ZELT"},
        {CAMIF_USB3J5, 9, 1, u"Y54ZELT"},
    };
    EXPECT_EQ(Discover(), expected);
    EXPECT_EQ(m_Fake.Fx3Resets(), 4);  // every camera answered its first try
}

// The exact time can be compared because it is the fake's own. Ten pauses totalling 3000 ms make
// 300 ms for each try.
TEST_F(CameraList, SilentFx3CameraCostsTenTriesAndThreeSeconds)
{
    m_Fake.m_Fx3Cameras = {{0x3150, "Y54ZELT", true}};
    EXPECT_TRUE(Discover().empty());
    EXPECT_EQ(m_Fake.Fx3Resets(), 10);
    // Ten pauses, and the first serial number byte read before and after the selection.
    EXPECT_EQ(m_Fake.ElapsedMs(), 3000u + 2 * 10u);
}

// A known product id is not enough: an empty model text uses up all ten tries, as silence does.
TEST_F(CameraList, Fx3CameraWithoutModelTextIsNotIdentified)
{
    m_Fake.m_Fx3Cameras = {{0x3150, ""}};
    EXPECT_TRUE(Discover().empty());
    EXPECT_EQ(m_Fake.Fx3Resets(), 10);
}

// Two cameras of one product id found; then one is unplugged while a camera
// object keeps the device table alive. The other keeps its instance number.
static void ExpectPresentCameraAfterUnplug(CFakeDiscovery& fake, size_t unplugged)
{
    fake.m_Fx3Cameras = {{0x3150, "Y54ZELT", false, "S1"}, {0x3150, "Y54ZELT", false, "S2"}};
    // Looks unused, but it has to stay in scope across both scans, or the table with the instance
    // numbers would not outlive the first one.
    CZorCy3Cam cameraObject;
    CCameraList list;
    ASSERT_EQ(list.Enumerate(), 2);
    fake.Fx3Device(unplugged)->Unplug();
    ASSERT_EQ(list.Enumerate(), 1);
    // Unplugging index 0 leaves instance 1, and unplugging index 1 leaves instance 0; the
    // remaining camera is not renumbered.
    const int32_t present = int32_t(1 - unplugged);
    EXPECT_EQ(Seen(list), (std::vector<SEEN>{{CAMIF_USB3J5, 9, present, u"Y54ZELT"}}));
}

TEST_F(CameraList, UnpluggedFirstFx3CameraLeavesTheSecondItsInstance)
{
    ExpectPresentCameraAfterUnplug(m_Fake, 0);
}

TEST_F(CameraList, UnpluggedSecondFx3CameraLeavesTheFirstItsInstance)
{
    ExpectPresentCameraAfterUnplug(m_Fake, 1);
}

// Each disk breaks a different condition, so an entry that turns up points to the check that let
// it through.
TEST_F(CameraList, DiskValuesAreFilteredByTheirWords)
{
    m_Fake.AddDiskCamera("QH32", "DS01");  // "DS" anywhere refuses the disk
    // Product and model fit, but the vendor does not.
    m_Fake.m_Disks.push_back({"sdx", "/dev/sdx", "OTHER", "USB3.0_QH32", "1.00", "1"});
    // The vendor fits, but the product lacks the USB3.0 prefix.
    m_Fake.m_Disks.push_back({"sdy", "/dev/sdy", "ZORVIK", "USB2_QH32", "1.00", "1"});
    m_Fake.AddDiskCamera("QH32", std::string(300, '7'));  // too long for the value buffer
    m_Fake.AddDiskCamera("ZZ99");                         // no model of ours
    EXPECT_TRUE(Discover().empty());
}

// Three NH97 disks give only two entries, numbered 0 and 1 without a gap, while both RN83 disks
// are listed and count from 0 again.
TEST_F(CameraList, DiskCamerasAreNumberedPerKindAndKind33TakesEveryOtherValue)
{
    for (int i = 0; i < 3; ++i)
        m_Fake.AddDiskCamera("NH97", "A" + std::to_string(i));
    m_Fake.AddDiskCamera("RN83", "B0");
    m_Fake.AddDiskCamera("RN83", "B1");
    const std::vector<SEEN> expected = {
        {CAMIF_USB3DISK, 33, 0, u"USB3.0 - RADUVA-NH97"},
        {CAMIF_USB3DISK, 33, 1, u"USB3.0 - RADUVA-NH97"},
        {CAMIF_USB3DISK, 40, 0, u"USB3.0 - RADUVA-RN83"},
        {CAMIF_USB3DISK, 40, 1, u"USB3.0 - RADUVA-RN83"},
    };
    EXPECT_EQ(Discover(), expected);
}

TEST_F(CameraList, NamesAreCutTo63Units)
{
    m_Fake.m_VideoNames = {std::u16string(200, u'x')};
    ASSERT_EQ(m_List.Enumerate(), 1);
    EXPECT_EQ(std::u16string(m_List.m_Entries[0].DisplayName), std::u16string(63, u'x'));
}

TEST_F(CameraList, CopyKeepsEntriesCountAndProbedUnits)
{
    m_Fake.AddUsb2Unit("RUvoY42ZELT", 3);
    m_Fake.m_VideoNames = {u"Cam"};
    m_List.Enumerate();
    const CCameraList copy = m_List;
    EXPECT_EQ(Seen(copy), Seen(m_List));
    EXPECT_EQ(copy.m_EntryCount, 2);
    EXPECT_EQ(copy.m_ProbedUnits[0], 3);
}

// A disk value holding one pattern must not also match another kind. The double loop tests each
// pair both ways round; patterns of the same kind may overlap, since they lead to the same answer.
// An empty pattern would fail as well, because find reports it at position 0.
TEST(DiskCameraPatterns, NoPatternLiesInsideAnother)
{
    for (const DISKCAMERAPATTERN& a : DiskCameraPatterns()) {
        for (const DISKCAMERAPATTERN& b : DiskCameraPatterns()) {
            if (a.kind != b.kind) {
                EXPECT_EQ(std::string(a.pattern).find(b.pattern), std::string::npos) << a.kind << " " << b.kind;
            }
        }
        // Nor inside the words every value holds.
        EXPECT_EQ(std::string("USBSTOR\\Disk&Ven_ZORVIK&Prod_USB3.0_&Rev_\\&0").find(a.pattern), std::string::npos);
    }
}

TEST(ParseGuidString, AcceptsOnlyAGuidInBraces)
{
    struct CASE {
        const char16_t* text;
        int32_t result;
    };
    // The refused rows each break one rule: missing braces, text after the end, a digit that is
    // not hexadecimal, a missing dash, a short last group. The "+" row has the right length and
    // guards against number parsing that accepts a sign.
    const CASE cases[] = {
        {u"{328184C5-93E6-49B7-94B8-2ADA13AABB39}", 1},
        {u"{328184c5-93e6-49b7-94b8-2ada13aabb39}", 1},
        {u"328184C5-93E6-49B7-94B8-2ADA13AABB39", 0},
        {u"{328184C5-93E6-49B7-94B8-2ADA13AABB39}x", 0},
        {u"{328184C5-93E6-49B7-94B8-2ADA13AABB3G}", 0},
        {u"{328184C5-93E6-49B7-94B82ADA13AABB39}", 0},
        {u"{328184C5-93E6-49B7-94B8-2ADA13AABB39", 0},
        {u"{328184C5-93E6-49B7-94B8-2ADA13AABB3}", 0},
        {u"{+28184C5-93E6-49B7-94B8-2ADA13AABB39}", 0},
        {u"", 0},
    };
    for (const CASE& c : cases) {
        GUID guid = {};
        EXPECT_EQ(ParseGuidString(&guid, c.text), c.result) << std::string(c.text, c.text + std::u16string(c.text).size());
    }
    GUID guid = {};
    ASSERT_EQ(ParseGuidString(&guid, u"{328184C5-93E6-49B7-94B8-2ADA13AABB39}"), 1);
    EXPECT_EQ(guid.Data1, 0x328184C5u);
    EXPECT_EQ(guid.Data2, 0x93E6);
    EXPECT_EQ(guid.Data3, 0x49B7);
    // Data4 takes the last two groups as bytes in the order of the text: 94 B8, then 2A DA 13 AA
    // BB 39.
    const uint8_t data4[8] = {0x94, 0xB8, 0x2A, 0xDA, 0x13, 0xAA, 0xBB, 0x39};
    EXPECT_EQ(std::vector<uint8_t>(guid.Data4, guid.Data4 + 8), std::vector<uint8_t>(data4, data4 + 8));
}

// Two devices match by friendly name and one by product string, which makes 3. Case matters, and
// an empty name counts nothing even though one device here has no friendly name. Each back() edits
// the unit added just before it, so the pairs of lines must stay together.
TEST_F(CameraList, CountPresentDevicesByNameMatchesExactly)
{
    m_Fake.AddUsb2Unit("RUvoY26ZELT", 0);
    m_Fake.m_UsbDevices.back().friendlyName = "Zorvik RADUVA-Y26ZELT";
    m_Fake.AddUsb2Unit("RUvoY26ZELT", 1);
    m_Fake.m_UsbDevices.back().friendlyName = "Zorvik RADUVA-Y26ZELT";
    m_Fake.AddUsb2Unit("", -1);
    m_Fake.m_UsbDevices.back().product = "Zorvik RADUVA-Y26ZELT";  // no friendly name: the product string
    EXPECT_EQ(CountPresentDevicesByName(u"Zorvik RADUVA-Y26ZELT"), 3);
    EXPECT_EQ(CountPresentDevicesByName(u"zorvik raduva-y26zelt"), 0);
    EXPECT_EQ(CountPresentDevicesByName(u"Nothing like it"), 0);
    EXPECT_EQ(CountPresentDevicesByName(u""), 0);
}

}  // namespace
