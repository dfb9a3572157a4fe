/*
 * Register and frame helpers for CMOS cameras, built on the base's 16-bit register access, start
 * command and pause handling.
 */
#include "drivers/direct/RadUvaUSB3CMOSLib.h"

#include "platform/Sleep.h"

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

int32_t CRadUvaUSB3CMOSLib::OpenReadingChip(uint16_t& chip)
{
    if (!CRadUvaUSB3Lib::OpenDevice())
        return 0;
    // The read's result is not checked: 1 tells only that the device opened.
    ReadRegister16(0, &chip);
    return 1;
}

int32_t CRadUvaUSB3CMOSLib::VerifiedWrite(uint16_t address, uint16_t value)
{
    // A write counts only once the register reads back the same value; after ten failed rounds,
    // each followed by a pause, the answer is 0.
    for (int32_t round = 0; round < kVerifyRounds; ++round) {
        uint16_t back = 0;
        WriteRegister16(address, value);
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
    return m_hDisk->ReadFrame(buffer, bytes) == BLOCKIO::Done ? 1 : 0;
}

void CRadUvaUSB3CMOSLib::SetRegisterBits(uint16_t address, uint16_t bits)
{
    uint16_t value = 0;
    // Without the old value the write would clear the other bits, so a failed read writes nothing.
    if (ReadRegister16(address, &value))
        WriteRegister16(address, uint16_t(value | bits));
}

int32_t CRadUvaUSB3CMOSLib::KeepAndWrite(int32_t& kept, int32_t value, uint16_t address, uint16_t written)
{
    return UnderPause(0, [&] {
        kept = value;
        return WriteSensorRegister(address, written);
    });
}

uint32_t CRadUvaUSB3CMOSLib::KeptValue(int32_t kept, uint32_t clear)
{
    // A negative value means not set yet and reads as 0; 0x8005 with clear 0x8000 reads as 5.
    return kept < 0 ? 0 : uint32_t(kept) & ~clear;
}
