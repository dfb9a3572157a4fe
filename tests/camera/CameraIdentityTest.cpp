// Registers, identification memory, serial number, firmware description and
// devices of the camera context, on simulated cameras with memory maps.
#include "platform/BlockDeviceList.h"
#include "platform/Sleep.h"
#include "platform/WideText.h"
#include "tests/camera/KindCameras.h"
#include "tests/support/SimCameras.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace zmtest;

namespace {

// Stands in for the real sleep, so the pauses between memory accesses take no time in these tests.
void NoWait(uint32_t) {}

// Scope guard around the process-wide sleep function: the constructor installs NoWait and the
// destructor passes nullptr to take it out again. Tests declare it as their first local, so it is
// destroyed last and covers the whole life of the contexts below it.
struct CNOWAITS {
    CNOWAITS() { SetSleepFunction(&NoWait); }
    ~CNOWAITS() { SetSleepFunction(nullptr); }
};

// One row of expected driver calls for a group of kinds. The recorder writes arguments in decimal,
// so the text shows how far each one was cut: register 0x1234 is 4660 whole and 52 (0x34) as a
// byte; value 0x12345678 is 305419896 whole, 22136 (0x5678) as 16 bits and 120 (0x78) as a byte.
struct WIDTHROW {
    const char* kinds;
    const char* write;  // the call of WriteSensorRegister(0x1234, 0x12345678), "" for none
    const char* read;   // the call of ReadSensorRegister(0x1234), "" for none
    // The same cut seen on the way back: 0x87654321 stays whole, becomes 0x4321 at 16 bits or 0x21
    // at 8 bits.
    uint32_t value;     // what the read answers for 0x87654321 (0x4321 through ReadRegister16)
};

// A kind found in no row must reach no driver and answer 0. The register width can differ between
// the two directions, as for kind 77, which writes to 52 but reads from 4660. An empty string
// marks a direction the kind does not serve: 34 and 35 only read, 42-48 only write.
const WIDTHROW kSensorWidths[] = {
    {"3, 4, 6, 75, 76, 78-80, 96-99, 102, 106, 120-124", "WriteSensorRegister(52, 22136)", "ReadSensorRegister(52)",
     0x4321},
    {"7, 8, 11, 12", "WriteSensorRegister(52, 22136)", "ReadSensorRegister(4660)", 0x4321},
    {"77", "WriteSensorRegister(52, 22136)", "ReadSensorRegister(4660)", 0x87654321},
    {"22", "WriteSensorRegister(4660, 120, 1)", "ReadSensorRegister(4660)", 0x21},
    {"91, 92, 104", "WriteSensorRegister(4660, 120)", "ReadSensorRegister(4660)", 0x21},
    {"5, 17, 81-84, 100, 101, 105", "WriteSensorRegister(4660, 22136)", "ReadSensorRegister(4660)", 0x4321},
    {"85-87, 89, 90", "WriteSensorRegister(4660, 22136)", "ReadSensorRegister(4660)", 0x87654321},
    {"88, 93-95, 114, 117, 118, 127, 128", "WriteSensorRegister(4660, 305419896)", "ReadSensorRegister(4660)",
     0x87654321},
    {"125, 126", "WriteTimingRegister(4660, 22136)", "ReadSensorRegister(4660)", 0x87654321},
    {"108, 110, 115, 116, 119", "WriteTimingRegister(4660, 305419896)", "ReadSensorRegister(4660)", 0x87654321},
    {"34", "", "ReadSensorRegister(4660)", 0x4321},
    {"35", "", "ReadRegister16(4660)", 0x4321},
    {"36, 37", "WriteSensorRegister(4660, 22136)", "ReadSensorRegister(4660)", 0x4321},
    {"38, 41", "WriteSensorRegister(4660, 22136)", "ReadRegister16(4660)", 0x4321},
    {"39, 40", "WriteRegister16(4660, 22136)", "ReadRegister16(4660)", 0x4321},
    {"42-48", "WriteSensorRegister(4660, 22136)", "", 0},
    {kJ5, "WriteSensorRegister(0, 4660, 305419896)", "ReadSensorRegister(0, 4660)", 0x4321},
};

}  // namespace

