/*
 * Turns register accesses into command blocks and takes the values back out of the replies.
 * Usb2ComposePath and Usb2ReplyValue interpret one table row per path; the functions ending in On
 * use them on an open handle and answer a USB2_ERROR. The functions that take a unit open it
 * through Usb2Exchange or a session and reduce the status to 1 or 0. Board register accesses also
 * hold the unit's register lock.
 */
#include "drivers/usb2/link/Usb2RegisterPath.h"

#include <algorithm>
#include <cstring>

namespace {

// Gives both the width and the byte order of a field. FIELD_NONE takes no bytes, so composing
// steps over it, and as a reply format it marks the path as a write.
enum USB2FIELD : uint8_t {
    FIELD_NONE = 0,
    FIELD_8,
    FIELD_16BE,
    FIELD_16LE,
    FIELD_24LE,
    FIELD_32BE,
    FIELD_32LE,
};

// The parts follow one another without gaps: head, address, value, tail. BOARD_WRITE with address
// 0x1805 and value 7 gives 40 51 03 18 05 07.
struct USB2PATHLAYOUT {
    uint8_t head[4];
    uint8_t headBytes;
    uint8_t address;  // USB2FIELD
    uint8_t value;    // USB2FIELD
    uint8_t tail[2];
    uint8_t tailBytes;
    uint8_t reply;         // USB2FIELD of the reply; FIELD_NONE for a write
    // A read spends this pause inside Usb2Ask with the command lock held; Usb2WritePath hands it
    // to Usb2Exchange instead.
    uint8_t pauseAfterMs;  // after the send (reads) or the write
    // Applied by Usb2ReadPath through Usb2Exchange; a caller of Usb2ReadPathOn does not get this
    // pause.
    uint8_t pauseEndMs;    // after the reply reads
};

// clang-format off
constexpr USB2PATHLAYOUT kLayouts[] = {
    /* TRANSFER_MODE       */ {{0x0A}, 1, FIELD_NONE, FIELD_8, {}, 0, FIELD_NONE, 0, 0},
    /* IO_READ             */ {{0x21}, 1, FIELD_8, FIELD_NONE, {}, 0, FIELD_8, 0, 10},
    /* IO_WRITE            */ {{0x20}, 1, FIELD_8, FIELD_8, {}, 0, FIELD_NONE, 10, 0},
    /* BOARD_READ          */ {{0x41, 0x51, 0x02, 0x01}, 4, FIELD_16BE, FIELD_NONE, {}, 0, FIELD_8, 6, 6},
    /* BOARD_WRITE         */ {{0x40, 0x51, 0x03}, 3, FIELD_16BE, FIELD_8, {}, 0, FIELD_NONE, 10, 0},
    /* SENSOR8_READ        */ {{0x0C}, 1, FIELD_8, FIELD_NONE, {}, 0, FIELD_16BE, 0, 0},
    /* SENSOR8_WRITE       */ {{0x04}, 1, FIELD_8, FIELD_16BE, {}, 0, FIELD_NONE, 0, 0},
    /* SENSOR16_READ       */ {{0x0C}, 1, FIELD_16BE, FIELD_NONE, {0x88, 0x88}, 2, FIELD_16BE, 0, 0},
    /* SENSOR16_WRITE      */ {{0x04}, 1, FIELD_16BE, FIELD_16BE, {}, 0, FIELD_NONE, 0, 0},
    /* SENSOR16_BYTE_READ  */ {{0x0C}, 1, FIELD_16BE, FIELD_NONE, {0x88}, 1, FIELD_8, 0, 0},
    /* SENSOR16_BYTE_WRITE */ {{0x04}, 1, FIELD_16BE, FIELD_8, {}, 0, FIELD_NONE, 0, 0},
    /* BYTE_READ           */ {{0x0C}, 1, FIELD_8, FIELD_NONE, {}, 0, FIELD_8, 0, 0},
    /* BYTE_WRITE          */ {{0x04}, 1, FIELD_8, FIELD_8, {}, 0, FIELD_NONE, 0, 0},
    /* CAMERA_LE_READ      */ {{0x0C}, 1, FIELD_8, FIELD_NONE, {}, 0, FIELD_16LE, 0, 0},
    /* CAMERA_LE_WRITE     */ {{0x04}, 1, FIELD_8, FIELD_16LE, {}, 0, FIELD_NONE, 0, 0},
    /* STATUS_READ         */ {{0x0C, 0x00}, 2, FIELD_NONE, FIELD_NONE, {}, 0, FIELD_32BE, 0, 0},
    /* SERIAL48            */ {{0x04, 0x30, 0xFE}, 3, FIELD_16LE, FIELD_24LE, {}, 0, FIELD_NONE, 0, 0},
    /* TIMING              */ {{0x04}, 1, FIELD_8, FIELD_32LE, {}, 0, FIELD_NONE, 0, 0},
    /* CONTROL_WORD        */ {{0x32}, 1, FIELD_NONE, FIELD_16BE, {}, 0, FIELD_NONE, 0, 0},
    /* SENSOR_WORD         */ {{0x31}, 1, FIELD_NONE, FIELD_32BE, {}, 0, FIELD_NONE, 0, 0},
    /* TRIGGER_MODE        */ {{0x28}, 1, FIELD_NONE, FIELD_8, {}, 0, FIELD_NONE, 0, 0},
    /* FPGA8_READ          */ {{0x26}, 1, FIELD_8, FIELD_NONE, {}, 0, FIELD_8, 0, 0},
    /* FPGA8_WRITE         */ {{0x25}, 1, FIELD_8, FIELD_8, {}, 0, FIELD_NONE, 0, 0},
    /* FPGA16_READ         */ {{0x26}, 1, FIELD_8, FIELD_NONE, {}, 0, FIELD_16LE, 0, 0},
    /* FPGA16_WRITE        */ {{0x25}, 1, FIELD_8, FIELD_16LE, {}, 0, FIELD_NONE, 0, 0},
    /* SENSOR16_BYTE_WAIT  */ {{0x0C}, 1, FIELD_16BE, FIELD_NONE, {}, 0, FIELD_8, 6, 6},
    /* CONTROL_WRITE       */ {{0x0E}, 1, FIELD_8, FIELD_8, {}, 0, FIELD_NONE, 0, 0},
    /* AUX_READ            */ {{0x41, 0x2D, 0x01, 0x01}, 4, FIELD_8, FIELD_NONE, {}, 0, FIELD_8, 0, 0},
    /* AUX_WRITE           */ {{0x40, 0x2D, 0x02}, 3, FIELD_8, FIELD_8, {}, 0, FIELD_NONE, 0, 0},
};
// Catches a missing or extra row but not two swapped ones: a new path needs its row at the same
// position as its enumerator.
static_assert(sizeof kLayouts / sizeof kLayouts[0] == USB2_PATH_COUNT, "one layout a path");
// clang-format on

constexpr uint32_t kBoardFirst = 0x1800;
constexpr uint8_t kBoardDevice = 0x51;
constexpr uint8_t kPageRegister = 0xF0;

size_t FieldBytes(uint8_t field)
{
    switch (field) {
    case FIELD_8:
        return 1;
    case FIELD_16BE:
    case FIELD_16LE:
        return 2;
    case FIELD_24LE:
        return 3;
    case FIELD_32BE:
    case FIELD_32LE:
        return 4;
    default:
        return 0;
    }
}

bool BigEndian(uint8_t field)
{
    return field == FIELD_16BE || field == FIELD_32BE;
}

// Returns the bytes written so that the caller can advance. 0x1234 becomes 12 34 in FIELD_16BE
// (shifts 8, 0) and 34 12 in FIELD_16LE (shifts 0, 8). Bits above the field's width are dropped
// without an error.
size_t PutField(uint8_t* at, uint8_t field, uint32_t value)
{
    const size_t bytes = FieldBytes(field);
    for (size_t i = 0; i < bytes; ++i) {
        const size_t shift = 8 * (BigEndian(field) ? bytes - 1 - i : i);
        at[i] = uint8_t(value >> shift);
    }
    return bytes;
}

// The inverse of PutField with the same shifts; FIELD_NONE yields 0.
uint32_t GetField(const uint8_t* at, uint8_t field)
{
    const size_t bytes = FieldBytes(field);
    uint32_t value = 0;
    for (size_t i = 0; i < bytes; ++i) {
        const size_t shift = 8 * (BigEndian(field) ? bytes - 1 - i : i);
        value |= uint32_t(at[i]) << shift;
    }
    return value;
}

const USB2PATHLAYOUT& LayoutOf(USB2PATH path)
{
    // The path is not range-checked, so it must be below USB2_PATH_COUNT.
    return kLayouts[path];
}

}  // namespace

