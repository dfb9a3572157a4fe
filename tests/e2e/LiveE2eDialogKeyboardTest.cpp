// A dialog takes the keyboard back when a file, font or colour dialog it
// opened closes: the image settings after their settings file's save dialog
// (the single page of a video device, and the host of parameter panels of a
// camera), the drawing settings after the font dialog, the circle settings
// after the colour dialog (each the program's own dialog, answered as a user
// does). Afterwards the dialog is the active window again, the focus is on
// the widget that had it, and Escape, typed into the window that has the
// keyboard, cancels the dialog (but where that widget lies in a parameter
// panel: Escape inside a panel leaves its dialog open, as panels have it).
#include "camera/CameraKind.h"
#include "dialogs/ColorBox.h"
#include "dialogs/ControlItems.h"
#include "dialogs/MeasureSetDlg.h"
#include "dialogs/TabPageDlg.h"
#include "dialogs/TargetSetDlg.h"
#include "dialogs/ToolSelectDlg.h"
#include "shell/MainDlg.h"
#include "tests/e2e/E2eApp.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/TestVideoDevices.h"
#include "tests/support/Watchdog.h"

#include <QApplication>
#include <QColorDialog>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace zmtest;

namespace {

constexpr int32_t kKeyboardItemDrawingSettings = 19;
constexpr int kKeyboardDrawButtonTarget = 4;
constexpr int kKeyboardWaitMs = 10000;

// The dialog under test, open; the widget whose click opens the chooser; a
// widget the user clicks into first.
struct OPENEDDIALOG {
    QPointer<QDialog> dialog;
    QPointer<QWidget> opener;
    QPointer<QWidget> clickedFirst;
};

struct KEYBOARDCASE {
    const char* name;
    LiveLanguage language;
    int32_t kind;  // the camera
    // Whether Escape, typed where the focus returned, cancels the dialog.
    bool escapeCancels;
    // Opens the dialog and calls with(it) while it is open: a modal dialog
    // stays open only within its own loop.
    std::function<void(CLiveE2eApp&, const std::function<void(const OPENEDDIALOG&)>&)> open;
    // Arranges the answer of the chooser the opener opens, which sets
    // *shown when it sees the chooser.
    std::function<void(bool* shown)> answerChooser;
    // Whether the dialog ended as cancelled by Escape (a modeless one may
    // be gone already: its main window deletes it once closed).
    std::function<bool(const QPointer<QDialog>&)> cancelled;
};

void PrintTo(const KEYBOARDCASE& c, std::ostream* out)
{
    *out << c.name;
}

// Clicks the OK button of the next modal dialog of type T as soon as it
// shows.
template <class T>
void ConfirmNext(bool* seen)
{
    CE2eApp::AnswerNextModal([seen](QWidget* shown) {
        auto* dialog = qobject_cast<QDialog*>(shown);
        ASSERT_NE(dialog, nullptr);
        *seen = qobject_cast<T*>(dialog) || dialog->findChild<T*>();
        EXPECT_TRUE(*seen) << shown->metaObject()->className();
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QPushButton* ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
        if (ok)
            ok->click();
        else
            dialog->reject();
    });
}

// The image settings of the panel's item (click button), whose "保存"
// (saveId) opens the save dialog; the user first clicks into edit editId.
void OpenImageSettingsWith(CLiveE2eApp& app, Qt::MouseButton button, const char* saveId, const char* editId,
                           const std::function<void(const OPENEDDIALOG&)>& with)
{
    CE2eApp::AnswerNextModal([=](QWidget* shown) {
        auto* dialog = qobject_cast<QDialog*>(shown);
        ASSERT_NE(dialog, nullptr);
        QLineEdit* edit = nullptr;
        for (QLineEdit* e : dialog->findChildren<QLineEdit*>(QLatin1String(editId)))
            if (!edit && e->isVisibleTo(dialog))
                edit = e;
        with({dialog, dialog->findChild<QPushButton*>(QLatin1String(saveId)), edit});
        // A dialog that Escape did not end ends with its Cancel button.
        if (dialog->isVisible())
            dialog->findChild<QPushButton*>(QStringLiteral("2"))->click();
    });
    app.ClickItem(kItemFilterSettings, button);
}

// The single page of a video device (right click): "保存" 1151 and the
// brightness edit 4014 are the page's own.
void OpenImageSettingsPage(CLiveE2eApp& app, const std::function<void(const OPENEDDIALOG&)>& with)
{
    OpenImageSettingsWith(app, Qt::RightButton, "1151", "4014", with);
}

// The host of a camera's parameter panels: the settings-file panel's
// "保存" and the gain panel's edit.
void OpenImageSettingsHost(CLiveE2eApp& app, const std::function<void(const OPENEDDIALOG&)>& with)
{
    OpenImageSettingsWith(app, Qt::LeftButton, "11002", "14032", with);
}

void OpenDrawingSettings(CLiveE2eApp& app, const std::function<void(const OPENEDDIALOG&)>& with)
{
    app.ClickItem(kKeyboardItemDrawingSettings);
    auto* dialog = qobject_cast<CMeasureSetDlg*>(theApp.m_MeasureSetDlg);
    ASSERT_NE(dialog, nullptr);
    QWidget* page = dialog->m_Pages[TAB_RESULT];
    with({dialog, page->findChild<QPushButton*>(QStringLiteral("6006")), page->findChild<QLineEdit*>(QStringLiteral("6003"))});
}

void OpenCircleSettings(CLiveE2eApp& app, const std::function<void(const OPENEDDIALOG&)>& with)
{
    CE2eApp::AnswerNextModal([](QWidget* shown) {
        auto* picker = qobject_cast<CToolSelectDlg*>(shown);
        ASSERT_NE(picker, nullptr);
        QTest::mouseClick(picker->Button(kKeyboardDrawButtonTarget), Qt::LeftButton);
        QCursor::setPos(picker->mapToGlobal(QPoint(-200, -200)));
    });
    app.ClickItem(ITEM_DRAW, Qt::RightButton);
    auto* dialog = qobject_cast<CTargetSetDlg*>(theApp.m_TargetSetDlg);
    ASSERT_NE(dialog, nullptr);
    with({dialog, dialog->findChild<CColorBox*>(QStringLiteral("1148")), dialog->m_PosX});
}

// Escape as the platform delivers a key: to the window that has the
// keyboard.
bool TypeEscape()
{
    QWindow* keyboard = QGuiApplication::focusWindow();
    if (!keyboard)
        return false;
    QTest::keyClick(keyboard, Qt::Key_Escape);
    return true;
}

class DialogKeyboardE2e : public ::testing::TestWithParam<KEYBOARDCASE> {};

TEST_P(DialogKeyboardE2e, TheDialogTakesTheKeyboardBackWhenItsChooserCloses)
{
    const KEYBOARDCASE& c = GetParam();
    CWatchdog watchdog(std::chrono::seconds(120));
    if (c.kind == CAMKIND_DIRECTSHOW)
        InstallTestVideoDevices({{"ZM Test Camera"}});
    CLiveE2eApp app(std::string("keyboard-") + c.name, c.language, {c.kind, 1, 320, 240, 20});
    if (c.kind != CAMKIND_DIRECTSHOW)
        app.StoreCamera(c.kind);
    app.Run([&](CMainDlg&) {
        bool reached = false;
        c.open(app, [&](const OPENEDDIALOG& opened) {
            reached = true;
            const QPointer<QDialog> dialog = opened.dialog;
            ASSERT_NE(dialog, nullptr);
            ASSERT_NE(opened.opener, nullptr);
            ASSERT_NE(opened.clickedFirst, nullptr);
            // The user brings the dialog to the front (a dialog opened from a
            // picker may stay behind the window the picker closes to).
            dialog->activateWindow();
            ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return QApplication::activeWindow() == dialog; }, kKeyboardWaitMs))
                << "the dialog does not become the active window";
            QTest::mouseClick(opened.clickedFirst, Qt::LeftButton, {}, QPoint(4, 4));
            // The chooser opens on the release; the focus is where the
            // press left it.
            bool chooserShown = false;
            c.answerChooser(&chooserShown);
            QTest::mousePress(opened.opener, Qt::LeftButton, {}, QPoint(3, 3));
            const QPointer<QWidget> focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            QTest::mouseRelease(opened.opener, Qt::LeftButton, {}, QPoint(3, 3));
            ASSERT_TRUE(chooserShown) << "the chooser did not open";
            ASSERT_FALSE(QApplication::activeModalWidget() && QApplication::activeModalWidget() != dialog)
                << "the chooser is still open";
            EXPECT_TRUE(CLiveE2eApp::WaitFor(
                [&] { return QApplication::activeWindow() == dialog && QApplication::focusWidget() == focused; },
                kKeyboardWaitMs))
                << "after the chooser closed the active window is "
                << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none")
                << " and the focus on "
                << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing")
                << ", not on the " << (focused ? focused->metaObject()->className() : "?") << " of the dialog";
            if (!c.escapeCancels)
                return;
            ASSERT_TRUE(TypeEscape()) << "no window has the keyboard after the chooser closed";
            EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return !dialog || !dialog->isVisible(); }, kKeyboardWaitMs))
                << "Escape did not cancel the dialog";
            EXPECT_TRUE(c.cancelled(dialog));
        });
        EXPECT_TRUE(reached) << "the dialog did not open";
    });
}

