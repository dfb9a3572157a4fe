// The status bar watches every event of the application for the pointer's
// moves; the calls that worker threads post to the user-interface thread
// pass it unread, so that what they carry is handed over where they are
// delivered (where ThreadSanitizer is told of it), not before.
#include "platform/ThreadCall.h"
#include "shell/MainStatusBar.h"

#include <QCoreApplication>
#include <QObject>
#include <QWidget>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Waits for a flag another thread sets, up to ten seconds, without taking
// anything from that thread (a relaxed load orders nothing).
bool AwaitRelaxed(const std::atomic<bool>& flag)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!flag.load(std::memory_order_relaxed)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace

// Calls a thread posts are delivered here without the event loop's wake-up
// (as a test's mouse click delivers what was posted just before): nothing
// of the posting thread has reached the user-interface thread on the way
// but through each call's own hand-over.
TEST(MainStatusBarConcurrency, CallsPostedByAThreadPassTheBarsEventFilterUnread)
{
    QWidget window;
    CMainStatusBar bar(&window);
    QObject target;
    constexpr int kCalls = 100;
    int ran = 0;  // on this thread only
    std::atomic<bool> posted{false};
    std::atomic<bool> delivered{false};
    std::thread poster([&] {
        for (int i = 0; i < kCalls; ++i)
            PostToObjectThread(&target, [&] { ++ran; });
        posted.store(true, std::memory_order_relaxed);
        AwaitRelaxed(delivered);
    });
    const bool sawPosted = AwaitRelaxed(posted);
    QCoreApplication::sendPostedEvents();
    delivered.store(true, std::memory_order_relaxed);
    poster.join();
    ASSERT_TRUE(sawPosted);
    EXPECT_EQ(ran, kCalls);
}
