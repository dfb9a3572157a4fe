#include "tests/support/Watchdog.h"

#include "tests/support/Sanitized.h"
#include "tests/support/TestTimeLimit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace zmtest {

// A sanitizer makes the program several times slower: the watchdog only
// stops a hang, so it waits that much longer.
CWatchdog::CWatchdog(std::chrono::seconds given, std::function<std::string()> report)
{
    const std::chrono::seconds limit = given * kSanitizerSlowdown;
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_Test = info ? std::string(info->test_suite_name()) + "." + info->name() : "a test";
    CTestTimeLimit::OwnWatchdogStarted();
    m_Thread = std::thread([this, limit, report = std::move(report)] { Watch(limit, report); });
}

CWatchdog::~CWatchdog()
{
    {
        std::lock_guard lock(m_Lock);
        m_Finished = true;
    }
    m_Finish.notify_all();
    m_Thread.join();
    CTestTimeLimit::OwnWatchdogEnded();
}

// The rounds told are looked at kLooksPerLimit times within the limit: a
// stretch of `limit` in which the test neither finished nor told of a round
// is a hang.
void CWatchdog::Watch(std::chrono::seconds limit, const std::function<std::string()>& report)
{
    const auto look = std::chrono::duration_cast<std::chrono::milliseconds>(limit) / int(kLooksPerLimit);
    std::unique_lock lock(m_Lock);
    uint64_t rounds = m_Rounds.load(std::memory_order_relaxed);
    auto since = std::chrono::steady_clock::now();
    while (!m_Finish.wait_for(lock, look, [this] { return m_Finished; })) {
        const auto now = std::chrono::steady_clock::now();
        const uint64_t told = m_Rounds.load(std::memory_order_relaxed);
        m_Looks.fetch_add(1, std::memory_order_relaxed);
        if (told != rounds) {
            rounds = told;
            since = now;
        } else if (now - since >= limit) {
            std::fprintf(stderr, "%s went %lld s without finishing or a round's progress (%llu rounds): stopped by its watchdog\n",
                         m_Test.c_str(), static_cast<long long>(limit.count()), static_cast<unsigned long long>(rounds));
            if (report)
                std::fprintf(stderr, "%s\n", report().c_str());
            std::fflush(stderr);
            std::_Exit(3);
        }
    }
}

}  // namespace zmtest
