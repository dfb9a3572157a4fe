#pragma once
// A last resort for a test that runs threads: when the test goes `limit`
// without finishing and without telling of progress, the process ends with a
// message naming the test, so a hang fails that test instead of stalling the
// whole run. A test that runs many rounds calls Progress() after each: it
// then may take as long as its rounds need on a busy machine, and only a
// round that stalls ends it. While one watches, the test time limit of the
// test program (TestTimeLimit.h) leaves the test to it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace zmtest {

class CWatchdog {
public:
    explicit CWatchdog(std::chrono::seconds limit = std::chrono::seconds(120),
                       std::function<std::string()> report = nullptr);
    ~CWatchdog();
    CWatchdog(const CWatchdog&) = delete;
    CWatchdog& operator=(const CWatchdog&) = delete;

    // The test moved on (a round ended): the limit counts again from now.
    // Any thread may tell it; it orders nothing between threads, so a
    // sanitizer sees the test's threads as they are.
    void Progress() { m_Rounds.fetch_add(1, std::memory_order_relaxed); }

    // The watchdog looks for progress this often within its limit.
    static constexpr uint64_t kLooksPerLimit = 8;
    // How often it has looked so far: a test of the watchdog itself knows
    // by this count alone that the limit has passed.
    uint64_t Looks() const { return m_Looks.load(std::memory_order_relaxed); }

private:
    void Watch(std::chrono::seconds limit, const std::function<std::string()>& report);

    std::mutex m_Lock;
    std::condition_variable m_Finish;
    bool m_Finished = false;
    std::atomic<uint64_t> m_Rounds{0};  // progress told so far
    std::atomic<uint64_t> m_Looks{0};   // looks taken so far
    std::string m_Test;
    std::thread m_Thread;
};

}  // namespace zmtest
