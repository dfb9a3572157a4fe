#include "drivers/j5/Roic64Sdk.h"

#include "platform/Sleep.h"
#include "platform/TickCount.h"

#include <algorithm>
#include <pthread.h>
#include <cstring>
#include <vector>

namespace {

// The frame request byte ('2') and the announcement of a register frame.
constexpr uint8_t kFrameRequest = 50;
constexpr uint8_t kRegisterAnnounce = 1;
constexpr uint32_t kRegisterPauseMs = 100;
constexpr uint32_t kPausedTurnMs = 10;
constexpr uint32_t kRoic64RateWindowMs = 1000;
// The register frame that the open sends: register 512, no options.
constexpr uint8_t kOpenRegister[4] = {0x00, 0x02, 0x00, 0x00};
constexpr uint8_t kOpenOptions[7] = {};

// One frame request and its answer; false when no whole frame came back.
bool RequestFrame(ROIC_CONTROLLER* controller, int32_t* samples)
{
    ROIC_WriteData(controller, &kFrameRequest, 1);
    return ROIC_ReadFrame64x64(controller, samples) != 0;
}

void ReleaseController(ROIC_CONTROLLER* controller)
{
    ROIC_DisconnectDevice(controller);
    ROIC_DestroyController(controller);
}

// The first free board port behind which a ROIC head answers. The board's
// ids are the generic ones of a virtual serial port, so another device may
// carry them: a port counts only once it answered a frame request with a
// whole frame. A port that did not is held while the next is tried (a held
// port is skipped), then let go. Null when none answers.
ROIC_CONTROLLER* ConnectAnsweringHead()
{
    std::vector<ROIC_CONTROLLER*> silent;
    std::vector<int32_t> samples(ROIC_FRAME_SAMPLES);
    ROIC_CONTROLLER* found = nullptr;
    while (!found && silent.size() < size_t(ROIC_MAX_BOARDS)) {
        ROIC_CONTROLLER* controller = ROIC_CreateController();
        if (!controller)
            break;
        if (!ROIC_ConnectDevice(controller)) {
            ROIC_DestroyController(controller);
            break;
        }
        if (RequestFrame(controller, samples.data()))
            found = controller;
        else
            silent.push_back(controller);
    }
    for (ROIC_CONTROLLER* controller : silent)
        ReleaseController(controller);
    return found;
}

}  // namespace

CRoic64Sdk::CRoic64Sdk()
    : m_BoardCount(RoicCountBoards())
{
}

CRoic64Sdk::~CRoic64Sdk()
{
    // The thread runs this object's code: it is stopped and joined before
    // any member goes.
    StopCapture();
    CloseController();
}

uint32_t CRoic64Sdk::GetRawFrameSize() const
{
    return uint32_t(m_Width) * uint32_t(m_Height) * 4u;
}

uint32_t CRoic64Sdk::GetImageSize() const
{
    const uint32_t rowBytes = uint32_t(m_Width) * (m_Is16Bit.load() == 1 ? 2u : 1u);
    return ((rowBytes + 3u) & ~3u) * uint32_t(m_Height);
}

void CRoic64Sdk::CloseController()
{
    std::lock_guard lock(m_RegisterLock);
    if (!m_pController)
        return;
    ReleaseController(m_pController);
    m_pController = nullptr;
    m_RegisterPending = 0;
}

int32_t CRoic64Sdk::Open(int32_t index)
{
    if (index < 0 || index >= m_BoardCount)
        return 1;
    // The thread reads through the controller: it goes before the controller.
    StopCapture();
    CloseController();
    ROIC_CONTROLLER* controller = ConnectAnsweringHead();
    if (!controller)
        return 1;
    const bool opened = ROIC_WriteRegData(controller, kOpenRegister, kOpenOptions) == ROIC_REGFRAME_BYTES;
    std::lock_guard lock(m_RegisterLock);
    if (!opened) {
        ReleaseController(controller);
        return 1;
    }
    m_BoardNumber = index;
    m_pController = controller;
    // A head plugged in again starts with its own defaults: the settings
    // posted last go to it again before its first frame.
    m_RegisterPending = m_RegisterPosted;
    return 0;
}

int32_t CRoic64Sdk::StartCapture()
{
    if (m_CaptureThread.joinable()) {
        if (m_CaptureState.load() != ROIC_STATE_ERROR)
            return 0;  // already capturing: one thread only
        StopCapture();
    }
    {
        std::lock_guard lock(m_Lock);
        for (int32_t i = 0; i < 3; ++i) {
            m_pFrameBuffer[i] = std::make_unique<uint32_t[]>(GetRawFrameSize() / 4);
            m_FrameSeq[i] = 0;
        }
        m_pReadBuffer = std::make_unique<int32_t[]>(GetRawFrameSize() / 4);
    }
    m_FrameCounter = 0;
    m_LastDelivered = 0;
    m_CaptureState = ROIC_STATE_CAPTURE;
    m_pEndEvent = std::make_unique<CEvent>(true, false);
    m_CaptureThread = std::thread(&CRoic64Sdk::CaptureThreadProc, this);
    return 0;
}

int32_t CRoic64Sdk::StopCapture()
{
    if (!m_CaptureThread.joinable())
        return 0;
    m_CaptureState = ROIC_STATE_STOP;
    m_pEndEvent->Wait(INFINITE);
    m_CaptureThread.join();
    m_pEndEvent.reset();
    m_CaptureState = ROIC_STATE_IDLE;
    std::lock_guard lock(m_Lock);
    for (int32_t i = 0; i < 3; ++i) {
        m_pFrameBuffer[i].reset();
        m_FrameSeq[i] = 0;
    }
    m_pReadBuffer.reset();
    return 0;
}

