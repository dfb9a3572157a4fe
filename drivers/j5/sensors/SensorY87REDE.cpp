/*
 * Runs a head through a text console reached one character at a time over a sensor register.
 * SendConsoleCommand is the core: it sends through WriteSerialConsole, then polls
 * ReadSerialConsole until the expected line, a refusal limit or a timeout ends the exchange.
 * ConnectSerialConsole uses it for the handshake, and WriteFpgaViaConsole for register writes,
 * entering debug mode first and remembering that in m_DebugMode. The calls block, with a pause for
 * each character.
 */
#include "drivers/j5/sensors/SensorY87REDE.h"

#include "platform/CameraDataFile.h"
#include "platform/Sleep.h"
#include "platform/TickCount.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kConsoleRegister = 0;
constexpr int32_t kLineBytes = 256;
constexpr uint32_t kCharacterPauseMs = 10;
// Tested once per line read, not per character.
constexpr uint32_t kExchangeLimitMs = 60000;
constexpr uint8_t kPresenceRegister = 255;
constexpr uint8_t kPresent = 4;
constexpr uint8_t kY87REDEModeRegister = 60;
constexpr int32_t kHandshakeTries = 10;
constexpr char kNg[] = "NG\r\n";
constexpr char kOk[] = "OK\r\n";
constexpr char kIdentify[] = "n\r\n";
constexpr char kIdentity[] = "RADUVA-Y87REDE-CL\r\n";
constexpr char kConnect[] = "x -c\r\n";
constexpr char kWelcome[] = "Welcome Debug Mode!\r\n";
constexpr int32_t kFpgaCommandBytes = 100;
// The debug-mode access code belongs to the head; it comes from the camera
// data file "Y87REDE-console.txt" (row "code <hex>") and is never logged.
constexpr std::string_view kConsoleProgramme = "console";
// The largest number that fits the seven digits of the debug-mode command.
constexpr uint32_t kLargestCode = 9999999;

// The line equals the start of `reply` over its own length.
bool StartsReply(const char* line, int32_t count, const char* reply, int32_t replyLength)
{
    // The length test comes first and keeps memcmp inside the reply.
    return count <= replyLength && std::memcmp(line, reply, size_t(count)) == 0;
}

// Needs exactly one value in range; on failure *code is left as it was.
bool LoadAccessCode(uint32_t* code)
{
    CAMERADATAREQUEST request;
    request.holes.push_back("code");
    std::vector<uint32_t> values;
    if (!LoadCameraData("Y87REDE", kConsoleProgramme, request, values) || values.size() != 1 ||
        values[0] > kLargestCode)
        return false;
    *code = values[0];
    return true;
}

}  // namespace

CSensorY87REDE::CSensorY87REDE(CControllerBase* controller, uint8_t busAddress)
    : CSensorBase(SENSOR_Y87REDE, controller, busAddress)
{
}

int32_t CSensorY87REDE::IsSensorPresent()
{
    uint8_t value = 0;
    return m_Controller && m_Controller->ReadFpgaRegister(kPresenceRegister, &value) && value == kPresent ? 1 : 0;
}

int32_t CSensorY87REDE::InitSensor()
{
    return RunClosingSteps();
}

int32_t CSensorY87REDE::SetROI(int32_t x, int32_t width, int32_t y, int32_t height, int32_t mode)
{
    // Nothing is sent to the head; the rectangle is kept for the other code.
    StoreRoi(x, width, y, height, mode);
    return 1;
}

// Ends a line at a zero byte, '\n' or '\r', and returns 0 for an empty or overlong one.
int32_t CSensorY87REDE::ReadSerialConsole(char* buffer, int32_t size)
{
    char line[kLineBytes] = {};
    int32_t count = 0;
    int32_t length = 0;
    for (;;) {
        int32_t value = 0;
        if (!ReadSensorRegister(kConsoleRegister, &value)) {
            length = count;  // cut off: the characters so far, no terminator
            break;
        }
        Sleep(kCharacterPauseMs);
        const char c = char(value);
        line[count] = c;
        if (c == '\0' || c == '\n') {
            // A lone terminator counts as no line. This also swallows a '\n' that follows a '\r',
            // since the '\r' has already ended the line before it.
            if (count == 0)
                return 0;
            length = count + 1;
            break;
        }
        if (c == '\r') {
            // Room is needed for the added '\n' and zero byte. "OK" and '\r' give count 2 and
            // length 4; the zero byte is not counted.
            if (count == 0 || count + 2 >= kLineBytes)
                return 0;
            line[count + 1] = '\n';
            line[count + 2] = '\0';
            length = count + 2;
            break;
        }
        if (++count >= kLineBytes)
            return 0;
    }
    if (length == 0)
        return 0;
    // The returned length is that of the whole line and can exceed `size`: with size 3, "OK\r\n"
    // copies three bytes and returns 4.
    if (buffer && size > 0)
        std::memcpy(buffer, line, size_t(std::min(size, length)));
    Sleep(kCharacterPauseMs);
    return length;
}

