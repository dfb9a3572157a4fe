#include "drivers/roic/RoicLink.h"

#include "platform/SerialPort.h"
#include "platform/Sleep.h"
#include "platform/UsbSerialFinder.h"

#include <atomic>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

struct ROIC_CONTROLLER {
    CSerialPort port;
};

namespace {

constexpr uint16_t kBoardVendorId = 0x0483;
constexpr uint16_t kBoardProductId = 0x5740;
constexpr uint32_t kBaudRate = 115200;
// A write that the line takes nothing of for this long has failed.
constexpr uint32_t kWriteIdleMs = 1000;
constexpr uint32_t kByteGapMs = 2;
constexpr int32_t kFrameBytes = ROIC_FRAME_SAMPLES * 2;

std::atomic<const CUsbSerialFinder*> g_Finder{nullptr};
std::atomic<uint32_t> g_SilenceMs{ROIC_SILENCE_MS};
std::atomic<uint32_t> g_FrameDeadlineMs{ROIC_FRAME_DEADLINE_MS};

const CUsbSerialFinder& Finder()
{
    static const CUsbSerialFinder udevFinder;
    const CUsbSerialFinder* finder = g_Finder.load();
    return finder ? *finder : udevFinder;
}

// The last debug message. Every text ever set is kept, so a pointer handed
// out stays valid while another thread sets the next one; the texts are few
// (the search failure and one per port name).
std::mutex g_MessageLock;
std::set<std::string>& MessageTexts()
{
    static std::set<std::string> texts;
    return texts;
}
std::atomic<const char*> g_LastMessage{nullptr};

void SetLastMessage(const std::string& text)
{
    std::lock_guard lock(g_MessageLock);
    g_LastMessage.store(MessageTexts().insert(text).first->c_str());
}

bool IsConnected(const ROIC_CONTROLLER* controller)
{
    return controller && controller->port.IsOpen();
}

void BuildRegisterFrame(const uint8_t* l, const uint8_t* c, uint8_t* frame)
{
    // Tag and data bytes, each followed by a space.
    const uint8_t fields[ROIC_REGFRAME_BYTES / 2] = {'P', 1, 0, 0, 0, 'L', l[0], l[1], l[2], l[3],
                                                     'C', c[0], c[1], c[2], c[3], c[4], c[5], c[6], 0};
    for (int32_t i = 0; i < ROIC_REGFRAME_BYTES / 2; ++i) {
        frame[2 * i] = fields[i];
        frame[2 * i + 1] = 0x20;
    }
}

}  // namespace

int32_t RoicCountBoards()
{
    return int32_t(Finder().FindPorts(kBoardVendorId, kBoardProductId, ROIC_MAX_BOARDS).size());
}

void RoicSetPortFinder(const CUsbSerialFinder* finder)
{
    g_Finder.store(finder);
}

void RoicSetReadLimits(uint32_t silenceMs, uint32_t frameMs)
{
    g_SilenceMs.store(silenceMs ? silenceMs : ROIC_SILENCE_MS);
    g_FrameDeadlineMs.store(frameMs ? frameMs : ROIC_FRAME_DEADLINE_MS);
}

RoicSleepFunction RoicSetSleepFunction(RoicSleepFunction function)
{
    return SetSleepFunction(function);
}

extern "C" {

ROIC_CONTROLLER* ROIC_CreateController(void)
{
    return new (std::nothrow) ROIC_CONTROLLER();
}

void ROIC_DestroyController(ROIC_CONTROLLER* controller)
{
    // The port closes with the controller: a board whose controller is gone
    // is not held until the program ends.
    delete controller;
}

int32_t ROIC_ConnectDevice(ROIC_CONTROLLER* controller)
{
    if (!controller)
        return 0;
    if (controller->port.IsOpen())
        return 1;
    // The adapter's ids are generic and the board answers no handshake, so
    // the ids must match exactly and a port that someone holds is skipped.
    for (const std::string& port : Finder().FindPorts(kBoardVendorId, kBoardProductId, ROIC_MAX_BOARDS)) {
        if (controller->port.Open(port, kBaudRate)) {
            SetLastMessage("Found Device at: " + port);
            return 1;
        }
    }
    SetLastMessage("AutoFind FAILED: Cannot find VID_0483&PID_5740 in Windows Registry.");
    return 0;
}

void ROIC_DisconnectDevice(ROIC_CONTROLLER* controller)
{
    if (controller)
        controller->port.Close();
}

int32_t ROIC_ReadFrame64x64(ROIC_CONTROLLER* controller, int32_t* samples)
{
    if (!IsConnected(controller) || !samples)
        return 0;
    uint8_t bytes[kFrameBytes];
    if (!controller->port.ReadExact(bytes, sizeof bytes, g_SilenceMs.load(), g_FrameDeadlineMs.load()))
        return 0;
    for (int32_t k = 0; k < ROIC_FRAME_SAMPLES; ++k)
        samples[k] = int32_t(bytes[2 * k]) | (int32_t(bytes[2 * k + 1]) << 8);
    return 1;
}

int32_t ROIC_WriteData(ROIC_CONTROLLER* controller, const uint8_t* data, int32_t length)
{
    if (!IsConnected(controller) || !data || length < 1)
        return -1;
    // A late answer to an earlier request must not pass for the answer to
    // this one: whatever waits unread goes first.
    controller->port.DiscardInput();
    int32_t written = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (!controller->port.WriteByte(data[i], kWriteIdleMs))
            return written == 0 ? -1 : written;
        ++written;
        if (i + 1 < length)
            Sleep(kByteGapMs);
    }
    return written;
}

int32_t ROIC_WriteRegData(ROIC_CONTROLLER* controller, const uint8_t* l, const uint8_t* c)
{
    if (!IsConnected(controller) || !l || !c)
        return -1;
    uint8_t frame[ROIC_REGFRAME_BYTES];
    BuildRegisterFrame(l, c, frame);
    return ROIC_WriteData(controller, frame, ROIC_REGFRAME_BYTES);
}

const char* ROIC_GetLastDebugMessage(void)
{
    const char* text = g_LastMessage.load();
    return text ? text : "SDK Initialized.";
}

}  // extern "C"