USB2_COMMAND_BLOCK Usb2ComposePath(USB2PATH path, uint32_t address, uint32_t value)
{
    const USB2PATHLAYOUT& layout = LayoutOf(path);
    USB2_COMMAND_BLOCK block;
    // The head and tail arrays are zero past their counts: copied whole (a
    // fixed size, no call), what lies past the count is zero or is written
    // over by the field that follows.
    std::memcpy(block.bytes, layout.head, sizeof layout.head);
    uint8_t* at = block.bytes + layout.headBytes;
    at += PutField(at, layout.address, address);
    // A read path's value argument does not reach the block.
    if (layout.reply == FIELD_NONE)
        at += PutField(at, layout.value, value);
    // The tail starts right after the last field, not at a fixed offset: SENSOR16_READ of 0x3016
    // gives 0C 30 16 88 88.
    std::memcpy(at, layout.tail, sizeof layout.tail);
    return block;
}

uint32_t Usb2ReplyValue(USB2PATH path, const USB2_REPLY_BLOCK& reply)
{
    // The value is taken from byte 0 of the reply onwards; a write path gives 0.
    return GetField(reply.bytes, LayoutOf(path).reply);
}

bool Usb2PathReads(USB2PATH path)
{
    return LayoutOf(path).reply != FIELD_NONE;
}