int32_t CSensorY87REDE::WriteSerialConsole(const char* text, int32_t length)
{
    // Reads one waiting line away, so that an old answer is not taken for the reply to this text.
    char drained[kLineBytes];
    ReadSerialConsole(drained, kLineBytes);
    if (!text || length <= 0)
        return 0;
    int32_t result = 0;
    for (int32_t i = 0; i < length && text[i] != '\0'; ++i) {
        result = WriteSensorRegister(kConsoleRegister, uint8_t(text[i]));
        if (!result)
            break;
        Sleep(kCharacterPauseMs);
    }
    return result;
}

int32_t CSensorY87REDE::SendConsoleCommand(int32_t limit, const char* command, int32_t length, const char* expected,
                                           int32_t expectedLength)
{
    if (!command || length <= 0)
        return 0;
    // Without an expected reply, the caller's expectedLength is ignored too.
    if (!expected) {
        expected = kOk;
        expectedLength = int32_t(sizeof kOk - 1);
    }
    // The command followed by a zero byte.
    std::vector<char> text(command, command + length);
    text.push_back('\0');
    auto send = [&] { WriteSerialConsole(text.data(), length + 1); };
    send();
    // The clock starts after the first send and is not restarted by a resend.
    const uint32_t start = GetTickCount();
    char line[kLineBytes];
    // Only a refusal counts towards `limit`; silence and unrelated lines are bounded by the time
    // limit alone.
    for (int32_t resends = 0; resends < limit;) {
        const int32_t count = ReadSerialConsole(line, kLineBytes);
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is
        // 32 ms.
        if (GetTickCount() - start > kExchangeLimitMs)
            return 0;
        // Nothing came, or the read failed (and so took no pause of its
        // own): the head is asked again after a pause, not at once.
        if (count <= 0) {
            Sleep(kCharacterPauseMs);
            continue;
        }
        // A line cut off by a failed read has no terminator: it is neither
        // the reply nor a refusal.
        const bool complete = line[count - 1] == '\n' || line[count - 1] == '\0';
        if (complete && StartsReply(line, count, kNg, int32_t(sizeof kNg - 1))) {
            send();
            ++resends;
            continue;
        }
        if (complete && StartsReply(line, count, expected, expectedLength))
            return 1;
        Sleep(kCharacterPauseMs);
    }
    return 0;
}

int32_t CSensorY87REDE::ConnectSerialConsole()
{
    if (!m_Controller)
        return 0;
    bool present = false;
    for (int32_t attempt = 0; attempt < kHandshakeTries && !present; ++attempt) {
        m_Controller->WriteFpgaRegister(kPresenceRegister, kPresent);
        Sleep(kCharacterPauseMs);
        uint8_t value = 0;
        present = m_Controller->ReadFpgaRegister(kPresenceRegister, &value) && value == kPresent;
    }
    // The lengths include the closing zero byte. That is harmless: sending stops at it, and the
    // expected length is just an upper bound for the line.
    if (!present || !SendConsoleCommand(10, kIdentify, int32_t(sizeof kIdentify), kIdentity, int32_t(sizeof kIdentity)))
        return 0;
    // Running out of tries does not end the handshake; the answer to the connect command decides
    // the result.
    for (int32_t attempt = 0; m_Controller && attempt < kHandshakeTries; ++attempt) {
        m_Controller->WriteFpgaRegister(kY87REDEModeRegister, 2);
        Sleep(kCharacterPauseMs);
        uint8_t value = 0;
        if (m_Controller->ReadFpgaRegister(kY87REDEModeRegister, &value) && value == 2)
            break;
    }
    return SendConsoleCommand(3, kConnect, int32_t(sizeof kConnect), kOk, int32_t(sizeof kOk - 1));
}

int32_t CSensorY87REDE::EnterDebugMode()
{
    uint32_t code = 0;
    if (!LoadAccessCode(&code)) {
        WriteDebugLog("Y87REDE: no console access code; the FPGA write is not sent");
        return 0;
    }
    char command[32] = {};
    // Padded with zeros to seven digits: 42 is sent as 0000042.
    const int32_t length = std::snprintf(command, sizeof command, "d -y %07u\r\n", unsigned(code));
    const int32_t answer =
        SendConsoleCommand(3, command, length, kWelcome, int32_t(sizeof kWelcome - 1));
    std::memset(command, 0, sizeof command);
    // Set on success alone, so after a failure the next WriteFpgaViaConsole tries to enter again.
    if (answer)
        m_DebugMode = 1;
    return answer;
}

int32_t CSensorY87REDE::WriteFpgaViaConsole(uint32_t reg, uint32_t value)
{
    if (!m_DebugMode && !EnterDebugMode())
        return 0;
    char command[kFpgaCommandBytes] = {};
    char reply[kFpgaCommandBytes] = {};
    // Both numbers are cut to their low byte. Register 48 with value 1 sends "q -w x30 x01" and
    // expects "Fpga Write   : 0x30 : 0x01"; the reply's hex digits are upper case, the command's
    // lower.
    std::snprintf(command, sizeof command, "q -w x%02x x%02x\n", reg & 0xFF, value & 0xFF);
    std::snprintf(reply, sizeof reply, "Fpga Write   : 0x%02X : 0x%02X\r\n", reg & 0xFF, value & 0xFF);
    // Whole buffers are passed; their zero fill ends the sending after the '\n'.
    return SendConsoleCommand(3, command, kFpgaCommandBytes, reply, kFpgaCommandBytes);
}
