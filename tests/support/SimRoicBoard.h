#pragma once
// A simulated ROIC controller board behind a pty: the program opens the pty's
// terminal side as the board's serial port. The board answers each frame
// request (the byte '2') with 8192 bytes: 64 x 64 little-endian 16-bit
// samples of its current level, the first sample carrying the number of the
// request it answers (1 for the first); that number can also stand in the
// first samples of a row, where the picture shows it. It takes register
// frames and their announcement byte. Its answers can come in given chunks,
// short or one byte at a time, or wait for what a request hook waits for; it
// can fall silent, fail at random, or be unplugged (its port goes away), also
// after a given number of bytes. A test can hold it at a step of its work, to
// bring about an order of its thread and the program's that would otherwise
// come by chance.
// What it received is kept for the tests.
#include "drivers/roic/RoicLink.h"
#include "platform/UsbSerialFinder.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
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

    // The name of the terminal side that the program opens; gone with the
    // board.
    const std::string& PortPath() const { return m_PortPath; }

    // One piece of an answer: its bytes, then a pause before the next one.
    struct CHUNK {
        size_t bytes = 0;
        uint32_t pauseMs = 0;
    };
    // How the board answers the requests that follow.
    struct ANSWER {
        size_t bytes = 8192;            // fewer: a short answer that stops there
        std::vector<CHUNK> chunks;      // the pieces in order; the rest goes in one
        uint32_t byteIntervalMs = 0;    // not 0: one byte per interval (chunks unused)
    };

    void SetLevel(uint16_t sample) { m_Level = sample; }
    // The request's number also in the first four samples of `row`, one
    // byte each in the top 8 of the sensor's 12 bits (as a picture of
    // the head shows them: byte 0 first); -1 for none.
    void SetStampRow(int32_t row) { m_StampRow = row; }
    void SetAnswer(const ANSWER& answer);
    // Silent: frame requests get no answer (the reader's time-out ends them).
    void SetSilent(bool silent) { m_Silent = silent; }
    // Each frame request is left unanswered with this chance (0 to 1000 per mille).
    void SetFailurePerMille(int32_t perMille) { m_FailurePerMille = perMille; }
    // The board goes away: the line hangs up.
    void Unplug();
    // The board goes away once it has sent, or received, this many bytes in
    // all (counted from its start).
    void UnplugAfterSent(size_t bytes) { m_UnplugAfterSent = bytes; }
    void UnplugAfterReceived(size_t bytes) { m_UnplugAfterReceived = bytes; }
    bool IsUnplugged() const { return m_Unplugged.load(); }
    // Waits until the board has taken every byte the program wrote to its
    // port so far (and gone away, where it was set to); false when that
    // took longer than `bound`.
    bool AwaitTaken(std::chrono::milliseconds bound);
    // The same in two steps, for a test that orders the board's steps
    // between them: the ask (counted, the board's thread woken; 0 when the
    // board cannot be woken), and the wait for the answer to that ask (a
    // bound of 0 tells whether it has come).
    uint64_t AskTaken();
    bool AwaitAnswer(uint64_t ask, std::chrono::milliseconds bound);

    // Points of the board's work where a test may hold it, to bring about
    // an order of the board's steps and the program's that a busy machine
    // brings about by chance. The hook runs on the thread at that point.
    enum class STEP {
        Woken,      // the board's thread woke to take bytes or asks: before it takes its wake-up
        TurnDone,   // that turn has answered the asks it counted
        HangingUp,  // the board has stopped; its port still stands
    };
    void SetStepHook(std::function<void(STEP step)> hook);
    // Runs on the board's thread for each frame request, with its number,
    // before the answer goes out (which waits for it).
    void SetRequestHook(std::function<void(int32_t request)> hook);

    // Whole frames sent, requests taken, bytes sent.
    int32_t FramesSent() const { return m_FramesSent.load(); }
    int32_t Requests() const { return m_Requests.load(); }
    size_t BytesSent() const { return m_BytesSent.load(); }
    // Events in order: "request", "announce", "register <38 bytes in hex>".
    std::vector<std::string> Events() const;
    // Every byte the program sent.
    std::vector<uint8_t> Received() const;

private:
    void Run();
    void TakeWhatWaits();
    // Takes the wake-up of the board's thread; false when it cannot be read.
    bool TakeWakeUp();
    void Step(STEP step);
    void Take(uint8_t byte);
    void Answer(int32_t request);
    std::vector<CHUNK> Pieces(const ANSWER& answer) const;
    bool SendPiece(const uint8_t* bytes, size_t length);
    bool Pause(uint32_t ms);
    void HangUp();
    void Log(std::string event);

    int m_Master = -1;
    int m_Wake = -1;                     // an eventfd: AwaitTaken asks the board's thread
    std::atomic<uint64_t> m_TakeAsked{0};
    uint64_t m_TakeDone = 0;             // under m_PauseLock
    std::condition_variable m_Taken;     // woken when m_TakeDone moves or the board goes
    std::string m_PortPath;
    std::atomic<bool> m_Running{true};
    std::atomic<bool> m_Unplugged{false};
    std::atomic<size_t> m_UnplugAfterSent{SIZE_MAX};
    std::atomic<size_t> m_UnplugAfterReceived{SIZE_MAX};
    std::atomic<size_t> m_BytesSent{0};
    std::atomic<size_t> m_BytesReceived{0};
    std::atomic<int32_t> m_Requests{0};
    std::mutex m_PauseLock;
    std::condition_variable m_PauseEnd;  // woken when the board stops
    ANSWER m_Answer;                     // under m_Lock
    std::function<void(int32_t)> m_RequestHook;  // under m_Lock
    std::function<void(STEP)> m_StepHook;        // under m_Lock
    std::atomic<uint16_t> m_Level{0x0ABC};
    std::atomic<int32_t> m_StampRow{-1};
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
// the order given, in place of the udev search. The ports change as boards
// come and go, while other threads search.
class CSimPortFinder : public CUsbSerialFinder {
public:
    explicit CSimPortFinder(std::vector<std::string> ports) : m_Ports(std::move(ports)) {}
    std::vector<std::string> FindPorts(uint16_t vendorId, uint16_t productId, size_t limit) const override;
    void SetPorts(std::vector<std::string> ports);
    // Runs on the searching thread at each search, before the ports are
    // named: a test can set up what the port the search leads to needs.
    void SetSearchHook(std::function<void()> hook);

    uint16_t m_VendorId = 0x0483;
    uint16_t m_ProductId = 0x5740;

private:
    mutable std::mutex m_Lock;
    std::vector<std::string> m_Ports;  // under m_Lock
    std::function<void()> m_SearchHook;  // under m_Lock
};

// Installs a finder of the given ports for the ROIC link while it lives.
class CRoicPorts {
public:
    explicit CRoicPorts(std::vector<std::string> ports);
    ~CRoicPorts();
    CRoicPorts(const CRoicPorts&) = delete;
    CRoicPorts& operator=(const CRoicPorts&) = delete;

    // The ports found from now on (a board unplugged, or plugged in again).
    void SetPorts(std::vector<std::string> ports) { m_Finder.SetPorts(std::move(ports)); }
    void SetSearchHook(std::function<void()> hook) { m_Finder.SetSearchHook(std::move(hook)); }

private:
    CSimPortFinder m_Finder;
};

}  // namespace zmtest