int32_t Usb2WritePathOn(HUSB2 handle, USB2PATH path, uint32_t address, uint32_t value)
{
    USB2_COMMAND_BLOCK block = Usb2ComposePath(path, address, value);
    return Usb2Send(handle, block);
}

int32_t Usb2ReadPathOn(HUSB2 handle, USB2PATH path, uint32_t address, uint32_t* value)
{
    USB2_COMMAND_BLOCK block = Usb2ComposePath(path, address, 0);
    // The block carries the command out and comes back holding the reply, so the value is taken
    // from it only after this call.
    const int32_t status = Usb2Ask(handle, block, LayoutOf(path).pauseAfterMs);
    if (value)
        *value = status == USB2_OK ? Usb2ReplyValue(path, block) : 0;
    return status;
}

int32_t Usb2WritePath(CUsb2Unit& unit, USB2PATH path, uint32_t address, uint32_t value)
{
    // Starting from an error means that 1 is answered only if the exchange stores USB2_OK here.
    int32_t status = USB2_ERR_NO_HANDLE;
    Usb2Exchange(
        unit, [&](HUSB2 handle) { return Usb2WritePathOn(handle, path, address, value); }, LayoutOf(path).pauseAfterMs,
        &status);
    return status == USB2_OK ? 1 : 0;
}

int32_t Usb2ReadPath(CUsb2Unit& unit, USB2PATH path, uint32_t address, uint32_t* value)
{
    int32_t status = USB2_ERR_NO_HANDLE;
    Usb2Exchange(
        unit, [&](HUSB2 handle) { return Usb2ReadPathOn(handle, path, address, value); },
        LayoutOf(path).pauseEndMs, &status);
    return status == USB2_OK ? 1 : 0;
}

int32_t Usb2ReadPaged(CUsb2Unit& unit, const REGISTER_CAPS* caps, uint32_t index, uint32_t* value)
{
    // Refused before the unit is opened, with the caller's value left as it was.
    if (!RegisterMayRead(caps, REGISTER_CAPS_PAGED_ENTRIES, index))
        return 0;
    // One session spans the page select and the read, so both go out on the same handle. Index
    // 0x123 writes 1 to 0xF0 and then reads register 0x23.
    CUsb2Session session(unit);
    if (!session)
        return 0;
    // If the page was not selected, the read could return a register of another page, so it is
    // skipped and the value cleared.
    if (Usb2WritePathOn(session.Handle(), USB2_PATH_SENSOR8_WRITE, kPageRegister, index >> 8) != USB2_OK) {
        if (value)
            *value = 0;
        return 0;
    }
    return Usb2ReadPathOn(session.Handle(), USB2_PATH_SENSOR8_READ, index & 0xFF, value) == USB2_OK ? 1 : 0;
}

