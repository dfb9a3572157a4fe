/*
 * Starts the program inside the test process with a home folder of its own, then plays a user's
 * mouse, file drops and dialog answers on its main window. The constructor sets the environment
 * and first settings; Run then gives theApp a runner that builds the window, calls the test's body
 * and closes the window. Input goes to the widgets as Qt events on the same thread, and Pump lets
 * the application work off what they posted. An answer to a modal dialog has to be arranged before
 * the action that opens it.
 */
#include "tests/e2e/E2eApp.h"

#include "tests/e2e/E2eInput.h"

#include "dialogs/ControlDlg.h"
#include "dialogs/TextDlg.h"
#include "platform/PrivateProfile.h"
#include "platform/WideText.h"
#include "shell/MainDlg.h"
#include "shell/MainStatusBar.h"
#include "view/ImageDlg.h"

#include <QApplication>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <shared_mutex>

namespace zmtest {

namespace {

constexpr int kE2eAppMainWidth = 1200;
constexpr int kE2eAppMainHeight = 940;
constexpr int kMainLeft = 20;  // room for the frame on a virtual screen
constexpr int kMainTop = 40;
constexpr int kPollMs = 5;
// Counted in polls, not by a clock: 10000 / 5 gives 2000 polls before a wait for a dialog ends.
constexpr int kGiveUpMs = 10000;

}  // namespace

// Joins bits and language into a test name, 16 and English giving "16bitEnglish". GoogleTest takes
// only letters, digits and underscores here, and each name must be unique in its suite.
std::string ImageCaseName(const ::testing::TestParamInfo<E2EIMAGECASE>& info)
{
    return std::to_string(info.param.bits) + "bit" +
           (info.param.language == E2eLanguage::English ? "English" : "Japanese");
}

// The environment members take their folders from m_Home, so m_Home has to be declared ahead of
// them in the class.
CE2eApp::CE2eApp(std::string path, E2eLanguage language)
    : m_Path(std::move(path)),
      m_Language(language),
      m_ConfigHome("XDG_CONFIG_HOME", MakeHomeFolder(m_Home.Path(), "config")),
      m_HomeEnv("HOME", m_Home.Path()),
      // The instance guard of each test's program is its own: tests run
      // side by side.
      m_RuntimeEnv("XDG_RUNTIME_DIR", MakeHomeFolder(m_Home.Path(), "run"))
{
    // The strip's folder: the work folder, as if chosen before.
    WriteSetting(u"Option", u"CurDir", QString::fromStdString(m_Work.Path() + "/"));
    WriteSetting(u"Option", u"CurDir1", QString::fromStdString(m_Work.Path() + "/"));
}

CE2eApp::~CE2eApp()
{
    // The runner holds references to Run's locals. Clearing it here too covers a Run left by an
    // exception before its own reset.
    theApp.SetMainWindowRunner(nullptr);
}

void CE2eApp::WriteSetting(const char16_t* section, const char16_t* key, const QString& value)
{
    WriteHomeSetting(m_Home.Path(), section, key, value);
}

QString CE2eApp::Text(uint32_t id)
{
    return theApp.LoadText(id);
}

void CE2eApp::Run(const std::function<void(CMainDlg&)>& body)
{
    const char* argv[] = {"ZorMeasure", English() ? "/English" : "/Japanese"};
    theApp.SetCommandLine(2, const_cast<char**>(argv));
    bool shown = false;
    // InitInstance calls this back while Run is still on the stack, which is why capturing body
    // and shown by reference works. If start-up ends early, shown stays false and the check after
    // InitInstance reports it.
    theApp.SetMainWindowRunner([this, &body, &shown] {
        shown = true;
        CMainDlg dialog;
        m_Main = &dialog;
        dialog.OnInitDialog();
        dialog.resize(kE2eAppMainWidth, kE2eAppMainHeight);
        dialog.move(kMainLeft, kMainTop);
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_TRUE(!English() || theApp.m_EnglishResource) << "the English resource module beside the program";
        Pump(50);
        // A failed ASSERT in the body returns from the body only, so the window is still closed
        // and the state reset below.
        body(dialog);
        // Closed as by the window's close box.
        dialog.close();
        // Events posted by the close are handled while the dialog still exists; it is destroyed
        // when this lambda ends, and m_Main must be null by then.
        Pump(20);
        m_Main = nullptr;
        // The media framework cannot start twice in one process, and the
        // next test still needs it.
        theApp.m_MediaStarted = false;
    });
    theApp.InitInstance();
    EXPECT_TRUE(shown) << "the program ended before its main window showed";
    theApp.SetMainWindowRunner(nullptr);
    ForgetProcessState();
}

// ---- entry points ----------------------------------------------------------------

void CE2eApp::ClickItem(int32_t index, Qt::MouseButton button)
{
    ClickPanelItem(Main(), index, button);
    Pump(10);
}

void CE2eApp::ClickPane(int32_t pane, Qt::MouseButton button)
{
    ClickStatusPane(Main(), pane, button);
    Pump(10);
}

void CE2eApp::DropFiles(CImageDlg& window, const QStringList& paths)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    const QPointF at = QRectF(window.rect()).center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&window, &enter);
    // An event sent directly would reach the window even after a refused enter, so acceptance is
    // checked here, as a real drop depends on it.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&window, &drop);
    Pump(20);
}

