#pragma once
// A bound on a test that runs threads: when the test has not ended within
// the time, the watchdog reports it and ends the test's process with a
// failure, so a hang fails that test (each test runs in its own process
// under ctest) instead of stopping the whole run.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace zmtest {

class CWatchdog {
public:
    explicit CWatchdog(int seconds, std::string what = "test");
    ~CWatchdog();
    CWatchdog(const CWatchdog&) = delete;
    CWatchdog& operator=(const CWatchdog&) = delete;

private:
    std::mutex m_Lock;
    std::condition_variable m_Done;
    bool m_Finished = false;
    std::thread m_Thread;
};

}  // namespace zmtest
