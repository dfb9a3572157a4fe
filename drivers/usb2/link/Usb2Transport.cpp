/*
 * Carries commands, replies and raw pipe transfers over the link that the handles of a unit share.
 * All transfers pass through Transfer, and PipeResult turns a primitive status and byte count into
 * success or failure. Usb2Send and Usb2Ask add the command lock, and the register, I/O and serial
 * helpers build their blocks on those two. The plain pipe functions do not take that lock
 * themselves.
 */
#include "drivers/usb2/link/Usb2Transport.h"

#include "drivers/usb2/link/Usb2Link.h"
#include "platform/Sleep.h"

#include <algorithm>
#include <cstring>

namespace {

// The pipe gives the direction; the code is only kept.
int32_t Transfer(HUSB2 handle, uint32_t pipe, uint32_t size, void* buffer, uint32_t* transferred, uint32_t code)
{
    // Checked before the handle, so when both are null the answer is the buffer's code. Either
    // early return leaves transferred untouched.
    if (!buffer)
        return USB2_PRIM_NULL_BUFFER;
    if (!handle || !handle->link)
        return USB2_PRIM_NULL_HANDLE;
    // Recorded before the transfer, so it also changes when the transfer fails.
    handle->lastControlCode = code;
    uint32_t moved = 0;
    const int32_t status = handle->link->Transfer(pipe, static_cast<uint8_t*>(buffer), size, &moved);
    if (transferred)
        *transferred = moved;
    return status;
}

int32_t PipeResult(HUSB2 handle, uint32_t pipe, uint32_t size, void* buffer, int32_t flag)
{
    if (!handle)
        return USB2_ERR_NO_HANDLE;
    uint32_t moved = 0;
    const int32_t status =
        Transfer(handle, pipe, size, buffer, &moved, flag == 1 ? IOCTL_USB2_PIPE_WRITE : IOCTL_USB2_PIPE_READ);
    // A short transfer is an error too: 60 bytes moved of 64 answers USB2_ERR_TRANSFER, as do a
    // null buffer and a handle without a link.
    return status == USB2_PRIM_OK && moved == size ? USB2_OK : USB2_ERR_TRANSFER;
}

// Under the command lock: the read twice into the block; the second counts.
int32_t ReadReplyTwice(HUSB2 handle, USB2_COMMAND_BLOCK& block)
{
    // The first read's status is dropped and its data overwritten by the second.
    Usb2ReadPipe(handle, USB2_PIPE_REPLY, USB2_BLOCK_BYTES, block.bytes);
    const int32_t status = Usb2ReadPipe(handle, USB2_PIPE_REPLY, USB2_BLOCK_BYTES, block.bytes);
    // At this point the block may still hold the command or the first reply, which a caller could
    // mistake for an answer.
    if (status != USB2_OK)
        block = USB2_COMMAND_BLOCK{};
    return status;
}

int32_t AskCopy(HUSB2 handle, USB2_COMMAND_BLOCK& block, uint8_t* destination, int32_t length)
{
    bool sent = false;
    const int32_t status = Usb2Ask(handle, block, 0, &sent);
    // A failed send leaves the destination alone, whereas a failed reply goes on and copies the
    // zeroed block.
    if (!sent)
        return status;  // nothing copied
    // The sign test must come before the cast: a negative length would turn into a huge size and
    // copy all 64 bytes.
    if (destination && length > 0)
        std::memcpy(destination, block.bytes, std::min<size_t>(size_t(length), USB2_BLOCK_BYTES));
    return status;
}

}  // namespace

int32_t Usb2OpenDevice(HUSB2* handle, const char* path)
{
    if (!handle || !path)
        return 0;
    // The new handle keeps this reference to the link until Usb2CloseDevice deletes it.
    std::shared_ptr<CUsb2Link> link = CUsb2Link::Acquire(path);
    if (!link)
        return 0;
    *handle = new USB2HANDLE{std::move(link)};
    return 1;
}

int32_t Usb2CloseDevice(HUSB2* handle)
{
    if (!handle || !*handle)
        return 0;
    // Drops one reference; the link lives on while others hold it. Only the caller's variable is
    // cleared, so other copies of the handle must not be used afterwards.
    delete *handle;
    *handle = nullptr;
    return 1;
}

std::shared_ptr<CUsb2Link> Usb2LinkOf(HUSB2 handle)
{
    // The returned copy keeps the link alive even after the handle is closed.
    return handle ? handle->link : nullptr;
}


int32_t Usb2PipeTransfer(HUSB2 handle, uint32_t pipe, uint32_t size, void* buffer, uint32_t* transferred,
                         int32_t flag)
{
    return Transfer(handle, pipe, size, buffer, transferred, flag == 1 ? IOCTL_USB2_PIPE_WRITE : IOCTL_USB2_PIPE_READ);
}

