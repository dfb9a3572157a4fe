#pragma once
// The firmware description of a camera that CCameraContext::GetBoardInfo
// fills, in one of four layouts; the caller clears it first and the members
// of the other layouts stay as the caller left them.
#include <cstdint>

struct FIRMWAREINFO {
    int32_t InfoType;  // 1, 2, 3 or 4
    // Layout 1: the USB2 boards.
    uint8_t FpgaVersion;               // FPGA register 28
    char16_t FpgaDate[260];            // "20%02d.%02d-%02d" of registers 29, 30, 31
    char16_t FirmwareFile[260];        // USB controller firmware file, bytes 0-30 of the board block
    char16_t FirmwareUpdated[260];     // date-and-time record of bytes 32-47
    char16_t FirmwareDownloaded[260];  // date-and-time record of bytes 48-63
    // Layout 2.
    uint16_t FpgaFirmwareVersion;  // registers 17 (high) and 16 (low)
    // Layout 3.
    uint8_t FpgaVersionBytes[4];  // registers 16-19
    uint8_t ReleaseDateBytes[4];  // registers 20-23 (23-20 for kinds 69-73)
    uint8_t DevelopmentStatus;    // register 24
    // Layout 4.
    uint16_t FpgaVersionWord;  // registers 17 (high) and 16 (low)
    uint16_t ReleaseYear;      // registers 19 (high) and 18 (low), BCD
    uint8_t ReleaseMonth;      // register 20
    uint8_t ReleaseDay;        // register 21
    uint8_t ReleaseStatus;     // register 22
};
