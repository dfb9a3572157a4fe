#include "app/WaitProtocol.h"

#include "platform/WinTypes.h"
#include "tests/support/Await.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace std::chrono_literals;

struct WaitState {
    CLoadingDlg* dialog = nullptr;
    std::unique_ptr<CEvent> event;
};

TEST(WaitProtocolConcurrency, FastWorkerEndsTheDialog)
{
    WaitState wait;
    int result = 0;
    RunBehindWaitDialog(wait.dialog, wait.event, [&] { result = 1; });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(wait.dialog, nullptr);
    EXPECT_EQ(wait.event, nullptr);
}

TEST(WaitProtocolConcurrency, ClosedDialogStillWaitsForTheWorker)
{
    WaitState wait;
    std::atomic<bool> closed{false};
    std::atomic<int> result{0};
    // Press the close button as soon as the dialog shows.
    QTimer clicker;
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<CLoadingDlg*>(QApplication::activeModalWidget())) {
            dialog->findChild<QPushButton*>("1272")->click();
            closed = true;
            clicker.stop();
        }
    });
    clicker.start(5);
    RunBehindWaitDialog(wait.dialog, wait.event, [&] {
        EXPECT_TRUE(zmtest::Await([&] { return closed.load(); }, "the click on the close button",
                                  [] { std::this_thread::sleep_for(1ms); }));
        std::this_thread::sleep_for(100ms);
        result = 2;
    });
    // The owner went on only after the worker had stored its result.
    EXPECT_TRUE(closed);
    EXPECT_EQ(result, 2);
    EXPECT_EQ(wait.dialog, nullptr);
}

TEST(WaitProtocolConcurrency, WaitStartedInsideAnotherOnTheSameSlots)
{
    // A restart asked for while a wait runs starts a second wait on the same
    // slots from the first one's modal loop; both must end with their own
    // worker's result, and the slots end empty.
    WaitState wait;
    std::atomic<bool> innerDone{false};
    int inner = 0;
    int outer = 0;
    CLoadingDlg* outerDialog = nullptr;
    QTimer starter;
    starter.setSingleShot(true);
    QObject::connect(&starter, &QTimer::timeout, [&] {
        outerDialog = wait.dialog;
        RunBehindWaitDialog(wait.dialog, wait.event, [&] { inner = 1; });
        // The first wait's dialog and event are back in the slots.
        EXPECT_EQ(wait.dialog, outerDialog);
        EXPECT_NE(wait.event, nullptr);
        innerDone = true;
    });
    starter.start(0);
    RunBehindWaitDialog(wait.dialog, wait.event, [&] {
        // The first worker ends only after the second wait has ended.
        EXPECT_TRUE(zmtest::Await([&] { return innerDone.load(); }, "the end of the inner wait",
                                  [] { std::this_thread::sleep_for(1ms); }));
        outer = 2;
    });
    EXPECT_TRUE(innerDone);
    EXPECT_EQ(inner, 1);
    EXPECT_EQ(outer, 2);
    EXPECT_EQ(wait.dialog, nullptr);
    EXPECT_EQ(wait.event, nullptr);
}

TEST(WaitProtocolConcurrency, FailingWorkerStillSignals)
{
    WaitState wait;
    RunBehindWaitDialog(wait.dialog, wait.event, [] { throw std::runtime_error("device gone"); });
    EXPECT_EQ(wait.dialog, nullptr);
}

TEST(LoadingDialog, KeysEndItOnlyWhenDone)
{
    CLoadingDlg dialog;
    dialog.show();
    dialog.reject();
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    dialog.m_Done = 1;
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), IDOK);
}

}  // namespace
