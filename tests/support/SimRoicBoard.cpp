#include "tests/support/SimRoicBoard.h"

#include "drivers/roic/RoicLink.h"
#include "tests/support/TestRunMark.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace zmtest {

namespace {

constexpr uint8_t kFrameRequest = '2';
constexpr uint8_t kAnnounce = 1;
constexpr uint8_t kRegisterTag = 'P';
constexpr size_t kFrameBytes = 8192;
constexpr size_t kRoicRowSamples = 64;
constexpr int kTurnMs = 20;

std::string RoicHex(const std::vector<uint8_t>& bytes)
{
    std::string text;
    char item[4];
    for (uint8_t b : bytes) {
        std::snprintf(item, sizeof item, "%02X ", b);
        text += item;
    }
    if (!text.empty())
        text.pop_back();
    return text;
}

}  // namespace

// The board's port is a name of its own that leads to its pty, as a
// device's stable name leads to its terminal: pty numbers are the whole
// machine's, and once a board is gone the next pty, maybe another test
// process's board, takes its number. A program that still looks for the
// gone board finds nothing under its name instead of that other board.
CSimRoicBoard::CSimRoicBoard()
{
    m_Master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_Master >= 0 && grantpt(m_Master) == 0 && unlockpt(m_Master) == 0) {
        if (const char* name = ptsname(m_Master)) {
            const std::string link = (std::filesystem::temp_directory_path() / TestEntryName("zm-roic-")).string();
            unlink(link.c_str());
            if (symlink(name, link.c_str()) == 0)
                m_PortPath = link;
        }
    }
    m_Wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    m_Thread = std::thread(&CSimRoicBoard::Run, this);
}

CSimRoicBoard::~CSimRoicBoard()
{
    Unplug();
    if (m_Wake >= 0)
        close(m_Wake);
}

void CSimRoicBoard::Unplug()
{
    {
        std::lock_guard lock(m_PauseLock);
        m_Running = false;
    }
    m_PauseEnd.notify_all();
    if (m_Thread.joinable())
        m_Thread.join();
    HangUp();
}

void CSimRoicBoard::HangUp()
{
    m_Running = false;
    Step(STEP::HangingUp);
    if (!m_PortPath.empty())
        unlink(m_PortPath.c_str());
    if (m_Master >= 0)
        close(m_Master);
    m_Master = -1;
    {
        std::lock_guard lock(m_PauseLock);
        m_Unplugged = true;
    }
    m_Taken.notify_all();
}

bool CSimRoicBoard::AwaitTaken(std::chrono::milliseconds bound)
{
    const uint64_t ask = AskTaken();
    return ask != 0 && AwaitAnswer(ask, bound);
}

// The ask is counted before the board's thread is woken, so the read it
// answers with comes after every byte written before the ask.
uint64_t CSimRoicBoard::AskTaken()
{
    const uint64_t asked = ++m_TakeAsked;
    const uint64_t one = 1;
    if (m_Wake < 0 || write(m_Wake, &one, sizeof one) != ssize_t(sizeof one))
        return 0;
    return asked;
}

// A board that stops is done once its port is gone, not when its thread is
// told to stop: until then the program's next byte still goes out.
bool CSimRoicBoard::AwaitAnswer(uint64_t ask, std::chrono::milliseconds bound)
{
    std::unique_lock lock(m_PauseLock);
    return m_Taken.wait_for(lock, bound, [&] { return m_TakeDone >= ask || m_Unplugged; });
}

void CSimRoicBoard::SetStepHook(std::function<void(STEP step)> hook)
{
    std::lock_guard lock(m_Lock);
    m_StepHook = std::move(hook);
}

void CSimRoicBoard::Step(STEP step)
{
    std::function<void(STEP)> hook;
    {
        std::lock_guard lock(m_Lock);
        hook = m_StepHook;
    }
    if (hook)
        hook(step);
}

