// Message boxes: what the program asked for reaches the answerer, the answer
// comes back, from the user-interface thread and from a worker; a real box
// maps its buttons to the Windows results.
#include "platform/MessageBox.h"
#include "tests/support/Await.h"
#include "tests/support/MessageBoxRecorder.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <thread>

TEST(MessageBox, AnswererSeesTheCallAndChoosesTheAnswer)
{
    CMessageBoxRecorder recorder(IDOK);
    recorder.QueueAnswer(IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, u"Wrap?", u"ZorMeasure", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, u"Done", nullptr, MB_OK), IDOK);
    const auto calls = recorder.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, "Wrap?");
    EXPECT_EQ(calls[0].caption, "ZorMeasure");
    EXPECT_EQ(calls[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(calls[1].caption, "Error");
}

TEST(MessageBox, AWorkerWaitsForTheAnswerAndAPostedBoxDoesNot)
{
    CMessageBoxRecorder recorder(IDCANCEL);
    recorder.QueueAnswer(IDYES);
    int answer = 0;
    std::thread worker([&] { answer = MessageBoxW(nullptr, u"From a worker", u"c", MB_YESNO); });
    // The box is shown by the user-interface thread's event loop.
    EXPECT_TRUE(zmtest::Await([&] { return recorder.Count() > 0; }, "the worker's message box",
                              [] { QApplication::processEvents(QEventLoop::AllEvents, 10); }));
    worker.join();
    EXPECT_EQ(answer, IDYES);

    std::thread poster([] { PostMessageBoxW(nullptr, "Posted", "c", MB_ICONWARNING); });
    poster.join();
    EXPECT_EQ(recorder.Count(), 1u);
    QApplication::processEvents();
    ASSERT_EQ(recorder.Count(), 2u);
    EXPECT_EQ(recorder.Calls()[1].text, "Posted");
    EXPECT_EQ(recorder.Calls()[1].type, MB_ICONWARNING);
}

// Without an answerer a real QMessageBox opens; the button clicked gives the
// Windows result, and closing a Yes/No box gives No.
TEST(MessageBox, RealBoxButtonsGiveWindowsResults)
{
    struct Case {
        uint32_t type;
        QMessageBox::StandardButton click;
        int result;
    };
    const Case cases[] = {
        {MB_OK, QMessageBox::Ok, IDOK},
        {MB_OKCANCEL, QMessageBox::Cancel, IDCANCEL},
        {MB_YESNO, QMessageBox::Yes, IDYES},
        {MB_YESNOCANCEL, QMessageBox::No, IDNO},
        {MB_YESNO, QMessageBox::NoButton, IDNO},
    };
    for (const Case& c : cases) {
        QTimer::singleShot(0, [&c] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            if (c.click == QMessageBox::NoButton)
                box->reject();
            else
                box->button(c.click)->click();
        });
        EXPECT_EQ(MessageBoxW(nullptr, QString("text"), QString("caption"), c.type), c.result) << c.type;
    }
}
