/*
 * Checks the message numbers and the two ways to deliver a message. A Receiver records what
 * arrives and on which thread, so the tests can tell a send, which waits for the handler's result,
 * from a post, which waits for the event loop.
 */
#include "app/AppMessages.h"

#include <QCoreApplication>
#include <QObject>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

class Receiver : public QObject, public CMessageTarget {
public:
    LRESULT OnAppMessage(uint32_t message, WPARAM wParam, LPARAM lParam) override
    {
        lastMessage = message;
        lastW = wParam;
        lastL = lParam;
        onUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        ++count;
        // Depends on the input, so a sender can prove that the handler's own result came back: 4
        // gives 5, 41 gives 42.
        return LRESULT(wParam + 1);
    }
    uint32_t lastMessage = 0;
    WPARAM lastW = 0;
    LPARAM lastL = 0;
    bool onUiThread = false;
    std::atomic<int> count{0};
};

TEST(AppMessages, NamesAndValues)
{
    EXPECT_EQ(WM_RELAYOUT_IMAGE, 0x8001u);
    EXPECT_EQ(WM_MOVE_SPLITTER, 0x801Au);
    EXPECT_EQ(WM_RELAYOUT_MAIN, 0x801Eu);
    EXPECT_EQ(WM_TOGGLE_RECORDING, 0x8023u);
    EXPECT_EQ(WM_SHORT_EXPOSURE_MODE, 0x8024u);
    EXPECT_EQ(WM_MIRROR_CHANGED, 0x8027u);
    EXPECT_EQ(WM_CHANGE_GAIN_MODE, 0x8028u);
    EXPECT_EQ(WM_STOP_RECORDING, 0x8029u);
}

TEST(AppMessagesConcurrency, SendRunsOnTheReceiversThread)
{
    Receiver receiver;
    EXPECT_EQ(SendMessageW(&receiver, WM_SET_STATUS_TEXT, 4, 77), 5);
    EXPECT_EQ(receiver.lastMessage, WM_SET_STATUS_TEXT);
    EXPECT_EQ(receiver.lastL, 77);
    EXPECT_TRUE(receiver.onUiThread);

    // From a worker: the worker waits until the user-interface thread ran it.
    std::atomic<LRESULT> result{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = SendMessageW(&receiver, WM_SET_PROGRESS, 41, 0);
        done = true;
    });
    // Waiting here keeps this thread's event loop running, which the worker's send depends on;
    // joining at once would block both threads.
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    worker.join();
    EXPECT_EQ(result.load(), 42);
    EXPECT_EQ(receiver.lastMessage, WM_SET_PROGRESS);
    EXPECT_TRUE(receiver.onUiThread);
}

TEST(AppMessages, PostIsHandledLaterAndDroppedForAGoneWindow)
{
    Receiver receiver;
    EXPECT_TRUE(PostMessageW(&receiver, WM_THUMBNAIL_SELECT, 9));
    // The post has only queued the message; processEvents delivers it.
    EXPECT_EQ(receiver.count, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(receiver.count, 1);
    EXPECT_EQ(receiver.lastW, 9u);

    // On the heap, so that it can be destroyed while its message is still queued.
    auto* gone = new Receiver;
    EXPECT_TRUE(PostMessageW(gone, WM_REDRAW_MAIN, 1));
    delete gone;
    QCoreApplication::processEvents();  // nothing left to call

    // A QObject that is no CMessageTarget has no handler: a send gives 0 and a post reports false.
    QObject plain;
    EXPECT_EQ(SendMessageW(&plain, WM_REDRAW_MAIN), 0);
    EXPECT_FALSE(PostMessageW(&plain, WM_REDRAW_MAIN));
    EXPECT_EQ(SendMessageW(nullptr, WM_REDRAW_MAIN), 0);
}

}  // namespace
