#include "tests/support/Watchdog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace zmtest {

CWatchdog::CWatchdog(int seconds, std::string what)
{
    m_Thread = std::thread([this, seconds, what = std::move(what)] {
        std::unique_lock lock(m_Lock);
        if (!m_Done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_Finished; })) {
            std::fprintf(stderr, "watchdog: %s did not end within %d s\n", what.c_str(), seconds);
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