int32_t CRoic64Sdk::NewestSlot() const
{
    // The highest sequence number; the lower slot wins a tie, and a negative
    // first number counts as -1.
    int32_t newest = 0;
    int32_t best = std::max(m_FrameSeq[0].load(), -1);
    for (int32_t i = 1; i < 3; ++i) {
        const int32_t seq = m_FrameSeq[i].load();
        if (seq > best) {
            best = seq;
            newest = i;
        }
    }
    return newest;
}

int32_t CRoic64Sdk::WaitForFrame() const
{
    if (m_CaptureState.load() == ROIC_STATE_ERROR)
        return 1;
    const int32_t delivered = m_LastDelivered.load();
    for (const std::atomic<int32_t>& seq : m_FrameSeq) {
        if (seq.load() > delivered)
            return 3;
    }
    return 2;
}

int32_t CRoic64Sdk::GetLatestFrame(void* buffer)
{
    std::lock_guard lock(m_Lock);
    if (!buffer || !m_pFrameBuffer[0])
        return 1;
    const int32_t slot = NewestSlot();
    const uint32_t* samples = m_pFrameBuffer[slot].get();
    const bool wide = m_Is16Bit.load() == 1;
    const uint32_t stride = GetImageSize() / uint32_t(m_Height);
    uint8_t* row = static_cast<uint8_t*>(buffer);
    for (int32_t y = 0; y < m_Height; ++y, row += stride) {
        const uint32_t* line = samples + size_t(y) * size_t(m_Width);
        for (int32_t x = 0; x < m_Width; ++x) {
            if (wide) {
                const uint16_t value = uint16_t(line[x]);
                std::memcpy(row + 2 * x, &value, 2);
            } else {
                row[x] = uint8_t(std::min<uint32_t>(line[x] >> 4, 255u));
            }
        }
    }
    m_LastDelivered = m_FrameSeq[slot].load();
    return 0;
}

int32_t CRoic64Sdk::PostRegisterWrite(const uint8_t* record)
{
    std::lock_guard lock(m_RegisterLock);
    if (!m_pController || !record)
        return 0;
    std::memcpy(m_RegisterData, record, sizeof m_RegisterData);
    m_RegisterPending = 1;
    m_RegisterPosted = 1;
    return 1;
}

void CRoic64Sdk::SendPendingRegisterWrite()
{
    // Held for the whole write, so that the next post waits for this one.
    std::lock_guard lock(m_RegisterLock);
    if (!m_pController || !m_RegisterPending)
        return;
    m_RegisterPending = 0;
    uint8_t record[ROIC_REGISTER_RECORD];
    std::memcpy(record, m_RegisterData, sizeof record);
    Sleep(kRegisterPauseMs);
    ROIC_WriteData(m_pController, &kRegisterAnnounce, 1);
    Sleep(kRegisterPauseMs);
    ROIC_WriteRegData(m_pController, record, record + 4);
    Sleep(kRegisterPauseMs);
}

int32_t CRoic64Sdk::ReadFrame(int32_t* samples)
{
    return m_pController && RequestFrame(m_pController, samples) ? 1 : 0;
}

bool CRoic64Sdk::CaptureOneFrame()
{
    const bool oneFrame = m_CaptureState.load() == ROIC_STATE_ONE_FRAME;
    const int32_t target = oneFrame ? 0 : (NewestSlot() + 1) % 3;
    m_FrameSeq[target] = 0;
    if (!ReadFrame(m_pReadBuffer.get()))
        return false;
    {
        std::lock_guard lock(m_Lock);
        std::memcpy(m_pFrameBuffer[target].get(), m_pReadBuffer.get(), GetRawFrameSize());
        m_FrameSeq[target] = ++m_FrameCounter;
    }
    if (oneFrame) {
        int32_t expected = ROIC_STATE_ONE_FRAME;
        m_CaptureState.compare_exchange_strong(expected, ROIC_STATE_STOP);
    }
    ++m_RateFrames;
    const uint32_t elapsed = GetTickCount() - m_RateStart;
    if (elapsed > kRoic64RateWindowMs) {
        m_FrameRate = float(m_RateFrames) * 1000.0f / float(elapsed);
        m_RateFrames = 0;
        m_RateStart = GetTickCount();
    }
    return true;
}

void CRoic64Sdk::CaptureThreadProc()
{
    pthread_setname_np(pthread_self(), kRoicCaptureThreadName);
    m_FrameCounter = 0;
    m_RateStart = GetTickCount();
    m_RateFrames = 0;
    while (m_CaptureState.load() != ROIC_STATE_STOP) {
        SendPendingRegisterWrite();
        const int32_t state = m_CaptureState.load();
        if (state == ROIC_STATE_CAPTURE || state == ROIC_STATE_ONE_FRAME) {
            if (!CaptureOneFrame()) {
                m_CaptureState = ROIC_STATE_ERROR;
                break;
            }
        } else if (state == ROIC_STATE_PAUSED) {
            Sleep(kPausedTurnMs);
        }
    }
    // A capture that has ended, stopped or lost, delivers no frames: the
    // rate it measured while it ran is no longer true.
    m_FrameRate = 0.0f;
    m_pEndEvent->Set();
}