TEST(CameraRegisters, SensorRegistersReachTheModelAtItsWidths)
{
    for (int32_t kind = kFirstSweptKind; kind <= kLastSweptKind; ++kind) {
        CAMERA camera(kind);
        const WIDTHROW* row = nullptr;
        // Keeps the first row that lists the kind; row stays null when none does, which the checks
        // below treat like a row with two empty calls.
        for (const WIDTHROW& r : kSensorWidths)
            row = row ? row : (In(r.kinds, kind) ? &r : nullptr);
        // Some kinds have no recording object at all; for them the expected call text is empty
        // too.
        if (camera.recorder) {
            // Each write route answers success, so a result of 0 can only mean that the context
            // did not pass the call on or dropped its answer.
            camera.recorder->SetAnswer("WriteSensorRegister", 1);
            camera.recorder->SetAnswer("WriteTimingRegister", 1);
            camera.recorder->SetAnswer("WriteRegister16", 1);
            camera.recorder->SetAnswer("ReadRegister16", 1);
            camera.recorder->SetOutput("ReadRegister16", 0x4321);
            // The J5 object returns the register value and reports success through the output
            // argument. The other objects do the reverse, so the two numbers change places here.
            if (In(kJ5, kind)) {
                camera.recorder->SetAnswer("ReadSensorRegister", 0x4321);
                camera.recorder->SetOutput("ReadSensorRegister", 1);
            } else {
                camera.recorder->SetAnswer("ReadSensorRegister", 1);
                camera.recorder->SetOutput("ReadSensorRegister", 0x87654321);
            }
        }
        const int32_t written = camera.context.WriteSensorRegister(0x1234, 0x12345678);
        const std::string write = row ? row->write : "";
        EXPECT_EQ(written, write.empty() ? 0 : 1) << kind;
        EXPECT_EQ(camera.recorder ? camera.recorder->LastCall() : "", write) << kind;
        // Without this the text of the write would still be the last call. Kinds 42-48 write but
        // do not read, and their check for an empty read call would fail.
        if (camera.recorder)
            camera.recorder->ClearCalls();
        // 7 is neither failure nor success, so a read that leaves the status untouched is caught.
        int32_t ok = 7;
        const uint32_t value = camera.context.ReadSensorRegister(0x1234, &ok);
        const std::string read = row ? row->read : "";
        EXPECT_EQ(camera.recorder ? camera.recorder->LastCall() : "", read) << kind;
        // row is dereferenced only when read is not empty, which implies that a row was found.
        EXPECT_EQ(value, read.empty() ? 0u : row->value) << kind;
        EXPECT_EQ(ok, read.empty() ? 0 : 1) << kind;
    }
}

// Writes 0x1BEEF to register 0x1A5, both wider than some cameras take, and reads back through the
// same register. The expected text again shows the cut in decimal: 421 is 0x1A5, 165 is 0xA5,
// 48879 is 0xBEEF and 239 is 0xEF.
TEST(CameraRegisters, FpgaRegistersAtTheirWidths)
{
    for (int32_t kind = kFirstSweptKind; kind <= kLastSweptKind; ++kind) {
        CAMERA camera(kind);
        // The byte, word and J5 groups do not overlap, so the order in which they are tested below
        // does not matter. A kind in none of them expects no call and 0.
        const bool byteKind = In("3-8, 11, 12, 17, 22, 75-95", kind);
        const bool wordKind = In("120-128", kind);
        const bool j5 = In(kJ5, kind);
        if (camera.recorder) {
            camera.recorder->SetAnswer("WriteFpgaRegister", 1);
            // As with the sensor registers, a J5 object returns the value itself and the others
            // return a status, so the answer and the output swap roles.
            camera.recorder->SetAnswer("ReadFpgaRegister", j5 ? 0x5A : 1);
            camera.recorder->SetOutput("ReadFpgaRegister", j5 ? 1 : 0xBEEF);
        }
        std::string write;
        if (byteKind)
            write = "WriteFpgaRegister(421, 239)";
        else if (wordKind)
            write = "WriteFpgaRegister(421, 48879)";
        else if (j5 && kind != 52)
            write = "WriteFpgaRegister(165, 239)";
        // Kind 52 is the exception among the J5 kinds: its write must be refused with 0 and no
        // call, while its read further down still answers 0x5A.
        EXPECT_EQ(camera.context.Fpga_WriteRegister(0x1A5, 0x1BEEF), write.empty() ? 0 : 1) << kind;
        EXPECT_EQ(camera.recorder ? camera.recorder->LastCall() : "", write) << kind;
        int32_t ok = 7;
        const uint32_t value = camera.context.Fpga_ReadRegister(0x1A5, &ok);
        // Byte kinds keep only the low eight bits of the 0xBEEF answered by the object, which
        // gives 0xEF; word kinds keep all sixteen.
        const uint32_t expected = byteKind ? 0xEF : wordKind ? 0xBEEF : j5 ? 0x5A : 0;
        EXPECT_EQ(value, expected) << kind;
        // Each kind that can read expects a nonzero value, so the value doubles as the expected
        // status.
        EXPECT_EQ(ok, expected ? 1 : 0) << kind;
    }
}