void CSimRoicBoard::SetAnswer(const ANSWER& answer)
{
    std::lock_guard lock(m_Lock);
    m_Answer = answer;
}

void CSimRoicBoard::SetRequestHook(std::function<void(int32_t request)> hook)
{
    std::lock_guard lock(m_Lock);
    m_RequestHook = std::move(hook);
}

void CSimRoicBoard::Log(std::string event)
{
    std::lock_guard lock(m_Lock);
    m_Events.push_back(std::move(event));
}

std::vector<std::string> CSimRoicBoard::Events() const
{
    std::lock_guard lock(m_Lock);
    return m_Events;
}

std::vector<uint8_t> CSimRoicBoard::Received() const
{
    std::lock_guard lock(m_Lock);
    return m_Received;
}

void CSimRoicBoard::Take(uint8_t byte)
{
    {
        std::lock_guard lock(m_Lock);
        m_Received.push_back(byte);
    }
    if (!m_RegisterFrame.empty() || byte == kRegisterTag) {
        m_RegisterFrame.push_back(byte);
        if (m_RegisterFrame.size() == size_t(ROIC_REGFRAME_BYTES)) {
            Log("register " + RoicHex(m_RegisterFrame));
            m_RegisterFrame.clear();
        }
        return;
    }
    if (byte == kAnnounce) {
        Log("announce");
    } else if (byte == kFrameRequest) {
        Log("request");
        const int32_t request = ++m_Requests;
        std::function<void(int32_t)> hook;
        {
            std::lock_guard lock(m_Lock);
            hook = m_RequestHook;
        }
        if (hook)
            hook(request);
        m_Random = m_Random * 1103515245u + 12345u;
        const bool fail = int32_t((m_Random >> 16) % 1000) < m_FailurePerMille.load();
        if (!m_Silent && !fail)
            Answer(request);
    }
}

std::vector<CSimRoicBoard::CHUNK> CSimRoicBoard::Pieces(const ANSWER& answer) const
{
    const size_t total = std::min(answer.bytes, kFrameBytes);
    if (answer.byteIntervalMs > 0)
        return std::vector<CHUNK>(total, CHUNK{1, answer.byteIntervalMs});
    std::vector<CHUNK> pieces;
    size_t planned = 0;
    for (const CHUNK& chunk : answer.chunks) {
        const size_t bytes = std::min(chunk.bytes, total - planned);
        pieces.push_back(CHUNK{bytes, chunk.pauseMs});
        planned += bytes;
    }
    if (planned < total)
        pieces.push_back(CHUNK{total - planned, 0});
    return pieces;
}

void CSimRoicBoard::Answer(int32_t request)
{
    ANSWER answer;
    {
        std::lock_guard lock(m_Lock);
        answer = m_Answer;
    }
    uint8_t frame[kFrameBytes];
    const uint16_t level = m_Level.load();
    const int32_t stampRow = m_StampRow.load();
    for (size_t k = 0; k < kFrameBytes / 2; ++k) {
        uint16_t sample = k == 0 ? uint16_t(request) : level;
        const size_t column = k % kRoicRowSamples;
        if (int32_t(k / kRoicRowSamples) == stampRow && column < 4)
            sample = uint16_t(((uint32_t(request) >> (8 * column)) & 0xFF) << 4);
        frame[2 * k] = uint8_t(sample & 0xFF);
        frame[2 * k + 1] = uint8_t(sample >> 8);
    }
    size_t sent = 0;
    for (const CHUNK& piece : Pieces(answer)) {
        if (!SendPiece(frame + sent, piece.bytes))
            return;
        sent += piece.bytes;
        if (!Pause(piece.pauseMs))
            return;
    }
    if (sent == kFrameBytes)
        ++m_FramesSent;
}

bool CSimRoicBoard::Pause(uint32_t ms)
{
    std::unique_lock lock(m_PauseLock);
    return !m_PauseEnd.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !m_Running; });
}

