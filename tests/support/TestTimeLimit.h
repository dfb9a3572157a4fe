#pragma once
// A test that neither ends nor is watched by a watchdog of its own
// (CWatchdog) within its limit ends the program with a message that names
// the test and what it waits for: the modal windows open (a dialog's exec()
// that nothing answers), or a main thread that answers no events at all (a
// wait outside any event loop). So a stuck test fails in a minute or two
// instead of at the stage's limit, named. The limit is kDefaultLimit, times
// kSanitizerSlowdown in a sanitizer build; ZM_TEST_TIME_LIMIT (seconds) sets
// another, for a check of the limit itself.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace zmtest {

class CTestTimeLimit : public ::testing::EmptyTestEventListener {
public:
    static constexpr std::chrono::seconds kDefaultLimit{90};

    explicit CTestTimeLimit(std::chrono::seconds limit);
    ~CTestTimeLimit() override;
    CTestTimeLimit(const CTestTimeLimit&) = delete;
    CTestTimeLimit& operator=(const CTestTimeLimit&) = delete;

    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestEnd(const ::testing::TestInfo& test) override;
    void OnTestProgramEnd(const ::testing::UnitTest& unit) override;

    // A watchdog of the test's own starts and ends: while one watches, it
    // alone decides when the test has stalled.
    static void OwnWatchdogStarted();
    static void OwnWatchdogEnded();

private:
    void Watch();
    void Stop();
    [[noreturn]] void EndStuckTest(const std::string& test);

    const std::chrono::seconds m_Limit;
    std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::string m_Test;  // the test running, empty between tests
    std::chrono::steady_clock::time_point m_Since;
    uint64_t m_Starts = 0;
    bool m_Quit = false;
    std::thread m_Thread;
};

// Puts the limit into the program's listeners, with the limit the
// environment or the build asks for.
void InstallTestTimeLimit();

}  // namespace zmtest
