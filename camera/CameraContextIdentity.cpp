// CCameraContext: the camera's serial-number text and firmware description.
#include "camera/CameraContext.h"

#include "platform/AnsiText.h"
#include "platform/Sleep.h"
#include "platform/WideText.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// ---- serial number -------------------------------------------------------------------
constexpr uint16_t kSerialStartBoard = 0x1EC0;  // KEZ and USB2 InGaAs boards
constexpr uint16_t kSerialStartJ5 = 0x1040;     // USB3-J5 cameras
// Ends the text before the full length is reached; the byte itself is not stored.
constexpr uint8_t kSerialEnd = 0xFF;
constexpr size_t kSerialBytes = 32;  // the destination, terminator included
constexpr uint32_t kSerialByteWaitMs = 10;

// ---- firmware description ---------------------------------------------------------------
constexpr KindSet kLayout1Kinds = "3-8, 11, 12, 17, 22, 75-95";
constexpr KindSet kLayout2Kinds = "9, 10, 14, 15, 25, 49, 51, 53, 55-58";
constexpr KindSet kLayout3Kinds = "13, 24, 69-73";
constexpr KindSet kReversedDateKinds = "69-73";
constexpr KindSet kLayout4Kinds = "16, 18-21, 23, 26, 27, 29-31, 50, 59-68, 74";
constexpr int32_t kLayoutByVersionKind = CAMKIND_QK86_J5;
// Compared with the raw register word, whose hexadecimal digits spell the year: 0x2019 gives
// layout 2 and 0x2020 gives layout 4. Decimal 2020 would be 0x07E4 and a different limit.
constexpr uint16_t kLayout4FromYear = 0x2020;

// The board block of layout 1: 64 bytes of board memory through bus device
// 81 with 2-byte addresses, at 0x1E00 unless its first byte there is 0xFF.
constexpr int32_t kBoardDevice = 81;
constexpr int32_t kBoardAddressWidth = 2;
constexpr uint16_t kBoardBlock = 0x1E00;
constexpr uint16_t kBoardBlockErased = 0x1800;
constexpr size_t kBoardBlockBytes = 64;
constexpr size_t kFirmwareNameEnd = 31;
// Each date record takes 16 bytes, so this one fills 32-47 and the next 48-63, the end of the
// block.
constexpr size_t kUpdatedRecord = 32;
constexpr size_t kDownloadedRecord = 48;

uint16_t Word(const uint8_t* bytes, size_t index)
{
    // Low byte first, whatever the byte order of the machine: the bytes E4 07 give 0x07E4, which
    // is 2020. The index counts words, not bytes.
    return uint16_t(bytes[2 * index] | (bytes[2 * index + 1] << 8));
}

// "%04d.%02d-%02d  %02d:%02d'%02d" of a date-and-time record: year, month,
// day of the week, day, hour, minute, second, millisecond.
std::u16string FormatDateRecord(const uint8_t* record)
{
    char text[64];
    // Words 2 and 7, the day of the week and the milliseconds, are left out. Even an erased record
    // fits: seven numbers of 65535 and the separators make 41 characters.
    std::snprintf(text, sizeof text, "%04d.%02d-%02d  %02d:%02d'%02d", Word(record, 0), Word(record, 1),
                  Word(record, 3), Word(record, 4), Word(record, 5), Word(record, 6));
    return FromUtf8(text);
}

}  // namespace

// The destination must have room for 32 bytes. The text is built in a local buffer and copied only
// once it is known not to be empty.
int32_t CCameraContext::ReadSerialNumber(char* destination)
{
    const bool board = IsKEZKind() || (IsInGaAsKind() && !IsJ5Kind());
    if (!destination || !(board || IsJ5Kind()))
        return 0;
    const uint16_t start = board ? kSerialStartBoard : kSerialStartJ5;
    // At most 31 characters, so that the text always keeps its terminator.
    char text[kSerialBytes] = {};
    bool anyRead = false;
    for (size_t i = 0; i + 1 < kSerialBytes; ++i) {
        uint8_t byte = 0;
        // A failed read ends the text but keeps the characters before it, so a partial number
        // still counts as a success.
        if (!ReadIdByte(uint16_t(start + i), &byte))
            break;
        anyRead = true;
        if (byte == kSerialEnd)
            break;
        text[i] = char(byte);
        // The pause follows each stored byte, so a full text of 31 characters blocks the caller
        // for at least 310 ms.
        Sleep(kSerialByteWaitMs);
    }
    if (text[0] != 0) {
        std::memcpy(destination, text, std::strlen(text) + 1);
        return 1;
    }
    // The text is empty here and the destination stays untouched. The answer is 1 if the memory
    // could be read, for instance with 0xFF as its first byte, and 0 if the very first read
    // failed.
    return anyRead ? 1 : 0;
}

