#pragma once
// The texts of the camera-mode dialog's firmware button, as pure
// formatters: the serial-number, MAX10, bridge and Lattice parts and the
// whole text of each version-record kind. Every text field is read no
// further than its size, terminated or not; a part that could not be read
// is an empty text.
#include "camera/FirmwareInfo.h"

#include <cstdint>
#include <string>

// The parts that the record texts include.
struct FIRMWAREPARTS {
    std::u16string Serial;
    std::u16string Max10;
    std::u16string Bridge;
    std::u16string Lattice;
};

constexpr int32_t SERIAL_TEXT_BYTES = 32;
constexpr int32_t DEVICE_INFO_BYTES = 64;

// "SN: %s" with the identification text (at most 32 bytes, up to its
// terminator), or "SN: unknown" when it could not be read.
std::u16string SerialPartText(const char* id, bool read);
std::u16string Max10PartText(int32_t version, uint16_t year, uint8_t month, uint8_t day);
// From the bridge's 64-byte device information: version (bytes 24-25),
// year (26-27), month (28), day (29).
std::u16string BridgePartText(const uint8_t* deviceInfo);
std::u16string LatticePartText(uint16_t version, uint16_t year, uint8_t month, uint8_t day);
// The text of record kinds 1 to 4; empty for any other record kind.
std::u16string FirmwareRecordText(const FIRMWAREINFO& info, const FIRMWAREPARTS& parts);
// The text of a kind-52 camera without a record.
std::u16string UnsupportedFirmwareText();
