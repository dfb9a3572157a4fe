/*
 * Exchanges short text commands and replies with the head over I2C, using FPGA registers for the
 * handshake, the ready flag and the reply length. SendCommand frames the text, sends it and waits
 * for an answer; ReadReply then fetches that answer, so function 0 has to come before function 1.
 */
#include "drivers/j5/sensors/SensorPK28.h"

#include "platform/Sleep.h"

#include <cstring>

CSensorPK28::CSensorPK28(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_PK28, controller, busAddress)
{
}

namespace {

constexpr uint8_t kHandshake = 0x39;
constexpr uint8_t kReplyReady = 3;
constexpr uint8_t kReplyLength = 4;
constexpr int32_t kLongestCommand = 8;
constexpr int32_t kLongestReply = 64;

}  // namespace

// Function 0: a text command {length, characters} of at most 8 characters;
// function 1: the reply into 64 bytes at the pointer.
int32_t CSensorPK28::AccessBoardRegister(int32_t function, void* data)
{
    if (!m_Controller || !data)
        return 0;
    if (function == 0)
        return SendCommand(static_cast<const uint8_t*>(data));
    if (function == 1)
        return ReadReply(static_cast<uint8_t*>(data));
    return 0;
}

int32_t CSensorPK28::SendCommand(const uint8_t* command)
{
    const int32_t length = command[0];
    if (length > kLongestCommand)
        return 0;
    // The first byte counts the text plus one, and the whole frame is length + 3 bytes. The text
    // "ab" becomes 3, 0x02, 'A', 'B', 0x03.
    uint8_t frame[kLongestCommand + 3] = {uint8_t(length + 1), 0x02};
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t c = command[1 + i];
        frame[2 + i] = c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c;
    }
    frame[2 + length] = 0x03;
    if (!m_Controller->WriteFpgaRegister(kHandshake, 1))
        return 0;
    Sleep(1);
    m_Controller->WriteFpgaRegister(kHandshake, 0);
    Sleep(1);
    // Waits about a second at most for bit 0 to clear; when the polls run out, the frame is sent
    // all the same.
    for (int32_t poll = 0; poll < 500; ++poll) {
        uint8_t state = 0xAA;
        m_Controller->ReadFpgaRegister(kHandshake, &state);
        if (!(state & 1))
            break;
        Sleep(2);
    }
    if (!I2cSend(frame, length + 3))
        return 0;
    int32_t failedReads = 0;
    for (int32_t poll = 0; poll < 100; ++poll) {
        uint8_t ready = 0xAA;
        // Failed reads are counted over the whole wait, not in a row, and the sixth gives up. Bit
        // 0 of the 0xAA preset is clear, so an untouched value counts as not ready.
        if (!m_Controller->ReadFpgaRegister(kReplyReady, &ready) && ++failedReads > 5)
            return 0;
        if (ready & 1)
            break;
        Sleep(10);
    }
    Sleep(1);
    uint8_t replyLength = 0;
    return m_Controller->ReadFpgaRegister(kReplyLength, &replyLength) && replyLength != 0 ? 1 : 0;
}

int32_t CSensorPK28::ReadReply(uint8_t* reply)
{
    uint8_t length = 0;
    // A length of 1 to 64 keeps both the receive and the index length - 1 inside the local buffer.
    if (!m_Controller->ReadFpgaRegister(kReplyLength, &length) || length == 0 || length > kLongestReply)
        return 0;
    const uint8_t start = 0x40;
    uint8_t bytes[kLongestReply] = {};
    if (!I2cSend(&start, 1) || !I2cReceive(bytes, length))
        return 0;
    uint8_t& last = bytes[length - 1];
    if (last != 0x06 && last != 0x05)
        return 0;
    // The closing status byte is replaced by a letter: 0x06 gives 'o', 0x05 gives 'n'. The
    // caller's buffer is written only after this check has passed.
    last = last == 0x06 ? 'o' : 'n';
    std::memcpy(reply, bytes, length);
    return 1;
}
