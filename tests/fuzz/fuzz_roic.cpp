// The ROIC frame read on any bytes from the board: the input is a list of
// chunks (two bytes of length, little-endian, then that many bytes), which
// a board thread writes to a pty one write per chunk and then hangs up. The
// read gives the frame unpacked from the first 8192 bytes, or 0 when fewer
// came; it never takes more, so a second read gives the next 8192.
#include "drivers/roic/RoicLink.h"
#include "platform/UsbSerialFinder.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kFrameBytes = 8192;
constexpr uint32_t kPatientMs = 60000;

void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

class CPtyFinder : public CUsbSerialFinder {
public:
    explicit CPtyFinder(std::string path) : m_Path(std::move(path)) {}
    std::vector<std::string> FindPorts(uint16_t, uint16_t, size_t) const override { return {m_Path}; }

private:
    std::string m_Path;
};

std::vector<std::vector<uint8_t>> Chunks(const uint8_t* data, size_t size)
{
    std::vector<std::vector<uint8_t>> chunks;
    size_t at = 0;
    while (at + 2 <= size) {
        const size_t length = std::min<size_t>(size_t(data[at]) | (size_t(data[at + 1]) << 8), size - at - 2);
        at += 2;
        chunks.emplace_back(data + at, data + at + length);
        at += length;
    }
    return chunks;
}

// Writes the chunks to the pty's board side; then, once `release` is set or
// at once when the stream cannot fill the reads, closes it: the line hangs up.
void Board(int master, const std::vector<std::vector<uint8_t>>& chunks, bool waitForRelease,
           const std::atomic<bool>& release)
{
    for (const std::vector<uint8_t>& chunk : chunks) {
        size_t sent = 0;
        while (sent < chunk.size() && !release) {
            pollfd item {master, POLLOUT, 0};
            if (poll(&item, 1, 10) <= 0)
                continue;
            const ssize_t put = write(master, chunk.data() + sent, chunk.size() - sent);
            if (put > 0)
                sent += size_t(put);
        }
    }
    while (waitForRelease && !release)
        std::this_thread::yield();
    close(master);
}

// The board's thread, one for the whole run: each input hands it its line
// and chunks (Serve) and lets it hang up (Finish), which waits until it has.
// Everything the board uses comes with each Serve, so nothing of one input
// reaches the next.
class CBoardThread {
public:
    CBoardThread() : m_Thread([this] { Run(); }) {}
    ~CBoardThread()
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Quit = true;
        }
        m_Changed.notify_all();
        m_Thread.join();
    }
    CBoardThread(const CBoardThread&) = delete;
    CBoardThread& operator=(const CBoardThread&) = delete;

    void Serve(int master, const std::vector<std::vector<uint8_t>>& chunks, bool waitForRelease)
    {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Master = master;
            m_Chunks = &chunks;
            m_WaitForRelease = waitForRelease;
            m_Release = false;
            m_Busy = true;
        }
        m_Changed.notify_all();
    }
    void Finish()
    {
        m_Release = true;
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Changed.wait(lock, [this] { return !m_Busy; });
    }

private:
    void Run()
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        for (;;) {
            m_Changed.wait(lock, [this] { return m_Busy || m_Quit; });
            if (!m_Busy)
                return;
            lock.unlock();
            Board(m_Master, *m_Chunks, m_WaitForRelease, m_Release);
            lock.lock();
            m_Busy = false;
            m_Changed.notify_all();
        }
    }

    std::mutex m_Lock;
    std::condition_variable m_Changed;
    int m_Master = -1;
    const std::vector<std::vector<uint8_t>>* m_Chunks = nullptr;
    bool m_WaitForRelease = false;
    std::atomic<bool> m_Release{false};
    bool m_Busy = false;
    bool m_Quit = false;
    std::thread m_Thread;  // last: starts once the rest is made
};

void ExpectFrame(const int32_t* samples, const uint8_t* bytes)
{
    for (size_t k = 0; k < kFrameBytes / 2; ++k)
        Check(samples[k] == (int32_t(bytes[2 * k]) | (int32_t(bytes[2 * k + 1]) << 8)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::vector<uint8_t>> chunks = Chunks(data, size);
    std::vector<uint8_t> stream;
    for (const std::vector<uint8_t>& chunk : chunks)
        stream.insert(stream.end(), chunk.begin(), chunk.end());
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0 || !ptsname(master))
        return 0;
    CPtyFinder finder(ptsname(master));
    RoicSetPortFinder(&finder);
    // The board thread may be late to run on a busy machine: a read ends by
    // the board's bytes or its hang-up, not by the clock (a read that hangs
    // is the fuzzer's time-out).
    RoicSetReadLimits(kPatientMs, kPatientMs);
    ROIC_CONTROLLER* controller = ROIC_CreateController();
    Check(ROIC_ConnectDevice(controller) == 1);

    // Whole frames the stream holds, at most two; without one the board
    // hangs up at once and the read must fail.
    const size_t frames = std::min<size_t>(stream.size() / kFrameBytes, 2);
    static CBoardThread board;
    board.Serve(master, chunks, frames > 0);
    static int32_t samples[kFrameBytes / 2];
    if (frames == 0)
        Check(ROIC_ReadFrame64x64(controller, samples) == 0);
    for (size_t f = 0; f < frames; ++f) {
        Check(ROIC_ReadFrame64x64(controller, samples) == 1);
        ExpectFrame(samples, stream.data() + f * kFrameBytes);
    }
    ROIC_DestroyController(controller);
    board.Finish();
    RoicSetReadLimits(0, 0);
    RoicSetPortFinder(nullptr);
    return 0;
}
