#pragma once
// A deadline for a test that runs threads: when the test is still running
// at the deadline, the process ends with a message naming the test, so a
// hang fails that test instead of stalling the whole run.
#include <chrono>
#include <condition_variable>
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

private:
    std::mutex m_Lock;
    std::condition_variable m_Done;
    bool m_Finished = false;
    std::string m_Test;
    std::thread m_Thread;
};

}  // namespace zmtest
