#pragma once
// A simulated ROIC controller board behind a pty: the program opens the pty's
// terminal side as the board's serial port. The board answers each frame
// request (the byte '2') with 8192 bytes: 64 x 64 little-endian 16-bit
// samples of its current level, the first sample carrying the frame number;
// it takes register frames and their announcement byte, and can fall silent,
// fail at random or be unplugged. What it received is kept for the tests.
#include "platform/UsbSerialFinder.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zmtest {

class CSimRoicBoard {
public:
    CSimRoicBoard();
    ~CSimRoicBoard();
    CSimRoicBoard(const CSimRoicBoard&) = delete;
    CSimRoicBoard& operator=(const CSimRoicBoard&) = delete;

    // The terminal side that the program opens.
    const std::string& PortPath() const { return m_PortPath; }

    void SetLevel(uint16_t sample) { m_Level = sample; }
    // Silent: frame requests get no answer (the reader's time-out ends them).
    void SetSilent(bool silent) { m_Silent = silent; }
    // Each frame request is left unanswered with this chance (0 to 1000 per mille).
    void SetFailurePerMille(int32_t perMille) { m_FailurePerMille = perMille; }
    // The board goes away: the line hangs up.
    void Unplug();

    int32_t FramesSent() const { return m_FramesSent.load(); }
    // Events in order: "request", "announce", "register <38 bytes in hex>".
    std::vector<std::string> Events() const;
    // Every byte the program sent.
    std::vector<uint8_t> Received() const;

private:
    void Run();
    void Take(uint8_t byte);
    bool SendFrame();
    void Log(std::string event);

    int m_Master = -1;
    std::string m_PortPath;
    std::atomic<bool> m_Running{true};
    std::atomic<uint16_t> m_Level{0x0ABC};
    std::atomic<bool> m_Silent{false};
    std::atomic<int32_t> m_FailurePerMille{0};
    std::atomic<int32_t> m_FramesSent{0};
    mutable std::mutex m_Lock;
    std::vector<std::string> m_Events;
    std::vector<uint8_t> m_Received;
    std::vector<uint8_t> m_RegisterFrame;  // being collected
    uint32_t m_Random = 12345;
    std::thread m_Thread;
};

// A finder that names the simulated boards' ports (and other paths) in
// the order given, in place of the udev search.
class CSimPortFinder : public CUsbSerialFinder {
public:
    explicit CSimPortFinder(std::vector<std::string> ports) : m_Ports(std::move(ports)) {}
    std::vector<std::string> FindPorts(uint16_t vendorId, uint16_t productId, size_t limit) const override;

    uint16_t m_VendorId = 0x0483;
    uint16_t m_ProductId = 0x5740;

private:
    std::vector<std::string> m_Ports;
};

// Installs a finder of the given ports for the ROIC link while it lives.
class CRoicPorts {
public:
    explicit CRoicPorts(std::vector<std::string> ports);
    ~CRoicPorts();
    CRoicPorts(const CRoicPorts&) = delete;
    CRoicPorts& operator=(const CRoicPorts&) = delete;

private:
    CSimPortFinder m_Finder;
};

}  // namespace zmtest
