// A call waiting on the user-interface thread returns after the work ran
// there, and also when the target went away before it could run, so a
// worker never waits forever for a closed window.
#include "platform/ThreadCall.h"
#include "tests/support/Await.h"
#include "tests/support/Sanitized.h"
#include "tests/support/SkipReason.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QThread>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

TEST(ThreadCallConcurrency, RunsOnTheObjectsThreadOrReturnsWhenDropped)
{
    QObject target;
    int value = 0;  // written on the user-interface thread, read by the worker after the call
    std::atomic<int> seen{-1};
    std::atomic<bool> ran{false};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        ran = CallOnObjectThreadAndWait(&target, [&] {
            value = QThread::currentThread() == target.thread() ? 7 : 1;
        });
        seen = value;
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
    worker.join();
    EXPECT_TRUE(ran);
    EXPECT_EQ(seen, 7);

    auto* doomed = new QObject;
    std::atomic<bool> queued{false};
    done = false;
    std::thread waiter([&] {
        queued = true;
        ran = CallOnObjectThreadAndWait(doomed, [&] { value = 99; });
        done = true;
    });
    EXPECT_TRUE(zmtest::Await([&] { return queued.load(); }, "the waiter's start"));
    // The call cannot have run: this thread has not returned to its loop.
    // Deleting the target drops it, which ends the wait.
    QThread::msleep(20);
    delete doomed;
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 10000));
    waiter.join();
    EXPECT_FALSE(ran);
    EXPECT_EQ(value, 7);
}

// Under AddressSanitizer, a use of a call event after it was delivered and
// freed is reported, also when further calls were posted after it: none of
// them is given the freed event's memory.
TEST(ThreadCall, AUseOfADeliveredCallEventIsReportedUnderAddressSanitizer)
{
#if !defined(ZM_TEST_ADDRESS_SANITIZED)
    ZM_SKIP(SanitizerBuild) << "without AddressSanitizer a freed block is not watched";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            // Notes the address of each event the application delivers.
            class CEventSpy : public QObject {
            public:
                bool eventFilter(QObject*, QEvent* e) override
                {
                    m_Last = e;
                    return false;
                }
                QEvent* m_Last = nullptr;
            } spy;
            qApp->installEventFilter(&spy);
            QObject target;
            bool ran = false;
            QEvent* call = nullptr;
            PostToObjectThread(&target, [&] {
                ran = true;
                call = spy.m_Last;
            });
            if (!QTest::qWaitFor([&] { return ran; }, 10000))
                std::abort();
            qApp->removeEventFilter(&spy);
            // Further calls, still waiting for delivery at the read.
            for (int i = 0; i < 3; ++i)
                PostToObjectThread(&target, [] {});
            // A read of the freed event, past its table of virtual functions.
            const volatile char* freed = reinterpret_cast<const char*>(call);
            std::fprintf(stderr, "the freed event reads %d\n", int(freed[sizeof(void*)]));
        },
        "heap-use-after-free");
}
