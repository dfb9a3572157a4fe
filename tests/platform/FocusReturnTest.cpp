// The keyboard given back after a dialog run over a window: a real message
// box over a dialog leaves the dialog active with the focus on the widget
// that had it, so that Escape typed next cancels the dialog; a window that
// went meanwhile, or a window that took the keyboard meanwhile, is left as
// it is.
#include "platform/FocusReturn.h"
#include "platform/MessageBox.h"
#include "tests/support/Await.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

void PumpFocusEvents()
{
    QApplication::processEvents(QEventLoop::AllEvents, 10);
}

bool ShownActive(QWidget& window)
{
    window.show();
    return bool(zmtest::Await([&] { return QApplication::activeWindow() == &window; }, "the window active",
                              PumpFocusEvents));
}

TEST(FocusReturn, AMessageBoxOverADialogGivesTheKeyboardBack)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* first = new QLineEdit(&dialog);
    auto* second = new QLineEdit(&dialog);
    layout->addWidget(first);
    layout->addWidget(second);
    ASSERT_TRUE(ShownActive(dialog));
    second->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), second);
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(MessageBoxW(&dialog, QStringLiteral("text"), QStringLiteral("caption"), MB_OK), IDOK);
    EXPECT_TRUE(zmtest::Await(
        [&] { return QApplication::activeWindow() == &dialog && QApplication::focusWidget() == second; },
        "the dialog active again with the focus in its second edit", PumpFocusEvents));
    // Escape as the platform delivers a key: to the window with the keyboard.
    QWindow* keyboard = QGuiApplication::focusWindow();
    ASSERT_NE(keyboard, nullptr) << "no window has the keyboard";
    QTest::keyClick(keyboard, Qt::Key_Escape);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(FocusReturn, LeavesAWindowThatWentOrAnotherThatTookTheKeyboard)
{
    {
        QDialog before;
        QDialog other;
        ASSERT_TRUE(ShownActive(before));
        {
            const CFocusReturn keyboard(&before);
            ASSERT_TRUE(ShownActive(other));
        }
        for (int i = 0; i < 5; ++i)
            PumpFocusEvents();
        EXPECT_EQ(QApplication::activeWindow(), &other) << "the window that took the keyboard keeps it";
    }
    {
        QDialog gone;
        ASSERT_TRUE(ShownActive(gone));
        {
            const CFocusReturn keyboard(&gone);
            gone.hide();
        }
        for (int i = 0; i < 5; ++i)
            PumpFocusEvents();
        EXPECT_FALSE(gone.isVisible()) << "a hidden window is not brought back";
        EXPECT_NE(QApplication::activeWindow(), &gone);
    }
}

}  // namespace
