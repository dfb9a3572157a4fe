// The firmware button's texts, byte for byte for each record kind, with
// parts missing, and with text fields that fill their whole size.
#include "app/FirmwareInfoText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// The text must be shorter than N units, as nothing here checks it. Clearing the whole field first
// leaves no tail of a longer earlier text and puts a terminator after the new one.
template <size_t N>
void SetField(char16_t (&field)[N], const char16_t* text)
{
    std::fill(std::begin(field), std::end(field), u'\0');
    std::copy(text, text + std::char_traits<char16_t>::length(text), field);
}

FIRMWAREPARTS SomeParts()
{
    // The block holds its numbers low byte first: 0xEA, 0x07 is 0x07EA, so 2026 in decimal. The
    // MAX10 and Lattice dates carry their digits in hex instead, so 0x2025 is shown as 2025.
    uint8_t block[DEVICE_INFO_BYTES] = {};
    block[24] = 0x0B;
    block[25] = 0x12;  // 0x120B
    block[26] = 0xEA;
    block[27] = 0x07;  // 2026
    block[28] = 3;
    block[29] = 9;
    return {SerialPartText("ZR123", true), Max10PartText(0x21, 0x2025, 0x11, 0x30), BridgePartText(block), {}};
}

TEST(FirmwareInfoText, PartsAndRecordTextsAsTheyAreShown)
{
    const FIRMWAREPARTS parts = SomeParts();
    EXPECT_EQ(parts.Serial, u"SN: ZR123");
    EXPECT_EQ(SerialPartText("ZR123", false), u"SN: unknown");
    EXPECT_EQ(parts.Max10, u"MAX10 Version:\t0021\r\nRelease date:\t2025/11/30");
    EXPECT_EQ(parts.Bridge, u"Cypress Version:\t120B\r\nRelease date:\t2026/03/09");
    EXPECT_EQ(LatticePartText(0x1A, 0x2024, 0x07, 0x05),
              u"Lattice Firmware info\r\n  Version:\t\t1A\r\n  Release date:\t2024/07/05");

    FIRMWAREINFO info{};
    info.InfoType = 1;
    info.FpgaVersion = 7;
    SetField(info.FpgaDate, u"2019.04-12");
    SetField(info.FirmwareFile, u"fx2.hex");
    SetField(info.FirmwareUpdated, u"2019/04/12 10:00");
    SetField(info.FirmwareDownloaded, u"2019/05/01 09:30");
    const std::u16string record1 =
        u"Fpga Firmware info\r\n  Version:\t\t07\r\n  Update:\t\t2019.04-12\r\n\r\nCypress Firmware Info:\r\n"
        u"  File Name:\tfx2.hex\r\n  File Updated:\t2019/04/12 10:00\r\n  File Downloaded:\t2019/05/01 09:30\r\n\r\n";
    EXPECT_EQ(FirmwareRecordText(info, parts), record1 + u"SN: ZR123");
    // A Lattice part goes before the serial number with a blank line after it. When it is empty,
    // as in the case above, no blank line stands in for it.
    FIRMWAREPARTS withLattice = parts;
    withLattice.Lattice = u"LATTICE";
    EXPECT_EQ(FirmwareRecordText(info, withLattice), record1 + u"LATTICE\r\n\r\nSN: ZR123");

    info.InfoType = 2;
    info.FpgaFirmwareVersion = 0x0105;
    EXPECT_EQ(FirmwareRecordText(info, parts), u"Fpga Firmware Version:\t0105\r\n\r\n" + parts.Bridge + u"\r\n\r\nSN: ZR123");

    info.InfoType = 3;
    const uint8_t version[4] = {0x04, 0x03, 0x02, 0x01};
    const uint8_t date[4] = {0x20, 0x25, 0x06, 0x18};
    std::memcpy(info.FpgaVersionBytes, version, 4);
    std::memcpy(info.ReleaseDateBytes, date, 4);
    info.DevelopmentStatus = 0x0A;
    EXPECT_EQ(FirmwareRecordText(info, parts),
              u"Fpga Version:\t01.02.03.04\r\nRelease date:\t2025/06/18\r\nDevelopment Status:\t0a\r\n\r\n" + parts.Max10 +
                  u"\r\n\r\n" + parts.Bridge + u"\r\n\r\nSN: ZR123");

    info.InfoType = 4;
    info.FpgaVersionWord = 0x0203;
    info.ReleaseYear = 0x2024;
    info.ReleaseMonth = 0x12;
    info.ReleaseDay = 0x01;
    info.ReleaseStatus = 0x03;
    // An emptied MAX10 part keeps its separator, so four line ends follow the status instead of
    // two.
    FIRMWAREPARTS unread = parts;
    unread.Max10.clear();
    EXPECT_EQ(FirmwareRecordText(info, unread),
              u"Fpga Version:\t0203\r\nRelease date:\t2024/12/01\r\nDevelopment Status:\t03\r\n\r\n\r\n\r\n" +
                  parts.Bridge + u"\r\n\r\nSN: ZR123");

    // A kind without a layout gives an empty text. The message for an unsupported camera comes
    // from a function of its own.
    info.InfoType = 5;
    EXPECT_TRUE(FirmwareRecordText(info, parts).empty());
    EXPECT_EQ(UnsupportedFirmwareText(), u"Reading Fpga Firmware Version is\r\nunsupported for YH69-Type. \r\n\r\n");
}

TEST(FirmwareInfoText, FieldsWithoutTerminatorAreReadNoFurtherThanTheirSize)
{
    FIRMWAREINFO info;
    // This overwrites InfoType too, so the kind has to be set afterwards. Each 16-bit unit becomes
    // 0x4141, the value counted below.
    std::memset(&info, 0x41, sizeof info);  // every text field full of 'A'-like units, none terminated
    info.InfoType = 1;
    const std::u16string text = FirmwareRecordText(info, {});
    // Four whole fields of 260 units and nothing beyond them.
    EXPECT_EQ(std::count(text.begin(), text.end(), char16_t(0x4141)), 4 * 260);
    // With no terminator in the array, the serial text has to stop at SERIAL_TEXT_BYTES by itself.
    char serial[SERIAL_TEXT_BYTES];
    std::memset(serial, 'S', sizeof serial);
    EXPECT_EQ(SerialPartText(serial, true), u"SN: " + std::u16string(SERIAL_TEXT_BYTES, u'S'));
}

}  // namespace