int32_t Usb2PipeTransferAlt(HUSB2 handle, uint32_t pipe, uint32_t size, void* buffer, uint32_t* transferred,
                            int32_t flag)
{
    // Differs from Usb2PipeTransfer only in the control code it records.
    return Transfer(handle, pipe, size, buffer, transferred,
                    flag == 1 ? IOCTL_USB2_PIPE_WRITE_ALT : IOCTL_USB2_PIPE_READ_ALT);
}

int32_t Usb2WritePipe(HUSB2 handle, uint32_t pipe, uint32_t size, void* buffer)
{
    return PipeResult(handle, pipe, size, buffer, 1);
}

int32_t Usb2ReadPipe(HUSB2 handle, uint32_t pipe, uint32_t size, void* buffer)
{
    return PipeResult(handle, pipe, size, buffer, 0);
}

int32_t Usb2Send(HUSB2 handle, USB2_COMMAND_BLOCK& block)
{
    if (!handle)
        return USB2_ERR_NO_HANDLE;
    // Relies on the handle having a link, as those from Usb2OpenDevice do. The lock keeps this
    // send from falling between another command and its replies.
    std::lock_guard<std::mutex> guard(handle->link->CommandLock());
    return PipeResult(handle, USB2_PIPE_COMMAND, USB2_BLOCK_BYTES, block.bytes, 1);
}

int32_t Usb2Ask(HUSB2 handle, USB2_COMMAND_BLOCK& block, uint32_t pauseMs, bool* sent)
{
    // Cleared first so that each early return reports an unsent command.
    if (sent)
        *sent = false;
    if (!handle)
        return USB2_ERR_NO_HANDLE;
    std::lock_guard<std::mutex> guard(handle->link->CommandLock());
    // Usb2Send would take the same non-recursive lock again and deadlock, hence the bare pipe
    // write.
    const int32_t written = Usb2WritePipe(handle, USB2_PIPE_COMMAND, USB2_BLOCK_BYTES, block.bytes);
    if (written != USB2_OK)
        return written;
    if (sent)
        *sent = true;
    // The lock stays held during the pause, so other commands to the unit wait as well.
    if (pauseMs)
        Sleep(pauseMs);
    return ReadReplyTwice(handle, block);
}

int32_t Usb2ReadRegister(HUSB2 handle, uint8_t reg, uint8_t* destination, int32_t length)
{
    USB2_COMMAND_BLOCK block;
    block.bytes[0] = USB2_CMD_READ_REGISTER;
    block.bytes[1] = reg;
    return AskCopy(handle, block, destination, length);
}

int32_t Usb2ReadRegisterA16(HUSB2 handle, uint16_t address, uint8_t* destination, int32_t length)
{
    USB2_COMMAND_BLOCK block;
    block.bytes[0] = USB2_CMD_READ_REGISTER;
    // High byte first: 0x3016 goes out as 30 16.
    block.bytes[1] = uint8_t(address >> 8);
    block.bytes[2] = uint8_t(address);
    return AskCopy(handle, block, destination, length);
}

int32_t Usb2ReadIo(HUSB2 handle, uint8_t port, uint8_t* value)
{
    USB2_COMMAND_BLOCK block;
    block.bytes[0] = USB2_CMD_READ_IO;
    block.bytes[1] = port;
    const int32_t status = Usb2Ask(handle, block);
    if (status == USB2_OK && value)
        *value = block.bytes[0];
    return status;
}

int32_t Usb2WriteIo(HUSB2 handle, uint8_t port, uint8_t value)
{
    USB2_COMMAND_BLOCK block;
    block.bytes[0] = USB2_CMD_WRITE_IO;
    block.bytes[1] = port;
    block.bytes[2] = value;
    return Usb2Send(handle, block);
}

int32_t Usb2WriteSerial(HUSB2 handle, int32_t length, const uint8_t* source)
{
    USB2_COMMAND_BLOCK block;
    block.bytes[0] = USB2_CMD_SERIAL_WRITE;
    // With no bytes to copy, the command is still sent.
    if (length > 0 && source)
        std::memcpy(block.bytes + 1, source, std::min<size_t>(size_t(length), USB2_BLOCK_BYTES - 1));
    return Usb2Send(handle, block);
}

int32_t Usb2SetDeviceTimeout(HUSB2 handle, const USB2_TIMEOUT_RECORD* record)
{
    if (!handle || !handle->link || !record)
        return 0;
    // The time-out belongs to the shared link, so it affects the other handles on it too.
    handle->link->SetTimeout(record->milliseconds);
    return 1;
}
