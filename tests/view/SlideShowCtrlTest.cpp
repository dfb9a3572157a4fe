// The slide show's control bar on the off-screen platform: its size in dialog
// units, the seven buttons in order with the messages they send to the main
// window, and the right-button drag that moves the bar.
#include "app/DialogUnits.h"
#include "tests/view/ThumbnailTestSupport.h"
#include "view/SlideShowCtrl.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace zmtest;

namespace {

// Drives the bar through real Qt events and checks what reaches a message recorder standing in for
// the main window. Each test starts with the bar initialised, placed at a fixed screen point and
// shown. Left clicks must arrive at the recorder as messages, while right-button events sent to a
// button must move the whole bar. The drag tests depend on order: a right press starts the drag,
// moves follow, and a release or a different button state ends it.
class SlideShowCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Bar.OnInitDialog();
        m_Bar.PlaceAt({200, 150});
        m_Bar.show();
    }
    // A mouse message to a button, at a screen point, with the buttons held
    // after it.
    void Mouse(QPushButton* button, QEvent::Type type, Qt::MouseButton changed, Qt::MouseButtons held, QPoint screen)
    {
        // The local position is worked out anew for each event, because the bar, and the button
        // with it, moves during a drag.
        QMouseEvent event(type, QPointF(button->mapFromGlobal(screen)), QPointF(screen), changed, held,
                          Qt::NoModifier);
        // Delivery is direct and synchronous, so a point far outside the button still reaches it
        // and the bar's state can be checked at once.
        QApplication::sendEvent(button, &event);
    }
    QPoint Centre() const { return m_Bar.ScreenPos() + QPoint(m_Bar.width() / 2, m_Bar.height() / 2); }

    // Declared before the bar, which takes its address; members are destroyed in reverse order, so
    // the recorder outlives the bar.
    CMessageRecorder m_Main;
    CSlideShowCtrl m_Bar{&m_Main};
};

TEST_F(SlideShowCtrlTest, SevenButtonsInOrderSendTheirMessages)
{
    const DIALOGBASEUNITS units = DialogBaseUnits(m_Bar.font());
    EXPECT_EQ(m_Bar.size(), QSize(DluToPixelsX(units, 140), DluToPixelsY(units, 18)));
    EXPECT_EQ(m_Bar.objectName(), "134");
    EXPECT_TRUE(m_Bar.isWindow());
    EXPECT_FALSE(m_Bar.IsOverlay());

    struct EXPECTED {
        const char* id;
        const char* text;
        uint32_t message;
    } const order[] = {
        {"2400", "←", WM_SLIDESHOW_AUTO_BACK}, {"2401", "<<", WM_SLIDESHOW_STEP_BACK},
        {"2402", "<", WM_SLIDESHOW_PREV},       {"2403", "□", WM_SLIDESHOW_PAUSE},
        {"2406", ">", WM_SLIDESHOW_NEXT},       {"2405", ">>", WM_SLIDESHOW_STEP_FORWARD},
        {"2404", "→", WM_SLIDESHOW_AUTO_FORWARD},
    };
    QList<QPushButton*> buttons = m_Bar.findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 7);
    // Child order need not be screen order, so the buttons are sorted from left to right; ids do
    // not rise that way, as 2406 stands before 2405.
    std::sort(buttons.begin(), buttons.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    int right = 0;
    for (size_t i = 0; i < std::size(order); ++i) {
        QPushButton* button = buttons[qsizetype(i)];
        SCOPED_TRACE(order[i].id);
        EXPECT_EQ(button->objectName(), order[i].id);
        EXPECT_EQ(button->text(), QString::fromUtf8(order[i].text));
        // Each button is 20 units wide: the last, i = 6, starts at 120 and ends at 140, the bar's
        // full width.
        EXPECT_EQ(button->geometry(), DluRect(units, 20 * int(i), 0, 20, 18));
        EXPECT_GE(button->x(), right);
        right = button->x() + button->width();
        // Emptied before each click, so the count of one below belongs to this button alone.
        m_Main.Clear();
        QTest::mouseClick(button, Qt::LeftButton);
        const auto sent = m_Main.Of(order[i].message);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].wParam, 0u);
        EXPECT_EQ(sent[0].lParam, 0);
    }
}

TEST_F(SlideShowCtrlTest, RightDragMovesTheBarUnderTheCursor)
{
    // The leftmost, middle and rightmost buttons; the middle one sends the pause message looked
    // for at the end.
    for (int id : {2400, 2403, 2404}) {
        SCOPED_TRACE(id);
        QPushButton* button = m_Bar.Button(id);
        ASSERT_NE(button, nullptr);
        const QPoint start = button->mapToGlobal(QPoint(3, 3));
        Mouse(button, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, start);
        EXPECT_EQ(m_Bar.m_Drag, 1);
        const QSize size = m_Bar.size();
        Mouse(button, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, {420, 333});
        // The bar's centre goes to the cursor, although the press was near the button's corner;
        // the grab offset is not kept.
        EXPECT_EQ(Centre(), QPoint(420, 333));
        Mouse(button, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, {50, 60});
        EXPECT_EQ(Centre(), QPoint(50, 60));
        EXPECT_EQ(m_Bar.size(), size);
        Mouse(button, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, {50, 60});
        EXPECT_EQ(m_Bar.m_Drag, 0);
        // After the release a move no longer drags.
        Mouse(button, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, {300, 300});
        EXPECT_EQ(Centre(), QPoint(50, 60));
    }
    EXPECT_TRUE(m_Main.Of(WM_SLIDESHOW_PAUSE).empty());  // a right press clicks nothing
}

TEST_F(SlideShowCtrlTest, AnyOtherButtonStateEndsTheDrag)
{
    QPushButton* button = m_Bar.Button(2401);
    // No button, left alone, and right together with another: only right held alone keeps a drag
    // going.
    for (Qt::MouseButtons held : {Qt::MouseButtons(Qt::NoButton), Qt::MouseButtons(Qt::LeftButton),
                                  Qt::RightButton | Qt::LeftButton, Qt::RightButton | Qt::MiddleButton}) {
        // Put back each round, so that an unchanged position below proves the move was ignored.
        m_Bar.PlaceAt({200, 150});
        Mouse(button, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, button->mapToGlobal(QPoint(2, 2)));
        ASSERT_EQ(m_Bar.m_Drag, 1);
        Mouse(button, QEvent::MouseMove, Qt::NoButton, held, {400, 400});
        EXPECT_EQ(m_Bar.m_Drag, 0);
        EXPECT_EQ(m_Bar.ScreenPos(), QPoint(200, 150));
        // Holding right alone again does not resume the ended drag; that takes a new press.
        Mouse(button, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, {400, 400});
        EXPECT_EQ(m_Bar.ScreenPos(), QPoint(200, 150));
        Mouse(button, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, {400, 400});
    }
}

}  // namespace