// The save dialog the user opened and cancelled.
void CancelNextFileDialog(bool* seen)
{
    CE2eApp::AnswerNextModal([seen](QWidget* shown) {
        auto* dialog = qobject_cast<QFileDialog*>(shown);
        *seen = dialog != nullptr;
        ASSERT_NE(dialog, nullptr) << shown->metaObject()->className();
        dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    });
}

bool EndedRejected(const QPointer<QDialog>& dialog)
{
    return dialog && !dialog->isVisible() && dialog->result() == QDialog::Rejected;
}

bool Closed(const QPointer<QDialog>& dialog)
{
    return !dialog || !dialog->isVisible();
}

INSTANTIATE_TEST_SUITE_P(
    Choosers, DialogKeyboardE2e,
    ::testing::Values(
        KEYBOARDCASE{"ImageSettingsPageAfterTheSaveDialog", LiveLanguage::Japanese, CAMKIND_DIRECTSHOW, true,
                     OpenImageSettingsPage, CancelNextFileDialog, EndedRejected},
        KEYBOARDCASE{"ImageSettingsHostAfterTheSaveDialog", LiveLanguage::English, CAMKIND_IMX226_J5, false,
                     OpenImageSettingsHost, CancelNextFileDialog, EndedRejected},
        KEYBOARDCASE{"DrawingSettingsAfterTheFontDialog", LiveLanguage::English, CAMKIND_IMX226_J5, true,
                     OpenDrawingSettings, ConfirmNext<QFontDialog>, Closed},
        KEYBOARDCASE{"CircleSettingsAfterTheColourDialog", LiveLanguage::Japanese, CAMKIND_IMX226_J5, true,
                     OpenCircleSettings, ConfirmNext<QColorDialog>, Closed}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