void CCameraContext::FillBoardLayout(FIRMWAREINFO& info)
{
    info.InfoType = 1;
    info.FpgaVersion = uint8_t(Fpga_ReadRegister(28));
    char date[32];
    // Registers holding 24, 3 and 9 give 2024.03-09. A register that cannot be read counts as 0.
    std::snprintf(date, sizeof date, "20%02u.%02u-%02u", Fpga_ReadRegister(29), Fpga_ReadRegister(30),
                  Fpga_ReadRegister(31));
    CopyText(info.FpgaDate, FromUtf8(date));
    uint8_t first = 0;
    ReadBoardBlock(kBoardDevice, kBoardAddressWidth, kBoardBlock, 1, &first);
    const uint16_t start = first == 0xFF ? kBoardBlockErased : kBoardBlock;
    uint8_t block[kBoardBlockBytes] = {};
    for (size_t i = 0; i < kBoardBlockBytes; ++i)
        ReadBoardBlock(kBoardDevice, kBoardAddressWidth, uint16_t(start + i), 1, &block[i]);
    // Bounds the strlen below: the name has at most 31 characters and cannot run on into the date
    // records.
    block[kFirmwareNameEnd] = 0;
    const char* name = reinterpret_cast<const char*>(block);
    CopyText(info.FirmwareFile, DecodeAnsiText(std::string_view(name, std::strlen(name))));
    CopyText(info.FirmwareUpdated, FormatDateRecord(block + kUpdatedRecord));
    CopyText(info.FirmwareDownloaded, FormatDateRecord(block + kDownloadedRecord));
}

// InfoType tells the caller which fields were filled; the fields of the other layouts are left as
// they were. The kind sets do not overlap, so the order of the tests does not affect the choice.
int32_t CCameraContext::GetBoardInfo(FIRMWAREINFO* info)
{
    if (!info)
        return 0;
    auto reg = [this](uint32_t r) { return uint8_t(Fpga_ReadRegister(r)); };
    auto word = [&reg](uint32_t high, uint32_t low) { return uint16_t((reg(high) << 8) | reg(low)); };
    int32_t layout = 0;
    if (kLayout1Kinds.Has(m_Kind))
        layout = 1;
    else if (kLayout2Kinds.Has(m_Kind))
        layout = 2;
    else if (kLayout3Kinds.Has(m_Kind))
        layout = 3;
    else if (kLayout4Kinds.Has(m_Kind))
        layout = 4;
    else if (m_Kind == kLayoutByVersionKind)
        layout = word(19, 18) < kLayout4FromYear ? 2 : 4;
    switch (layout) {
    case 1:
        FillBoardLayout(*info);
        return 1;
    case 2:
        info->InfoType = 2;
        info->FpgaFirmwareVersion = word(17, 16);
        return 1;
    case 3:
        info->InfoType = 3;
        for (uint32_t i = 0; i < 4; ++i) {
            info->FpgaVersionBytes[i] = reg(16 + i);
            // For kinds 69-73 the registers are read as 23, 22, 21, 20, for the others as 20 to
            // 23, so the bytes land in the same order for both.
            info->ReleaseDateBytes[i] = reg(kReversedDateKinds.Has(m_Kind) ? 23 - i : 20 + i);
        }
        info->DevelopmentStatus = reg(24);
        return 1;
    case 4:
        info->InfoType = 4;
        info->FpgaVersionWord = word(17, 16);
        info->ReleaseYear = word(19, 18);
        info->ReleaseMonth = reg(20);
        info->ReleaseDay = reg(21);
        info->ReleaseStatus = reg(22);
        return 1;
    default:
        return 0;
    }
}
