/*
 * Turns firmware version data into the UTF-16 text of a firmware report. The part functions each
 * word one block from raw values, and FirmwareRecordText picks a layout by InfoType, words the
 * record's own fields and joins them with the finished blocks in FIRMWAREPARTS. Numbers go through
 * Format, while wide fields are appended beside it. Nothing is kept between calls.
 */
#include "app/FirmwareInfoText.h"

#include <cstdarg>
#include <cstdio>

namespace {

// printf into ASCII, widened.
std::u16string Format(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::u16string wide;
    // vsnprintf returns the length the whole text needed, so the second bound stops at the 255
    // characters that text holds; a negative result on failure gives an empty string.
    for (int i = 0; i < length && i < int(sizeof text) - 1; ++i)
        wide.push_back(char16_t(uint8_t(text[i])));
    return wide;
}

// A fixed wide field up to its terminator or its end.
template <size_t N>
std::u16string Field(const char16_t (&field)[N])
{
    // A field filled to its last unit has no terminator, so the bound is tested before the unit is
    // read.
    size_t length = 0;
    while (length < N && field[length])
        ++length;
    return std::u16string(field, length);
}

uint16_t LittleU16(const uint8_t* bytes)
{
    // Low byte first: 34 12 gives 0x1234.
    return uint16_t(bytes[0] | (bytes[1] << 8));
}

const char16_t kBreak[] = u"\r\n\r\n";

}  // namespace

std::u16string SerialPartText(const char* id, bool read)
{
    if (!read || !id)
        return u"SN: unknown";
    std::u16string text = u"SN: ";
    // id may lack a terminator if it fills SERIAL_TEXT_BYTES. The cast through uint8_t keeps a
    // byte such as 0xE9 from widening to 0xFFE9 where char is signed.
    for (int i = 0; i < SERIAL_TEXT_BYTES && id[i]; ++i)
        text.push_back(char16_t(uint8_t(id[i])));
    return text;
}

std::u16string Max10PartText(int32_t version, uint16_t year, uint8_t month, uint8_t day)
{
    // The date is printed in hex, so its digits must be stored as hex digits: 0x2019 reads 2019, a
    // plain 2019 would read 07e3.
    return Format("MAX10 Version:\t%04X\r\nRelease date:\t%04x/%02x/%02x", unsigned(version), unsigned(year),
                  unsigned(month), unsigned(day));
}

// deviceInfo must hold at least 30 bytes. Unlike the other parts, its date is plain binary and
// printed in decimal: year bytes E3 07 read 2019.
std::u16string BridgePartText(const uint8_t* deviceInfo)
{
    return Format("Cypress Version:\t%04X\r\nRelease date:\t%04d/%02d/%02d", unsigned(LittleU16(deviceInfo + 24)),
                  int(LittleU16(deviceInfo + 26)), int(deviceInfo[28]), int(deviceInfo[29]));
}

std::u16string LatticePartText(uint16_t version, uint16_t year, uint8_t month, uint8_t day)
{
    return Format("Lattice Firmware info\r\n  Version:\t\t%X\r\n  Release date:\t%04X/%02X/%02X", unsigned(version),
                  unsigned(year), unsigned(month), unsigned(day));
}

std::u16string FirmwareRecordText(const FIRMWAREINFO& info, const FIRMWAREPARTS& parts)
{
    switch (info.InfoType) {
    case 1: {
        std::u16string text = Format("Fpga Firmware info\r\n  Version:\t\t%02d\r\n  Update:\t\t", int(info.FpgaVersion));
        text += Field(info.FpgaDate) + u"\r\n\r\nCypress Firmware Info:\r\n  File Name:\t" + Field(info.FirmwareFile) +
                u"\r\n  File Updated:\t" + Field(info.FirmwareUpdated) + u"\r\n  File Downloaded:\t" +
                Field(info.FirmwareDownloaded) + kBreak;
        // An empty Lattice part is left out along with its break; the other parts are joined even
        // when empty.
        if (!parts.Lattice.empty())
            text += parts.Lattice + kBreak;
        return text + parts.Serial;
    }
    case 2:
        return Format("Fpga Firmware Version:\t%04X", unsigned(info.FpgaFirmwareVersion)) + kBreak + parts.Bridge +
               kBreak + parts.Serial;
    case 3: {
        const uint8_t* v = info.FpgaVersionBytes;
        const uint8_t* d = info.ReleaseDateBytes;
        return Format("Fpga Version:\t%02x.%02x.%02x.%02x\r\nRelease date:\t%02x%02x/%02x/%02x\r\nDevelopment "
                      "Status:\t%02x",
                      v[3], v[2], v[1], v[0], d[0], d[1], d[2], d[3], unsigned(info.DevelopmentStatus)) +
               kBreak + parts.Max10 + kBreak + parts.Bridge + kBreak + parts.Serial;
    }
    case 4:
        return Format("Fpga Version:\t%04X\r\nRelease date:\t%04x/%02x/%02x\r\nDevelopment Status:\t%02x",
                      unsigned(info.FpgaVersionWord), unsigned(info.ReleaseYear), unsigned(info.ReleaseMonth),
                      unsigned(info.ReleaseDay), unsigned(info.ReleaseStatus)) +
               kBreak + parts.Max10 + kBreak + parts.Bridge + kBreak + parts.Serial;
    default:
        return {};
    }
}

std::u16string UnsupportedFirmwareText()
{
    return u"Reading Fpga Firmware Version is\r\nunsupported for YH69-Type. \r\n\r\n";
}
