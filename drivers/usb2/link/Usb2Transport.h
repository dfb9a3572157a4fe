#pragma once
// The USB2 cameras' transport: open a unit by its device path, move 64-byte
// command blocks and replies and whole frames on its pipes, set its transfer
// time-out. A handle is a counted reference to the unit's shared link
// (CUsb2Link), so several may be open at once and an open costs no
// enumeration while the unit is held. Every command that answers keeps the
// unit's command lock from its write to its last reply read.
#include "drivers/usb2/link/Usb2Protocol.h"

#include <cstdint>
#include <memory>

class CUsb2Link;

struct USB2HANDLE {
    std::shared_ptr<CUsb2Link> link;
    // The driver's control code the last transfer stood for (main or
    // alternate, write or read code); every one of them is a bulk transfer.
    uint32_t lastControlCode = 0;
};
using HUSB2 = USB2HANDLE*;

// 1 and a handle when the path names a present, usable unit; 0 otherwise
// (a null path, an absent or untagged unit) with the handle untouched.
int32_t Usb2OpenDevice(HUSB2* handle, const char* path);
// 0 for a null handle; else releases it, clears it and answers 1.
int32_t Usb2CloseDevice(HUSB2* handle);
// The link a handle refers to (null for a null handle).
std::shared_ptr<CUsb2Link> Usb2LinkOf(HUSB2 handle);

// One transfer on the pipe; flag 1 for the driver's write code, 0 for its
// read code (the pipe alone gives the direction). -2 null buffer, -3 null
// handle, -1 failed, else 0 with the byte count in transferred.
int32_t Usb2PipeTransfer(HUSB2 handle, uint32_t pipe, uint32_t size, void* buffer, uint32_t* transferred,
                         int32_t flag);
int32_t Usb2PipeTransferAlt(HUSB2 handle, uint32_t pipe, uint32_t size, void* buffer, uint32_t* transferred,
                            int32_t flag);
// 0 when exactly size bytes moved, 12 when not, 10 for a null handle.
int32_t Usb2WritePipe(HUSB2 handle, uint32_t pipe, uint32_t size, void* buffer);
int32_t Usb2ReadPipe(HUSB2 handle, uint32_t pipe, uint32_t size, void* buffer);

// Sends the block on pipe 0 (under the command lock); the write's status.
int32_t Usb2Send(HUSB2 handle, USB2_COMMAND_BLOCK& block);
// Sends the block, pauses pauseMs, reads the reply twice into the block and
// answers the second read's status. When the send fails nothing is read and
// its status is answered. A failed answer leaves the block zeroed, never
// the echoed command. sent tells whether the write went out.
int32_t Usb2Ask(HUSB2 handle, USB2_COMMAND_BLOCK& block, uint32_t pauseMs = 0, bool* sent = nullptr);

// Register number (8 bits) or address (16 bits) read with command 12:
// min(length, 64) reply bytes go to the destination unless the send failed.
int32_t Usb2ReadRegister(HUSB2 handle, uint8_t reg, uint8_t* destination, int32_t length);
int32_t Usb2ReadRegisterA16(HUSB2 handle, uint16_t address, uint8_t* destination, int32_t length);
// I/O port byte (command 33); the output keeps its value unless a reply came.
int32_t Usb2ReadIo(HUSB2 handle, uint8_t port, uint8_t* value);
int32_t Usb2WriteIo(HUSB2 handle, uint8_t port, uint8_t value);
// Command 4 with min(length, 63) source bytes.
int32_t Usb2WriteSerial(HUSB2 handle, int32_t length, const uint8_t* source);
// Sets the unit's time-out for later transfers; non-zero when set.
int32_t Usb2SetDeviceTimeout(HUSB2 handle, const USB2_TIMEOUT_RECORD* record);
