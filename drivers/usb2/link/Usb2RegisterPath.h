#pragma once
// The register paths of the USB2 cameras: each is one command block composed
// from a layout (fixed head bytes, an address field, a value field, fixed
// tail bytes, zero after) and, for reads, how the value is taken from the
// reply. Layouts are data; the functions below compose, send, read and
// pause as the path's row says.
#include "drivers/usb2/link/RegisterCaps.h"
#include "drivers/usb2/link/Usb2Unit.h"

#include <cstdint>

enum USB2PATH : int32_t {
    USB2_PATH_TRANSFER_MODE = 0,    // 0A flag
    USB2_PATH_IO_READ,              // 21 port -> byte 0
    USB2_PATH_IO_WRITE,             // 20 port value
    USB2_PATH_BOARD_READ,           // 41 51 02 01 addr hi lo -> byte 0
    USB2_PATH_BOARD_WRITE,          // 40 51 03 addr hi lo value
    USB2_PATH_SENSOR8_READ,         // 0C reg -> hi lo
    USB2_PATH_SENSOR8_WRITE,        // 04 reg hi lo
    USB2_PATH_SENSOR16_READ,        // 0C addr hi lo 88 88 -> hi lo
    USB2_PATH_SENSOR16_WRITE,       // 04 addr hi lo value hi lo
    USB2_PATH_SENSOR16_BYTE_READ,   // 0C addr hi lo 88 -> byte 0
    USB2_PATH_SENSOR16_BYTE_WRITE,  // 04 addr hi lo value
    USB2_PATH_BYTE_READ,            // 0C reg -> byte 0
    USB2_PATH_BYTE_WRITE,           // 04 reg value
    USB2_PATH_CAMERA_LE_READ,       // 0C reg -> lo hi
    USB2_PATH_CAMERA_LE_WRITE,      // 04 reg lo hi
    USB2_PATH_STATUS_READ,          // 0C 00 -> bytes 0-3
    USB2_PATH_SERIAL48,             // 04 30 FE addr lo hi value 0-7 8-15 16-23
    USB2_PATH_TIMING,               // 04 bits word (4 bytes, low first)
    USB2_PATH_CONTROL_WORD,         // 32 word hi lo
    USB2_PATH_SENSOR_WORD,          // 31 word bits 24-31 ... 0-7
    USB2_PATH_TRIGGER_MODE,         // 28 flag
    USB2_PATH_FPGA8_READ,           // 26 reg -> byte 0
    USB2_PATH_FPGA8_WRITE,          // 25 reg value
    USB2_PATH_FPGA16_READ,          // 26 reg -> lo hi
    USB2_PATH_FPGA16_WRITE,         // 25 reg lo hi
    USB2_PATH_SENSOR16_BYTE_WAIT_READ,  // 0C addr hi lo, 6 ms, -> byte 0, 6 ms
    USB2_PATH_CONTROL_WRITE,        // 0E reg value
    USB2_PATH_AUX_READ,             // 41 2D 01 01 reg -> byte 0
    USB2_PATH_AUX_WRITE,            // 40 2D 02 reg value
    USB2_PATH_COUNT,
};

// The block of a path for an address (or register, port, bit count) and a
// value; the value field of a read path is unused.
USB2_COMMAND_BLOCK Usb2ComposePath(USB2PATH path, uint32_t address, uint32_t value);
// The value a read path takes from its reply.
uint32_t Usb2ReplyValue(USB2PATH path, const USB2_REPLY_BLOCK& reply);
bool Usb2PathReads(USB2PATH path);

// On an open handle: the USB2_ERROR of the exchange; a read's value is 0
// when it failed.
int32_t Usb2WritePathOn(HUSB2 handle, USB2PATH path, uint32_t address, uint32_t value);
int32_t Usb2ReadPathOn(HUSB2 handle, USB2PATH path, uint32_t address, uint32_t* value);

// Open, exchange, pause as the path says, close. Writes: 1 when sent.
// Reads: 1 and the value; 0 and value 0 when the exchange failed; 0 with
// the value untouched when the unit did not open.
int32_t Usb2WritePath(CUsb2Unit& unit, USB2PATH path, uint32_t address, uint32_t value);
int32_t Usb2ReadPath(CUsb2Unit& unit, USB2PATH path, uint32_t address, uint32_t* value);

// Guarded by a capability table of count entries: refused (0, nothing sent)
// unless the register's entry allows it.
template <class Entry>
int32_t Usb2ReadChecked(CUsb2Unit& unit, USB2PATH path, const Entry* caps, size_t count, uint32_t reg,
                        uint32_t* value)
{
    return RegisterMayRead(caps, count, reg) ? Usb2ReadPath(unit, path, reg, value) : 0;
}
template <class Entry>
int32_t Usb2WriteChecked(CUsb2Unit& unit, USB2PATH path, const Entry* caps, size_t count, uint32_t reg,
                         uint32_t value)
{
    return RegisterMayWrite(caps, count, reg) ? Usb2WritePath(unit, path, reg, value) : 0;
}

// The paged sensor: page := index / 256 in register 0xF0, then the register
// within the page. The read is refused unless the 768-entry table allows it;
// the write answers the second send.
int32_t Usb2ReadPaged(CUsb2Unit& unit, const REGISTER_CAPS* caps, uint32_t index, uint32_t* value);
int32_t Usb2WritePaged(CUsb2Unit& unit, uint32_t index, uint32_t value);

// 16-bit FPGA registers below firstWritable are refused.
int32_t Usb2WriteFpga16(CUsb2Unit& unit, uint32_t reg, uint32_t value, uint32_t firstWritable);

// Board registers (0x1800 and above) under the register lock, 6 ms pauses
// around the read's reply and 10 ms after the write; refused below 0x1800.
int32_t Usb2ReadBoardRegister(CUsb2Unit& unit, uint32_t address, uint8_t* value);
int32_t Usb2WriteBoardRegister(CUsb2Unit& unit, uint32_t address, uint8_t value);
// The KEZ boards' I/O bytes: board register 0x1800 + n, any n of 0-255.
int32_t Usb2KezReadIo(CUsb2Unit& unit, uint8_t n, uint8_t* value);
int32_t Usb2KezWriteIo(CUsb2Unit& unit, uint8_t n, uint8_t value);

// The timing-generator word of a register (16, 26 or 32 bits); false for
// registers 192-255 and above 1023.
bool Usb2TimingWord(uint32_t index, uint32_t value, uint32_t* word, uint32_t* bits);
// The widest value a timing-generator register holds (6, 16 or 22 bits);
// 0 for the registers Usb2TimingWord refuses.
uint32_t Usb2TimingValueMask(uint32_t index);

// A block of the code followed by count bytes (at most 63) sent as it is.
int32_t Usb2SendBytes(CUsb2Unit& unit, uint8_t code, const uint8_t* bytes, size_t count);
