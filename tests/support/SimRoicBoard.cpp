#include "tests/support/SimRoicBoard.h"

#include "drivers/roic/RoicLink.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace zmtest {

namespace {

constexpr uint8_t kFrameRequest = '2';
constexpr uint8_t kAnnounce = 1;
constexpr uint8_t kRegisterTag = 'P';
constexpr size_t kFrameBytes = 8192;
constexpr int kTurnMs = 20;

std::string Hex(const std::vector<uint8_t>& bytes)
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

CSimRoicBoard::CSimRoicBoard()
{
    m_Master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_Master >= 0 && grantpt(m_Master) == 0 && unlockpt(m_Master) == 0) {
        if (const char* name = ptsname(m_Master))
            m_PortPath = name;
    }
    m_Thread = std::thread(&CSimRoicBoard::Run, this);
}

CSimRoicBoard::~CSimRoicBoard()
{
    Unplug();
}

void CSimRoicBoard::Unplug()
{
    m_Running = false;
    if (m_Thread.joinable())
        m_Thread.join();
    if (m_Master >= 0)
        close(m_Master);
    m_Master = -1;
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
            Log("register " + Hex(m_RegisterFrame));
            m_RegisterFrame.clear();
        }
        return;
    }
    if (byte == kAnnounce) {
        Log("announce");
    } else if (byte == kFrameRequest) {
        Log("request");
        m_Random = m_Random * 1103515245u + 12345u;
        const bool fail = int32_t((m_Random >> 16) % 1000) < m_FailurePerMille.load();
        if (!m_Silent && !fail && SendFrame())
            ++m_FramesSent;
    }
}

bool CSimRoicBoard::SendFrame()
{
    uint8_t frame[kFrameBytes];
    const uint16_t level = m_Level.load();
    for (size_t k = 0; k < kFrameBytes / 2; ++k) {
        const uint16_t sample = k == 0 ? uint16_t(m_FramesSent.load() + 1) : level;
        frame[2 * k] = uint8_t(sample & 0xFF);
        frame[2 * k + 1] = uint8_t(sample >> 8);
    }
    size_t sent = 0;
    while (sent < kFrameBytes && m_Running) {
        pollfd item {m_Master, POLLOUT, 0};
        if (poll(&item, 1, kTurnMs) <= 0)
            continue;
        const ssize_t put = write(m_Master, frame + sent, kFrameBytes - sent);
        if (put > 0)
            sent += size_t(put);
        else if (put < 0 && errno != EAGAIN && errno != EINTR)
            return false;
    }
    return sent == kFrameBytes;
}

void CSimRoicBoard::Run()
{
    uint8_t bytes[256];
    while (m_Running) {
        pollfd item {m_Master, POLLIN, 0};
        if (poll(&item, 1, kTurnMs) <= 0 || !(item.revents & POLLIN)) {
            if (item.revents & POLLHUP)  // nobody holds the terminal side now
                usleep(kTurnMs * 1000);
            continue;
        }
        const ssize_t got = read(m_Master, bytes, sizeof bytes);
        for (ssize_t i = 0; i < got; ++i)
            Take(bytes[i]);
    }
}

std::vector<std::string> CSimPortFinder::FindPorts(uint16_t vendorId, uint16_t productId, size_t limit) const
{
    if (vendorId != m_VendorId || productId != m_ProductId)
        return {};
    std::vector<std::string> ports = m_Ports;
    if (ports.size() > limit)
        ports.resize(limit);
    return ports;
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
