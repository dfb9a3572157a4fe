// Every popup that closes by itself: it stays while the pointer is within
// its grace distance on each side, closes with 1 at the next tick once
// the pointer is a pixel further (those that stay open when it leaves do
// not), a right press closes those without a caption, and Escape ends each
// with Cancel.
#include "dialogs/AngleSelectDlg.h"
#include "dialogs/AreaSelectDlg.h"
#include "dialogs/AutoIrisSetDlg.h"
#include "dialogs/BinaryDlg.h"
#include "dialogs/FocusDlg.h"
#include "dialogs/ImageSetDlgS.h"
#include "dialogs/LengthSelectDlg.h"
#include "dialogs/LineSelectDlg.h"
#include "dialogs/LineSetDlg.h"
#include "dialogs/MultiFocusDlg.h"
#include "dialogs/PopupPlacement.h"
#include "dialogs/ScaleSetDlg.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <QCursor>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// One row per popup. The tests call make for a fresh popup for each check, so a closed popup or a
// changed result never carries over to the next.
struct POPUPCASE {
    const char* name;
    std::function<std::unique_ptr<CPopupDlg>()> make;
    // Pixels by which the window rectangle is grown on each side before the pointer counts as
    // outside; 0 means the window itself.
    int grace;
    bool rightPressCloses;
    bool closesOnLeave = true;
};

// Gives the dialog types one common signature, so they fit in a single table. The object is later
// destroyed through the CPopupDlg pointer.
template <class T>
std::unique_ptr<CPopupDlg> Make()
{
    return std::make_unique<T>();
}

// The graces are written out as numbers, so a distance changed in a dialog fails the first test
// until its row follows.
const POPUPCASE kPopups[] = {
    {"length picker", Make<CLengthSelectDlg>, 0, true},  {"area picker", Make<CAreaSelectDlg>, 0, true},
    {"angle picker", Make<CAngleSelectDlg>, 0, true},    {"drawing picker", Make<CLineSelectDlg>, 50, true},
    {"zoom popup", Make<CScaleSetDlg>, 30, true},        {"grid popup", Make<CLineSetDlg>, 150, false},
    {"auto-iris popup", Make<CAutoIrisSetDlg>, 0, true}, {"binarisation popup", Make<CBinaryDlg>, 0, true},
    {"focus meter", Make<CFocusDlg>, 0, true, false},    {"multi-focus window", Make<CMultiFocusDlg>, 0, true, false},
    {"gain and shutter popup", Make<CImageSetDlgS>, 0, true},
};

class PopupCloseTest : public ::testing::Test {
protected:
    CDialogTestEnvironment m_Env;
};

TEST_F(PopupCloseTest, StaysWithinTheGraceAndClosesBeyondIt)
{
    for (const POPUPCASE& c : kPopups) {
        // The last pixel inside the grown rectangle on each side, and one
        // further out.
        for (int side = 0; side < 4; ++side) {
            // A new popup for each side, because the pass before has normally closed its own.
            std::unique_ptr<CPopupDlg> popup = c.make();
            popup->open();
            const RECT r = WindowRect(popup.get());
            const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
            // RECT's right and bottom lie outside the window, hence the - 1. A window from 100 to
            // 300 with a grace of 30 is probed at 70 and 329; 69 and 330 are the first pixels
            // beyond.
            const QPoint inside[4] = {{r.left - c.grace, midY}, {midX, r.top - c.grace},
                                      {r.right - 1 + c.grace, midY}, {midX, r.bottom - 1 + c.grace}};
            const QPoint step[4] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}};
            QCursor::setPos(inside[side]);
            // Two periods and a margin let a close tick pass with the pointer in place; a shorter
            // wait could succeed before anything was tested.
            PumpEvents(2 * POPUP_CLOSE_PERIOD + 20);
            EXPECT_TRUE(popup->isVisible()) << c.name << " side " << side;
            QCursor::setPos(inside[side] + step[side]);
            if (!c.closesOnLeave) {
                PumpEvents(2 * POPUP_CLOSE_PERIOD + 20);
                EXPECT_TRUE(popup->isVisible()) << c.name << " side " << side;
                QCursor::setPos(QPoint(midX, midY));
                continue;
            }
            EXPECT_TRUE(QTest::qWaitFor([&] { return !popup->isVisible(); }, 5000)) << c.name << " side " << side;
            EXPECT_EQ(popup->result(), 1) << c.name;
            // A popup that opens by the pointer would otherwise start further out on each pass.
            QCursor::setPos(QPoint(midX, midY));
        }
    }
}

TEST_F(PopupCloseTest, RightPressClosesPopupsWithoutCaption)
{
    for (const POPUPCASE& c : kPopups) {
        std::unique_ptr<CPopupDlg> popup = c.make();
        popup->open();
        // Visibility is checked with no events pumped in between, so the press itself must close
        // the popup, not a later tick.
        QTest::mousePress(popup.get(), Qt::RightButton, {}, QPoint(1, 1));
        EXPECT_EQ(popup->isVisible(), !c.rightPressCloses) << c.name;
        if (c.rightPressCloses) {
            EXPECT_EQ(popup->result(), 1) << c.name;
        }
        QTest::mouseRelease(popup.get(), Qt::RightButton, {}, QPoint(1, 1));
    }
}

TEST_F(PopupCloseTest, EscapeEndsWithCancel)
{
    for (const POPUPCASE& c : kPopups) {
        std::unique_ptr<CPopupDlg> popup = c.make();
        popup->open();
        QTest::keyClick(popup.get(), Qt::Key_Escape);
        EXPECT_FALSE(popup->isVisible()) << c.name;
        // Differs from the 1 of a popup that closed by itself. QDialog's own reject would leave 0
        // and fail here.
        EXPECT_EQ(popup->result(), 2) << c.name;
    }
}

}  // namespace
