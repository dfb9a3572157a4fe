#include "tests/support/Watchdog.h"

#include "tests/support/Sanitized.h"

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
    m_Thread = std::thread([this, limit, report = std::move(report)] {
        std::unique_lock lock(m_Lock);
        if (!m_Done.wait_for(lock, limit, [this] { return m_Finished; })) {
            std::fprintf(stderr, "%s did not finish within %lld s: stopped by its watchdog\n", m_Test.c_str(),
                         static_cast<long long>(limit.count()));
            if (report)
                std::fprintf(stderr, "%s\n", report().c_str());
            std::fflush(stderr);
            std::_Exit(3);
        }
    });
}

CWatchdog::~CWatchdog()
{
    {
        std::lock_guard lock(m_Lock);
        m_Finished = true;
    }
    m_Done.notify_all();
    m_Thread.join();
}

}  // namespace zmtest
