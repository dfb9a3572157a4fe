// The firmware texts from any version record and device information: each
// text stays within what its fields can hold.
#include "app/FirmwareInfoText.h"

#include <cstdint>
#include <algorithm>
#include <cstring>

// Cuts the input, in order, into a version record, a device block and a serial text, builds the
// four part texts and then the whole record text from them, and traps when a checked length passes
// its bound.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FIRMWAREINFO info;
    uint8_t block[DEVICE_INFO_BYTES];
    char serial[SERIAL_TEXT_BYTES];
    const uint8_t* end = data + size;
    auto take = [&](void* to, size_t n) {
        const size_t have = std::min(n, size_t(end - data));
        // Zeroed first, so that input which runs out leaves zeros instead of stack contents: with
        // 10 bytes left and n = 32, 10 are copied and 22 stay 0.
        std::memset(to, 0, n);
        std::memcpy(to, data, have);
        data += have;
    };
    take(&info, sizeof info);
    take(block, sizeof block);
    take(serial, sizeof serial);
    FIRMWAREPARTS parts;
    parts.Serial = SerialPartText(serial, (info.InfoType & 16) != 0);
    parts.Max10 = Max10PartText(info.InfoType, info.ReleaseYear, info.ReleaseMonth, info.ReleaseDay);
    parts.Bridge = BridgePartText(block);
    parts.Lattice = LatticePartText(info.FpgaVersionWord, info.ReleaseYear, info.ReleaseMonth, info.ReleaseDay);
    if (parts.Serial.size() > 4 + SERIAL_TEXT_BYTES || parts.Bridge.size() > 80 || parts.Max10.size() > 80)
        __builtin_trap();
    const std::u16string text = FirmwareRecordText(info, parts);
    // The fixed allowance is 4 * 260 + 512 = 1552, with the part lengths on top; the Lattice
    // length has no limit of its own above and enters only here.
    if (text.size() > 4 * 260 + 512 + parts.Serial.size() + parts.Max10.size() + parts.Bridge.size() + parts.Lattice.size())
        __builtin_trap();
    return 0;
}
