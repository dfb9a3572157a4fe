/*
 * Turns gains and exposure lines from callers into 16-bit sensor words and writes them while the
 * capture thread is paused. The setters form the word first, then hand it to KeepAndWrite, which
 * stores it in a field the model passes by reference and writes the register. The getters answer
 * from that field, not from the camera.
 */
#include "drivers/disk/RadUvaUSB3CMOSLib.h"

#include "platform/Sleep.h"

#include <algorithm>

namespace {

constexpr int32_t kVerifyRounds = 10;
constexpr uint32_t kVerifyPause = 10;

}  // namespace

int32_t CRadUvaUSB3CMOSLib::ColorChannel(uint16_t address)
{
    for (size_t i = 0; i < kCmosColorRegisters.size(); ++i) {
        if (kCmosColorRegisters[i] == address)
            return int32_t(i);
    }
    return -1;
}

uint16_t CRadUvaUSB3CMOSLib::ExposureLines(uint32_t lines)
{
    // Only the low 16 bits count: 0x10000 is cut to 0 and then raised to 1, just as 0 is.
    return uint16_t(lines) == 0 ? 1 : uint16_t(lines);
}

uint16_t CRadUvaUSB3CMOSLib::ColorGainWord(uint32_t gain, const CMOSGAINFORM& form)
{
    const uint16_t value = uint16_t(gain);
    // With a limit of 100, a gain of 100 goes out as 100 with colorFlags, and 101 goes out as
    // colorTop.
    return value <= form.limit ? uint16_t(value | form.colorFlags) : form.colorTop;
}

int32_t CRadUvaUSB3CMOSLib::OpenReadingChip(uint16_t& chip)
{
    if (!CRadUvaUSB3Lib::OpenDevice())
        return 0;
    ReadRegister16(0, &chip);
    return 1;
}

int32_t CRadUvaUSB3CMOSLib::VerifiedWrite(uint16_t address, uint16_t value)
{
    for (int32_t round = 0; round < kVerifyRounds; ++round) {
        uint16_t back = 0;
        WriteRegister16(address, value);
        // The write's own result is ignored; only the value read back decides, and a failed read
        // costs a round like a mismatch.
        if (ReadRegister16(address, &back) && back == value)
            return 1;
        Sleep(kVerifyPause);
    }
    return 0;
}

int32_t CRadUvaUSB3CMOSLib::ReadRequestedFrame(uint8_t* buffer, uint32_t bytes)
{
    if (!SendCommand(USB3DISK_CMD_START, 0, 0, 0))
        return 0;
    // m_hDisk is set here, because SendCommand fails without a disk.
    return m_hDisk->ReadFrame(buffer, bytes) == BLOCKIO::Done ? 1 : 0;
}

void CRadUvaUSB3CMOSLib::SetRegisterBits(uint16_t address, uint16_t bits)
{
    uint16_t value = 0;
    if (ReadRegister16(address, &value))
        WriteRegister16(address, uint16_t(value | bits));
}

int32_t CRadUvaUSB3CMOSLib::KeepAndWrite(int32_t& kept, int32_t value, uint16_t address, uint16_t written)
{
    return UnderPause(0, [&] {
        // Kept before the write, so the getter answers the new value even when the write fails.
        kept = value;
        return WriteSensorRegister(address, written);
    });
}

uint32_t CRadUvaUSB3CMOSLib::KeptValue(int32_t kept, uint32_t clear)
{
    // The sign is tested before the cast, which would turn -1 into 0xFFFFFFFF.
    return kept < 0 ? 0 : uint32_t(kept) & ~clear;
}

int32_t CRadUvaUSB3CMOSLib::KeepExposure(int32_t& kept, uint32_t lines)
{
    const uint16_t value = ExposureLines(lines);
    return KeepAndWrite(kept, value, kCmosExposureRegister, value);
}

int32_t CRadUvaUSB3CMOSLib::KeepGlobalGain(int32_t& kept, uint32_t gain, const CMOSGAINFORM& form)
{
    const int32_t value = std::min<int32_t>(uint16_t(gain), form.limit);
    return KeepAndWrite(kept, value, kCmosGlobalGainRegister, uint16_t(value | form.globalFlags));
}

int32_t CRadUvaUSB3CMOSLib::KeepColorGain(int32_t (&kept)[4], uint16_t address, uint32_t gain,
                                          const CMOSGAINFORM& form)
{
    const int32_t channel = ColorChannel(address);
    if (channel < 0)
        return 0;
    const uint16_t value = ColorGainWord(gain, form);
    return KeepAndWrite(kept[channel], value, address, value);
}

uint32_t CRadUvaUSB3CMOSLib::KeptColorGain(const int32_t (&kept)[4], uint16_t address, const CMOSGAINFORM& form)
{
    const int32_t channel = ColorChannel(address);
    return channel < 0 ? 0 : KeptValue(kept[channel], form.colorFlags);
}