TEST(CameraIdentity, SerialNumberFromTheIdentificationMemory)
{
    CNOWAITS noWaits;
    // A kind and the address in its simulated memory where the serial number begins.
    struct SERIALCASE {
        int32_t kind;
        uint16_t start;
    };
    // Kinds 7 and 3 hold the number at the same address; kind 60 is a J5 camera with its own
    // memory layout.
    for (const SERIALCASE& c : {SERIALCASE{7, 0x1EC0}, SERIALCASE{3, 0x1EC0}, SERIALCASE{60, 0x1040}}) {
        CCameraContext context;
        // The two installers return different classes, and the conditional operator needs one
        // common type, hence the casts to the shared base.
        SIMCAMERA* sim = c.kind == 60 ? static_cast<SIMCAMERA*>(InstallSimJ5(context, c.kind))
                                      : static_cast<SIMCAMERA*>(InstallSimUsb2(context, c.kind));
        char serial[32];
        std::memset(serial, 'x', sizeof serial);
        // First byte 0xFF: read, empty, destination unchanged.
        EXPECT_EQ(context.ReadSerialNumber(serial), 1) << c.kind;
        EXPECT_EQ(serial[0], 'x');
        sim->memory.WriteText(c.start, "ZV-0042");
        EXPECT_EQ(context.ReadSerialNumber(serial), 1) << c.kind;
        EXPECT_STREQ(serial, "ZV-0042");
        // 32 characters without an end mark: 31 kept, terminated.
        sim->memory.WriteText(c.start, std::string(32, 'A'));
        // Refilled with 'x' so that the terminator at index 31 has to come from this call. The 31
        // kept characters and the terminator use the 32 bytes exactly.
        std::memset(serial, 'x', sizeof serial);
        EXPECT_EQ(context.ReadSerialNumber(serial), 1);
        EXPECT_EQ(std::string(serial), std::string(31, 'A'));
        // A read failing after the fourth byte keeps what was read.
        sim->memory.Fail(c.start + 4);
        // The buffer still holds 31 letters from the step before, so getting "AAAA" proves that a
        // terminator was written at index 4. The partial read counts as success.
        EXPECT_EQ(context.ReadSerialNumber(serial), 1);
        EXPECT_STREQ(serial, "AAAA");
        // When the very first byte cannot be read, the call answers 0 and leaves the destination
        // as it was, unlike the empty number above, which answers 1.
        sim->memory.Fail(c.start);
        std::memset(serial, 'x', sizeof serial);
        EXPECT_EQ(context.ReadSerialNumber(serial), 0);
        EXPECT_EQ(serial[0], 'x');
        EXPECT_EQ(context.ReadSerialNumber(nullptr), 0);
    }
    // Kinds from four other camera groups, for which the call must answer 0.
    for (int32_t kind : {1, 33, 96, 131}) {
        CAMERA camera(kind);
        char serial[32] = {};
        EXPECT_EQ(camera.context.ReadSerialNumber(serial), 0) << kind;
    }
}