bool CSimRoicBoard::SendPiece(const uint8_t* bytes, size_t length)
{
    size_t sent = 0;
    while (sent < length && m_Running) {
        const size_t allowed = m_UnplugAfterSent.load() - m_BytesSent.load();
        if (allowed == 0) {
            HangUp();
            return false;
        }
        pollfd item {m_Master, POLLOUT, 0};
        if (poll(&item, 1, kTurnMs) <= 0)
            continue;
        const ssize_t put = write(m_Master, bytes + sent, std::min(length - sent, allowed));
        if (put > 0) {
            sent += size_t(put);
            m_BytesSent += size_t(put);
        } else if (put < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
    }
    if (m_BytesSent.load() == m_UnplugAfterSent.load()) {
        HangUp();
        return false;
    }
    return sent == length;
}

void CSimRoicBoard::Run()
{
    while (m_Running) {
        pollfd items[2] {{m_Master, POLLIN, 0}, {m_Wake, POLLIN, 0}};
        if (poll(items, 2, kTurnMs) <= 0)
            continue;
        if (items[0].revents & POLLIN || items[1].revents & POLLIN)
            TakeWhatWaits();
        else if (items[0].revents & POLLHUP)  // nobody holds the terminal side now
            Pause(kTurnMs);
    }
}

// Reads until nothing waits on the line. A read that finds nothing first
// lets the terminal hand over what was written before it, so when AwaitTaken
// asked before this read began, every byte written before the ask is taken.
// The wake-up is taken before the asks are counted: an ask that comes
// between leaves its wake-up for the next turn instead of going unanswered.
// Reads cut short by a stop answer no ask (the hang-up that follows does).
void CSimRoicBoard::TakeWhatWaits()
{
    if (!TakeWakeUp())
        return;
    const uint64_t asked = m_TakeAsked.load();
    uint8_t bytes[256];
    for (ssize_t got = 1; got > 0 && m_Running;) {
        got = read(m_Master, bytes, sizeof bytes);
        for (ssize_t i = 0; i < got && m_Running; ++i) {
            Take(bytes[i]);
            if (++m_BytesReceived >= m_UnplugAfterReceived.load())
                HangUp();
        }
    }
    if (!m_Running)
        return;
    {
        std::lock_guard lock(m_PauseLock);
        m_TakeDone = std::max(m_TakeDone, asked);
    }
    m_Taken.notify_all();
    Step(STEP::TurnDone);
}

bool CSimRoicBoard::TakeWakeUp()
{
    Step(STEP::Woken);
    uint64_t wakes = 0;
    return read(m_Wake, &wakes, sizeof wakes) >= 0 || errno == EAGAIN;
}

std::vector<std::string> CSimPortFinder::FindPorts(uint16_t vendorId, uint16_t productId, size_t limit) const
{
    if (vendorId != m_VendorId || productId != m_ProductId)
        return {};
    std::vector<std::string> ports;
    std::function<void()> hook;
    {
        std::lock_guard lock(m_Lock);
        ports = m_Ports;
        hook = m_SearchHook;
    }
    if (hook)
        hook();
    if (ports.size() > limit)
        ports.resize(limit);
    return ports;
}

void CSimPortFinder::SetPorts(std::vector<std::string> ports)
{
    std::lock_guard lock(m_Lock);
    m_Ports = std::move(ports);
}

void CSimPortFinder::SetSearchHook(std::function<void()> hook)
{
    std::lock_guard lock(m_Lock);
    m_SearchHook = std::move(hook);
}

CRoicPorts::CRoicPorts(std::vector<std::string> ports)
    : m_Finder(std::move(ports))
{
    RoicSetPortFinder(&m_Finder);
}

CRoicPorts::~CRoicPorts()
{
    RoicSetPortFinder(nullptr);
}

}  // namespace zmtest