// Turns picture pixels into a point of the picture control: scroll is added before zooming, and
// 0.5 rounds to the nearest pixel. With left 10, ScrollX 5 and Zoom 2, x = 100 gives 10 + 105 * 2
// = 220 in the window, which mapFrom then shifts into the control.
QPoint CE2eApp::PicturePoint(CImageDlg& window, double x, double y)
{
    const VIEWSTATE view = window.GetViewState();
    const RECT picture = window.GetPictureRect();
    const QPoint client(int(picture.left + (x + view.ScrollX) * view.Zoom + 0.5),
                        int(picture.top + (y + view.ScrollY) * view.Zoom + 0.5));
    return window.PictureControl()->mapFrom(&window, client);
}

void CE2eApp::MoveOverImage(CImageDlg& window, double x, double y, Qt::MouseButtons held)
{
    QWidget* picture = window.PictureControl();
    const QPoint at = PicturePoint(window, x, y);
    // QTest's move carries no buttons; a drag sends its own event.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), picture->mapToGlobal(QPointF(at)), Qt::NoButton, held, {});
    QApplication::sendEvent(picture, &move);
}

void CE2eApp::ClickImage(CImageDlg& window, double x, double y, Qt::MouseButton button)
{
    // The pointer arrives before the press, as with a real mouse, and the point is worked out
    // afresh afterwards in case the move changed the view.
    MoveOverImage(window, x, y);
    QTest::mouseClick(window.PictureControl(), button, {}, PicturePoint(window, x, y));
    Pump(10);
}

void CE2eApp::DragImage(CImageDlg& window, QPointF from, QPointF to, Qt::MouseButton button)
{
    QWidget* picture = window.PictureControl();
    MoveOverImage(window, from.x(), from.y());
    QTest::mousePress(picture, button, {}, PicturePoint(window, from.x(), from.y()));
    constexpr int kSteps = 4;
    // From x = 40 to 80 the moves go to 50, 60, 70 and 80, so the last one already stands where
    // the button is released.
    for (int i = 1; i <= kSteps; ++i) {
        const QPointF p = from + (to - from) * (double(i) / kSteps);
        MoveOverImage(window, p.x(), p.y(), button);
    }
    QTest::mouseRelease(picture, button, {}, PicturePoint(window, to.x(), to.y()));
    Pump(10);
}

// Returns at once; the timer fires inside the event loop of the dialog that opens later. The
// answer has to close that dialog, or the call that opened it stays blocked.
void CE2eApp::AnswerNextModal(std::function<void(QWidget*)> answer)
{
    auto* poll = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, answer, waited] {
        QWidget* shown = QApplication::activeModalWidget();
        if (!shown)
            shown = QApplication::activePopupWidget();
        if (!shown || !shown->isVisible()) {
            *waited += kPollMs;
            // After giving up, the answer never runs, so a caller has to check for itself that it
            // did.
            if (*waited >= kGiveUpMs)
                poll->deleteLater();
            return;
        }
        // Stopped before answering, because an answer that pumps events would otherwise be called
        // again by the next tick. The timer is deleted later since it is still emitting its
        // timeout.
        poll->stop();
        poll->deleteLater();
        answer(shown);
    });
    poll->start(kPollMs);
}

void CE2eApp::AnswerNextTextDialog(const QString& text)
{
    AnswerNextModal([text](QWidget* shown) {
        auto* dialog = qobject_cast<CTextDlg*>(shown);
        ASSERT_NE(dialog, nullptr);
        dialog->m_Edit->setPlainText(text);
        dialog->findChild<QPushButton*>("1")->click();
    });
}

void CE2eApp::Pump(int ms)
{
    QElapsedTimer clock;
    clock.start();
    // One pass runs even for 0 ms, and a slow handler can stretch the wait beyond ms.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::sendPostedEvents();
    } while (clock.elapsed() < ms);
}

// Gives one string per top-level row, its columns joined as in "a|b|c"; child items are not
// visited, and a null list gives no rows.
QStringList CE2eApp::Rows(const QTreeWidget* list)
{
    QStringList rows;
    for (int i = 0; list && i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        QStringList columns;
        for (int c = 0; c < list->columnCount(); ++c)
            columns << item->text(c);
        rows << columns.join('|');
    }
    return rows;
}

// ---- screenshots -------------------------------------------------------------------

void CE2eApp::Shot(const char* step)
{
    // The number rises on every call, even when no picture is saved.
    const QString name = TourShotName(m_Path, ++m_ShotNumber, step, English());
    if (name.isEmpty() || !m_Main)
        return;
    Pump(60);
    // On a real (virtual) screen the dialogs beside the window show too.
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPixmap picture = QGuiApplication::platformName() == QLatin1String("xcb") && screen
                                ? screen->grabWindow(0)
                                : m_Main->grab();
    picture.save(name);
}

}  // namespace zmtest