// GetBoardInfo fills one structure in several layouts and reports which one in InfoType. The
// blocks below cover the layout with firmware texts, the J5 layouts chosen by kind and registers,
// and kinds that have no board information.
TEST(CameraIdentity, BoardInfoLayoutsByKind)
{
    CNOWAITS noWaits;
    {
        // Kind 7 whose board byte at 0x1E00 is 0xFF reads its block from 0x1800.
        CCameraContext context;
        CSimUsb2Camera* sim = InstallSimUsb2(context, 7);
        // Four different values show which register feeds which field: 23 from register 28 is the
        // version, while 24, 25 and 26 become the year 2024, the month and the day.
        for (uint32_t r = 28; r <= 31; ++r)
            sim->fpga.Write(r, r - 5);  // 23, 24, 25, 26
        // The explicit length of 10 counts four letters, the two bytes of one Shift-JIS character
        // and four more characters; the end mark is added separately.
        sim->memory.WriteText(0x1800, std::string("zvfw\x83\x4a.img", 10) + '\0');  // Shift-JIS "カ"
        // Eight 16-bit words, low byte first: 0xE7, 0x07 is 0x07E7, the year 2023, then 3, 0, 14,
        // 9, 5, 7, 0. The third and the last word do not appear in the expected text.
        const uint8_t updated[16] = {0xE7, 0x07, 3, 0, 0, 0, 14, 0, 9, 0, 5, 0, 7, 0, 0, 0};
        // The update time starts 32 bytes into the block, behind the space of the file name.
        for (uint32_t i = 0; i < 16; ++i)
            sim->memory.Write(0x1800 + 32 + i, updated[i]);
        auto info = std::make_unique<FIRMWAREINFO>();
        std::memset(info.get(), 0, sizeof *info);
        ASSERT_EQ(context.GetBoardInfo(info.get()), 1);
        EXPECT_EQ(info->InfoType, 1);
        EXPECT_EQ(info->FpgaVersion, 23);
        EXPECT_EQ(TextView(info->FpgaDate), u"2024.25-26");
        EXPECT_EQ(TextView(info->FirmwareFile), u"zvfw\u30AB.img");
        EXPECT_EQ(TextView(info->FirmwareUpdated), u"2023.03-14  09:05'07");
        // No download time was written. Untouched memory reads as 0xFF bytes, so each word is
        // 0xFFFF, or 65535, and is printed without a range check.
        EXPECT_EQ(TextView(info->FirmwareDownloaded), u"65535.65535-65535  65535:65535'65535");
        // Bytes that are not Shift-JIS come through as Latin-1.
        sim->memory.WriteText(0x1800, std::string("fw\xFF\x80", 4) + '\0');
        ASSERT_EQ(context.GetBoardInfo(info.get()), 1);
        EXPECT_EQ(TextView(info->FirmwareFile), u"fw\u00FF\u0080");
    }
    // Contents of registers 19 and 18, and the InfoType they should lead to for that kind.
    struct J5CASE {
        int32_t kind;
        uint8_t reg19, reg18;
        int32_t layout;
    };
    // Kind 54 appears twice to show that the registers decide: 0x20, 0x19 gives layout 2 and 0x20,
    // 0x21 gives layout 4. Kinds 13 and 70 both report layout 3 but take their date from different
    // registers.
    for (const J5CASE& c : {J5CASE{54, 0x20, 0x19, 2}, J5CASE{54, 0x20, 0x21, 4}, J5CASE{9, 0, 0, 2},
                            J5CASE{13, 0, 0, 3}, J5CASE{70, 0, 0, 3}, J5CASE{74, 0x20, 0x21, 4}}) {
        CCameraContext context;
        CSimJ5Camera* sim = InstallSimJ5(context, c.kind);
        // Each register holds its own number, so a field's value names the register it came from.
        // The two year registers are set after the loop, which would otherwise overwrite them.
        for (uint32_t r = 16; r <= 24; ++r)
            sim->fpga.Write(r, r);
        sim->fpga.Write(19, c.reg19);
        sim->fpga.Write(18, c.reg18);
        FIRMWAREINFO info {};
        ASSERT_EQ(context.GetBoardInfo(&info), 1) << c.kind;
        EXPECT_EQ(info.InfoType, c.layout) << c.kind;
        if (c.layout == 4) {
            // Register 19 is the high byte, so the case gives 0x2021. The field keeps that number,
            // 8225 in decimal, and does not turn it into 2021.
            EXPECT_EQ(info.ReleaseYear, (c.reg19 << 8) | c.reg18);
        }
        if (c.layout == 3) {
            // With registers holding their own numbers, this says that the date bytes start at
            // register 23 for kind 70 and at register 20 for kind 13.
            const uint8_t first = c.kind == 70 ? 23 : 20;
            EXPECT_EQ(info.ReleaseDateBytes[0], first) << c.kind;
        }
    }
    // Kinds 28 and 52 are J5 cameras and still have no board information, so belonging to that
    // family is not enough.
    for (int32_t kind : {1, 2, 28, 33, 52, 96, 141}) {
        CAMERA camera(kind);
        FIRMWAREINFO info {};
        EXPECT_EQ(camera.context.GetBoardInfo(&info), 0) << kind;
    }
}