int32_t Usb2WritePaged(CUsb2Unit& unit, uint32_t index, uint32_t value)
{
    CUsb2Session session(unit);
    if (!session)
        return 0;
    Usb2WritePathOn(session.Handle(), USB2_PATH_SENSOR8_WRITE, kPageRegister, index >> 8);
    // Index 0x2A5 ends up as register 0xA5 after 2 was written to 0xF0. The value goes out as 16
    // bits, high byte first.
    return Usb2WritePathOn(session.Handle(), USB2_PATH_SENSOR8_WRITE, index & 0xFF, value) == USB2_OK ? 1 : 0;
}

int32_t Usb2WriteFpga16(CUsb2Unit& unit, uint32_t reg, uint32_t value, uint32_t firstWritable)
{
    // A refusal answers 0 just like a failed send, so the caller cannot tell them apart.
    return reg < firstWritable ? 0 : Usb2WritePath(unit, USB2_PATH_FPGA16_WRITE, reg, value);
}

int32_t Usb2ReadBoardRegister(CUsb2Unit& unit, uint32_t address, uint8_t* value)
{
    // The upper bound matters because the address field has 16 bits: 0x11800 would otherwise be
    // sent as 0x1800. A refused address leaves the value untouched.
    if (address < kBoardFirst || address > 0xFFFF)
        return 0;
    // Held across the whole path call. The mutex is not recursive, so a caller must not already
    // hold the register lock.
    std::lock_guard<std::mutex> guard(unit.RegisterLock());
    uint32_t read = 0;
    const int32_t done = Usb2ReadPath(unit, USB2_PATH_BOARD_READ, address, &read);
    if (done && value)
        *value = uint8_t(read);
    else if (value)
        *value = 0;
    return done;
}

int32_t Usb2WriteBoardRegister(CUsb2Unit& unit, uint32_t address, uint8_t value)
{
    if (address < kBoardFirst || address > 0xFFFF)
        return 0;
    std::lock_guard<std::mutex> guard(unit.RegisterLock());
    return Usb2WritePath(unit, USB2_PATH_BOARD_WRITE, address, value);
}

int32_t Usb2KezReadIo(CUsb2Unit& unit, uint8_t n, uint8_t* value)
{
    // With n of 8 bits the address stays within 0x1800 to 0x18FF and passes the range check.
    return Usb2ReadBoardRegister(unit, kBoardFirst + n, value);
}

int32_t Usb2KezWriteIo(CUsb2Unit& unit, uint8_t n, uint8_t value)
{
    return Usb2WriteBoardRegister(unit, kBoardFirst + n, value);
}

// Each width plus the 10 bits of the register number gives the word length: 6 makes 16, 16 makes
// 26 and 22 makes 32.
uint32_t Usb2TimingValueMask(uint32_t index)
{
    if (index <= 191)
        return 0x3F;
    if (index >= 256 && index <= 383)
        return 0xFFFF;
    return index >= 384 && index <= 1023 ? 0x3FFFFF : 0;
}

// Puts the register number in the low 10 bits and the value above it: register 300 with value 5
// gives 5 * 1024 + 300 = 5420 in 26 bits. Too wide a value is cut by the mask, not refused:
// register 10 with 0x41 keeps 1 and gives 1034. Both output pointers must be valid.
bool Usb2TimingWord(uint32_t index, uint32_t value, uint32_t* word, uint32_t* bits)
{
    const uint32_t mask = Usb2TimingValueMask(index);
    // Registers 192 to 255 leave here, so the 26-bit case below is reached by 256 to 383 alone.
    // The outputs stay unset.
    if (mask == 0)
        return false;
    *bits = index <= 191 ? 16 : index <= 383 ? 26 : 32;
    *word = ((value & mask) << 10) + index;
    return true;
}

int32_t Usb2SendBytes(CUsb2Unit& unit, uint8_t code, const uint8_t* bytes, size_t count)
{
    USB2_COMMAND_BLOCK block;
    block.bytes[0] = code;
    // Byte 0 holds the code, which leaves 63: with a count of 70 the last seven bytes are dropped
    // silently. Null bytes send the code alone.
    if (bytes)
        std::memcpy(block.bytes + 1, bytes, std::min(count, USB2_BLOCK_BYTES - 1));
    int32_t status = USB2_ERR_NO_HANDLE;
    Usb2Exchange(unit, [&](HUSB2 handle) { return Usb2Send(handle, block); }, 0, &status);
    return status == USB2_OK ? 1 : 0;
}
