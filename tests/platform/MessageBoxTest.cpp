// Message boxes: what the program asked for reaches the answerer, the answer
// comes back, from the user-interface thread and from a worker; a real box
// maps its buttons to the Windows results.
#include "platform/MessageBox.h"
#include "tests/support/Await.h"
#include "tests/support/MessageBoxRecorder.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
    EXPECT_EQ(calls[1].text, "Done");
}

// A box without a caption of its own takes the program's word for an error
// as it stands when the box is shown (a posted box: when it is taken from
// the queue); "Error" while the program gives none.
TEST(MessageBox, ABoxWithoutACaptionTakesTheProgramsWordForError)
{
    CMessageBoxRecorder recorder(IDOK);
    const MessageBoxCaptionSource before = SetMessageBoxCaptionSource(nullptr);
    MessageBoxW(nullptr, u"none given", nullptr, MB_OK);
    SetMessageBoxCaptionSource([] { return QStringLiteral("Fehler"); });
    MessageBoxW(nullptr, u"wide", nullptr, MB_OK);
    MessageBoxW(nullptr, "null", QString(), MB_ICONERROR);
    MessageBoxW(nullptr, "own", "ZorMeasure", MB_OK);
    MessageBoxW(nullptr, "empty of its own", "", MB_OK);
    std::thread poster([] { PostMessageBoxW(nullptr, "posted", QString(), MB_ICONWARNING); });
    poster.join();
    SetMessageBoxCaptionSource([] { return QStringLiteral("Erreur"); });
    QApplication::processEvents();
    SetMessageBoxCaptionSource([] { return QString(); });
    MessageBoxW(nullptr, u"an empty word", nullptr, MB_OK);
    SetMessageBoxCaptionSource(before);

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"none given", "Error"}, {"wide", "Fehler"},         {"null", "Fehler"},       {"own", "ZorMeasure"},
        {"empty of its own", ""}, {"posted", "Erreur"}, {"an empty word", "Error"},
    };
    std::vector<std::pair<std::string, std::string>> seen;
    for (const MESSAGEBOXCALL& call : recorder.Calls())
        seen.emplace_back(call.text.toStdString(), call.caption.toStdString());
    EXPECT_EQ(seen, expected);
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

// A box titled with a long caption is at least as wide as its title in the
// bold face of the program's font, with room for three title-bar buttons as
// wide as a line of that font is high.
TEST(MessageBox, RealBoxIsAsWideAsItsTitle)
{
    const QString titles[] = {QStringLiteral("ZorMeasure for ZELT/REDE Version 1.0.0"),
                              QString::fromUtf8("ZorMeasure for ZELT/REDE Version 1.0.0 [Peltier]ON"),
                              QString::fromUtf8("エラー")};
    QFont bold = QApplication::font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    for (const QString& title : titles) {
        int width = 0;
        QTimer::singleShot(0, [&width] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            width = box->width();
            box->button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(MessageBoxW(nullptr, QStringLiteral("OK?"), title, MB_OK | MB_ICONQUESTION), IDOK);
        EXPECT_GE(width, metrics.horizontalAdvance(title) + 3 * metrics.height()) << title.toStdString();
    }
}