namespace {

// Supplies a fixed list of disks in place of the system's. It registers its own address for its
// lifetime, so it must stay in place and outlive the enumeration that uses it.
class CDisks : public CBlockDeviceLister {
public:
    explicit CDisks(int count)
    {
        // Names run from sdb upwards; the last of 11 disks is sdl. The final field is the disk's
        // index as text.
        for (int i = 0; i < count; ++i)
            m_Disks.push_back({"sd" + std::string(1, char('b' + i)), "/dev/sd" + std::string(1, char('b' + i)),
                               "ZORVIK", "CAM", "1.0", std::to_string(i)});
        SetBlockDeviceLister(this);
    }
    ~CDisks() override { SetBlockDeviceLister(nullptr); }
    std::vector<BLOCKDEVICE> ListUnusedUsbDisks() const override { return m_Disks; }

private:
    std::vector<BLOCKDEVICE> m_Disks;
};

}  // namespace

TEST(CameraDevices, DiskDriveKindsListUnusedUsbDisks)
{
    struct DISKCASE {
        int count;
        int32_t result;
        int32_t listed;
    };
    // The result only says whether a disk was found, and the number goes to m_DriveCount. Eleven
    // disks are cut to ten entries.
    for (const DISKCASE& c : {DISKCASE{0, 0, 0}, DISKCASE{2, 1, 2}, DISKCASE{11, 1, 10}}) {
        CDisks disks(c.count);
        CCameraContext context;
        context.m_Kind = 131;
        // Leaves an old name in the table. Enumeration has to clear it, even when it finds no
        // disk.
        context.m_DeviceNames[3][0] = u'x';
        EXPECT_EQ(context.EnumerateDevices(), c.result);
        EXPECT_EQ(context.m_DriveCount, c.listed);
        EXPECT_EQ(context.m_DeviceNames[3][0], 0);
        // The drive list holds positions in the lister's result, not device names.
        for (int32_t i = 0; i < c.listed; ++i)
            EXPECT_EQ(context.m_DriveList[i], i);
    }
}

TEST(CameraDevices, CountsPresenceAndOpenIndex)
{
    CCameraContext video;
    CSimVideoDevice* device = InstallSimVideo(video);
    // The empty middle name separates counting from presence: enumeration counts three entries,
    // but index 1 is reported absent.
    device->m_Names = {u"Cam A", u"", u"Cam C"};
    EXPECT_EQ(video.EnumerateDevices(), 3);
    EXPECT_EQ(video.IsDevicePresent(0), 1);
    EXPECT_EQ(video.IsDevicePresent(1), 0);
    EXPECT_EQ(video.IsDevicePresent(2), 1);
    EXPECT_EQ(video.IsDevicePresent(10), 0);  // beyond the name table
    EXPECT_EQ(video.IsDevicePresent(-1), 0);
    video.OpenDevice(2);
    EXPECT_EQ(video.GetDeviceIndex(), 2);

    CCameraContext j5;
    CSimJ5Camera* camera = InstallSimJ5(j5, 20);
    // For a J5 camera, enumeration passes on the object's maximum of 32, although just two units
    // are attached; presence is asked separately for each index.
    camera->SetAnswer("GetMaxDeviceCount", 32);
    camera->units = 2;
    EXPECT_EQ(j5.EnumerateDevices(), 32);
    EXPECT_EQ(j5.IsDevicePresent(1), 1);
    // Presence must change at once, without a new enumeration.
    camera->Unplug();
    EXPECT_EQ(j5.IsDevicePresent(1), 0);

    CCameraContext roic;
    // With two boards, indexes 0 and 1 are present and 2 is not. The open index is 0 here although
    // no device was opened explicitly.
    InstallRoic(roic, 2);
    EXPECT_EQ(roic.EnumerateDevices(), 2);
    EXPECT_EQ(roic.IsDevicePresent(1), 1);
    EXPECT_EQ(roic.IsDevicePresent(2), 0);
    EXPECT_EQ(roic.GetDeviceIndex(), 0);

    // These codes belong to no camera family, so there is nothing to enumerate and the open index
    // is -1.
    for (int32_t kind : {0, 32, 140, 142}) {
        CAMERA none(kind);
        EXPECT_EQ(none.context.EnumerateDevices(), 0) << kind;
        EXPECT_EQ(none.context.GetDeviceIndex(), -1) << kind;
    }
}
