#include "tests/support/TestTimeLimit.h"

#include "tests/support/Sanitized.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QWidget>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <unistd.h>

namespace zmtest {

namespace {

std::atomic<int> g_OwnWatchdogs{0};

// How long the main thread is given to answer the question what is open.
constexpr std::chrono::seconds kAnswerTime{5};
// How long the program's own end (the removal of its entries on SIGTERM,
// SignalCleanup.h) may take before it is ended at once.
constexpr std::chrono::seconds kEndTime{20};

std::string DescribeWindow(QWidget* widget)
{
    std::string text = widget->metaObject()->className();
    if (!widget->windowTitle().isEmpty())
        text += " \"" + widget->windowTitle().toStdString() + "\"";
    if (const auto* box = qobject_cast<QMessageBox*>(widget))
        text += " saying \"" + box->text().toStdString() + "\"";
    return text;
}

// The modal windows and the popup open, described, or what the main thread
// is doing when it does not answer; asked on the main thread, which answers
// from whatever event loop it runs (a dialog's exec() among them).
std::string WhatTheTestWaitsFor()
{
    if (!qApp)
        return "no application runs";
    auto answer = std::make_shared<std::promise<std::string>>();
    std::future<std::string> said = answer->get_future();
    QMetaObject::invokeMethod(
        qApp,
        [answer] {
            std::string open;
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (widget->isVisible() && (widget->isModal() || widget == QApplication::activePopupWidget()))
                    open += (open.empty() ? "" : ", ") + DescribeWindow(widget);
            answer->set_value(open.empty() ? "no modal window or popup is open; its main thread answers events"
                                           : "it waits on the modal window(s) " + open);
        },
        Qt::QueuedConnection);
    if (said.wait_for(kAnswerTime * kSanitizerSlowdown) != std::future_status::ready)
        return "its main thread answers no events: it waits outside any event loop";
    return said.get();
}

}  // namespace

CTestTimeLimit::CTestTimeLimit(std::chrono::seconds limit)
    : m_Limit(limit)
{
    m_Thread = std::thread([this] { Watch(); });
}

CTestTimeLimit::~CTestTimeLimit()
{
    Stop();
}

void CTestTimeLimit::OnTestStart(const ::testing::TestInfo& test)
{
    {
        std::lock_guard lock(m_Lock);
        m_Test = std::string(test.test_suite_name()) + "." + test.name();
        m_Since = std::chrono::steady_clock::now();
        ++m_Starts;
    }
    m_Changed.notify_all();
}

void CTestTimeLimit::OnTestEnd(const ::testing::TestInfo&)
{
    {
        std::lock_guard lock(m_Lock);
        m_Test.clear();
    }
    m_Changed.notify_all();
}

void CTestTimeLimit::OnTestProgramEnd(const ::testing::UnitTest&)
{
    Stop();
}

void CTestTimeLimit::OwnWatchdogStarted()
{
    g_OwnWatchdogs.fetch_add(1, std::memory_order_relaxed);
}

void CTestTimeLimit::OwnWatchdogEnded()
{
    g_OwnWatchdogs.fetch_sub(1, std::memory_order_relaxed);
}

void CTestTimeLimit::Stop()
{
    {
        std::lock_guard lock(m_Lock);
        m_Quit = true;
    }
    m_Changed.notify_all();
    if (m_Thread.joinable())
        m_Thread.join();
}

// Sleeps until the running test's limit is up (or the next test starts):
// a test that still runs then, with no watchdog of its own, is stuck.
void CTestTimeLimit::Watch()
{
    std::unique_lock lock(m_Lock);
    while (!m_Quit) {
        if (m_Test.empty()) {
            m_Changed.wait(lock);
            continue;
        }
        const uint64_t starts = m_Starts;
        const auto deadline = m_Since + m_Limit;
        if (m_Changed.wait_until(lock, deadline, [&] { return m_Quit || m_Starts != starts || m_Test.empty(); }))
            continue;
        if (g_OwnWatchdogs.load(std::memory_order_relaxed) > 0) {
            m_Since = std::chrono::steady_clock::now();
            continue;
        }
        const std::string test = m_Test;
        lock.unlock();
        EndStuckTest(test);
    }
}

// Says which test is stuck and on what, then ends the program as an
// interrupt does (its entries in the temporary folders removed), or at once
// when that does not end it.
void CTestTimeLimit::EndStuckTest(const std::string& test)
{
    std::fprintf(stderr, "%s has run for %lld s without ending: stopped by the test time limit\n", test.c_str(),
                 static_cast<long long>(m_Limit.count()));
    std::fflush(stderr);
    const std::string waits = WhatTheTestWaitsFor();
    std::fprintf(stderr, "%s: %s\n", test.c_str(), waits.c_str());
    std::fflush(stderr);
    kill(getpid(), SIGTERM);
    std::this_thread::sleep_for(kEndTime);
    std::_Exit(3);
}

void InstallTestTimeLimit()
{
    std::chrono::seconds limit = CTestTimeLimit::kDefaultLimit * kSanitizerSlowdown;
    if (const char* asked = std::getenv("ZM_TEST_TIME_LIMIT"); asked && std::atoi(asked) > 0)
        limit = std::chrono::seconds(std::atoi(asked));
    ::testing::UnitTest::GetInstance()->listeners().Append(new CTestTimeLimit(limit));
}

}  // namespace zmtest
