// The image-tool popups of the control panel: the automatic-exposure popup
// (mode switches, level range and link), the binarisation popup (switch,
// channel and threshold, the redraws they ask for, its dropped list) and
// the focus meter (its bars and every way of closing it).
#include "dialogs/AutoIrisSetDlg.h"
#include "dialogs/BinaryDlg.h"
#include "dialogs/FocusDlg.h"
#include "dialogs/PopupPlacement.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TrackBar.h"
#include "imaging/ImageFile.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TempFolder.h"
#include "view/ImageDlg.h"
#include "view/ToolWindows.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The camera kind the fixture gives every camera. With it, colour mode 1 has a level ceiling of
// 4095, while modes 0 and 2 stop at 255.
constexpr int32_t kTwelveBitKind = 7;

// The camera contexts live in the global theApp and outlast a test, so the constructor puts the
// fields these tests rely on into a known state. m_Env, being a member, exists before the
// constructor body runs and is still there while the destructor body runs.
class ImageToolPopupsTest : public ::testing::Test {
protected:
    ImageToolPopupsTest()
    {
        for (CCameraContext& camera : theApp.m_Camera) {
            camera.m_Kind = camera.m_Type = kTwelveBitKind;
            camera.m_Color = 0;
            camera.m_AutoIris = 0;
            camera.m_AILevel = 100;
            camera.m_BinaryFlg = camera.m_BinaryType = 0;
            camera.m_Binary = 128;
        }
    }
    ~ImageToolPopupsTest() override
    {
        // Only the kind and type go back to 0 here; the exposure and binarisation fields are set
        // afresh by the next constructor.
        for (CCameraContext& camera : theApp.m_Camera)
            camera.m_Kind = camera.m_Type = 0;
        g_FocusMeterOn = 0;
        g_FocusValue = 0;
    }

    // Returns the camera index carried by each redraw request, in the order sent. The record is
    // not emptied between calls, so the tests compare running totals.
    std::vector<WPARAM> ParamChanges() const
    {
        std::vector<WPARAM> cameras;
        for (const RECORDEDMESSAGE& m : m_Env.m_Main.Of(WM_IMAGE_PARAM_CHANGED))
            cameras.push_back(m.WParam);
        return cameras;
    }

    CDialogTestEnvironment m_Env;
};

TEST_F(ImageToolPopupsTest, AutoIrisLevelRangeFollowsTheCameraDepth)
{
    struct LEVELCASE {
        int32_t color;
        int32_t stored;
        int32_t max;
        int32_t shown;
    };
    // A stored level above the ceiling is cut to it, as 5000 becomes 4095 in mode 1 and 255 in
    // mode 0; 2000 and 40 already fit and stay as they are.
    const LEVELCASE cases[] = {{1, 5000, 4095, 4095}, {1, 2000, 4095, 2000}, {0, 5000, 255, 255}, {2, 40, 255, 40}};
    for (const LEVELCASE& c : cases) {
        // The mode and level must be set before the popup is built, since the checks below look at
        // what construction alone produced.
        theApp.m_Camera[0].m_Color = c.color;
        theApp.m_Camera[0].m_AILevel = c.stored;
        CAutoIrisSetDlg popup;
        EXPECT_EQ(popup.m_Slider->maximum(), c.max) << c.color;
        EXPECT_EQ(popup.m_Slider->value(), c.shown) << c.color;
        EXPECT_EQ(popup.m_Edit->text(), QString::number(c.shown)) << c.color;
        EXPECT_EQ(popup.m_Spin->Upper(), c.max) << c.color;
        EXPECT_EQ(popup.m_Spin->GetPos(), c.shown) << c.color;
        // The cut level is also written back to the camera, so merely opening the popup can change
        // the stored value.
        EXPECT_EQ(theApp.m_Camera[0].m_AILevel, c.shown) << c.color;
    }
}

// A 16-bit picture file opened while the 12-bit camera is not plugged in
// keeps its 16 bits: the levels run to 65535 while its window holds it.
TEST_F(ImageToolPopupsTest, AutoIrisLevelRangeFollowsAnOpenedPicturesDepth)
{
    CTempFolder folder;
    const std::u16string path = WidePath(folder, "deep.tif");
    CDibImage picture;
    ASSERT_TRUE(picture.Create(8, 6, 16));
    ASSERT_TRUE(SaveImageFile(path.c_str(), &picture, 90, 16, 1));
    CCameraContext& camera = theApp.m_Camera[0];
    // Opening the picture or the lines below change these three fields, so they are kept for
    // restoring at the end.
    const int32_t device = camera.m_Device, mode = camera.m_CaptureMode, color = camera.m_Color;
    camera.m_Device = 0;
    // 30000 lies between the two ceilings: it survives a range up to 65535 and is cut by one up to
    // 4095.
    camera.m_AILevel = 30000;
    {
        // The inner block ends the window's life before the second popup is built. The first
        // popup, declared later, is destroyed before the window.
        CImageDlg window;
        ASSERT_EQ(window.OpenImageFile(path.c_str()), 1);
        ASSERT_EQ(camera.m_Color, 1);
        CAutoIrisSetDlg popup;
        EXPECT_EQ(popup.m_Slider->maximum(), 65535);
        EXPECT_EQ(popup.m_Spin->Upper(), 65535);
        EXPECT_EQ(camera.m_AILevel, 30000);
    }
    // Without the picture, the camera's 12 bits.
    CAutoIrisSetDlg popup;
    // The colour mode is still 1 at this point, which is why the ceiling is 4095 and not 255.
    EXPECT_EQ(popup.m_Slider->maximum(), 4095);
    EXPECT_EQ(camera.m_AILevel, 4095);
    camera.m_Device = device;
    camera.m_CaptureMode = mode;
    camera.m_Color = color;
}

TEST_F(ImageToolPopupsTest, AutoIrisModesAreExclusiveAndShownInPaneFive)
{
    // The sign of m_AutoIris tells on from off and its size tells the mode: 1 is shutter, 2 is
    // gain. A second click on the same box negates the value, so the mode last used is still
    // known.
    theApp.m_Camera[0].m_AutoIris = 1;
    CAutoIrisSetDlg popup;
    ASSERT_TRUE(popup.m_Shutter->isChecked());
    popup.m_Gain->click();
    EXPECT_FALSE(popup.m_Shutter->isChecked());
    EXPECT_EQ(theApp.m_Camera[0].m_AutoIris, 2);
    popup.m_Gain->click();
    EXPECT_EQ(theApp.m_Camera[0].m_AutoIris, -2);
    popup.m_Shutter->click();
    EXPECT_EQ(theApp.m_Camera[0].m_AutoIris, 1);
    popup.m_Shutter->click();
    EXPECT_EQ(theApp.m_Camera[0].m_AutoIris, -1);
    const std::vector<RECORDEDMESSAGE> texts = m_Env.m_Main.Of(WM_SET_STATUS_TEXT);
    // Four clicks give four texts: building the popup sends none, and moving from shutter to gain
    // sends one, not an extra one for the mode being left.
    ASSERT_EQ(texts.size(), 4u);
    // Switching a mode off blanks the pane, hence the empty strings after the gain and shutter
    // texts.
    const QString expected[] = {theApp.LoadText(3119), QString(), theApp.LoadText(3118), QString()};
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].WParam, 5u);
        EXPECT_EQ(texts[i].Text, expected[i]) << i;
    }
    // The loop compares loaded text with loaded text, which would also match if both were wrong;
    // this literal pins one of them down.
    EXPECT_EQ(theApp.LoadText(3119), QStringLiteral("AI ゲイン"));
}

TEST_F(ImageToolPopupsTest, AutoIrisLevelIsCopiedOnlyThroughTheLink)
{
    for (const bool linked : {false, true}) {
        // Two-camera mode is on in both passes, so the link flag alone decides whether the second
        // camera follows.
        theApp.m_TwoCameraMode = 1;
        theApp.m_LinkFlags[LINK_AI] = linked ? 1 : 0;
        theApp.m_Camera[0].m_AILevel = 100;
        // 7 differs from both the old level 100 and the new level 60, so an unwanted copy would
        // show.
        theApp.m_Camera[1].m_AILevel = 7;
        CAutoIrisSetDlg popup;
        popup.m_Slider->setValue(60);
        EXPECT_EQ(popup.m_Edit->text(), QStringLiteral("60"));
        EXPECT_EQ(theApp.m_Camera[0].m_AILevel, 60);
        EXPECT_EQ(theApp.m_Camera[1].m_AILevel, linked ? 60 : 7);
    }
}

TEST_F(ImageToolPopupsTest, BinaryThresholdStepsRedrawAStoppedPictureEachTime)
{
    CBinaryDlg popup;
    EXPECT_EQ(popup.m_Type->count(), 5);
    EXPECT_EQ(popup.m_Type->itemText(4), QStringLiteral("明るさの差"));
    // The fixture starts the threshold at 128, so each of these three values is a real change and
    // must bring its own request; none may be merged with the next.
    popup.m_Slider->setValue(129);
    popup.m_Slider->setValue(130);
    popup.m_Slider->setValue(131);
    EXPECT_EQ(theApp.m_Camera[0].m_Binary, 131);
    EXPECT_EQ(ParamChanges(), (std::vector<WPARAM>{0, 0, 0}));
    popup.m_Type->setCurrentIndex(2);
    EXPECT_EQ(theApp.m_Camera[0].m_BinaryType, 2);
    // With binarisation still off, a new channel is stored without a redraw request, unlike the
    // threshold, which asks even then.
    EXPECT_EQ(ParamChanges().size(), 3u);
    popup.m_Flag->click();
    EXPECT_EQ(theApp.m_Camera[0].m_BinaryFlg, 1);
    EXPECT_EQ(ParamChanges().size(), 4u);

    theApp.m_Camera[0].m_CaptureMode = CAPTURE_LIVE;
    popup.m_Slider->setValue(10);
    EXPECT_EQ(theApp.m_Camera[0].m_Binary, 10);
    // On a live camera the threshold is stored but the total stays at 4.
    EXPECT_EQ(ParamChanges().size(), 4u);
}

TEST_F(ImageToolPopupsTest, LinkedBinarisationRedrawsTheOtherStoppedCamera)
{
    theApp.m_TwoCameraMode = 1;
    theApp.m_LinkFlags[LINK_BINARY] = 1;
    // Camera 0 is live and so asks for nothing itself, which leaves any recorded request to the
    // linked camera.
    theApp.m_Camera[0].m_CaptureMode = CAPTURE_LIVE;
    CBinaryDlg popup;
    popup.m_Slider->setValue(200);
    popup.m_Type->setCurrentIndex(3);
    EXPECT_EQ(theApp.m_Camera[1].m_Binary, 200);
    EXPECT_EQ(theApp.m_Camera[1].m_BinaryType, 3);
    // The single request comes from the threshold; the channel is copied too but adds none while
    // binarisation is off.
    EXPECT_EQ(ParamChanges(), (std::vector<WPARAM>{1}));
    theApp.m_Camera[1].m_CaptureMode = CAPTURE_LIVE;
    popup.m_Slider->setValue(201);
    EXPECT_EQ(ParamChanges().size(), 1u);
}

TEST_F(ImageToolPopupsTest, EnterEndsThePopupsWithOkAndKeepsTheirValues)
{
    CAutoIrisSetDlg autoIris;
    // open() returns at once, unlike exec(), so the test can go on to move the slider and press
    // keys.
    autoIris.open();
    autoIris.m_Slider->setValue(33);
    QTest::keyClick(&autoIris, Qt::Key_Return);
    EXPECT_FALSE(autoIris.isVisible());
    // 1 is QDialog::Accepted. Return is used here and the keypad's Enter below, so both keys are
    // covered.
    EXPECT_EQ(autoIris.result(), 1);
    CBinaryDlg binary;
    binary.open();
    binary.m_Slider->setValue(44);
    QTest::keyClick(&binary, Qt::Key_Enter);
    EXPECT_FALSE(binary.isVisible());
    EXPECT_EQ(binary.result(), 1);
    EXPECT_EQ(theApp.m_Camera[0].m_AILevel, 33);
    EXPECT_EQ(theApp.m_Camera[0].m_Binary, 44);
}

TEST_F(ImageToolPopupsTest, BinaryCloseRuleKeepsTheDroppedList)
{
    const RECT window = {100, 100, 300, 180};
    const RECT list = {110, 120, 290, 260};
    struct CLOSECASE {
        POINT cursor;
        bool dropped;
        bool closes;
    };
    // Right and bottom edges count as outside: (299,179) is the window's last inner point, while
    // (300,150) closes it. (150,220) lies below the window but inside the list, so it closes only
    // when the list is not dropped; (150,270) is outside both.
    const CLOSECASE cases[] = {{{150, 150}, false, false}, {{150, 220}, false, true}, {{150, 220}, true, false},
                               {{150, 270}, true, true},   {{299, 179}, true, false}, {{300, 150}, false, true}};
    for (const CLOSECASE& c : cases)
        EXPECT_EQ(CBinaryDlg::ClosesAt(c.cursor, window, c.dropped, list), c.closes)
            << c.cursor.x << "," << c.cursor.y << " dropped " << c.dropped;
}

TEST_F(ImageToolPopupsTest, BinaryPopupStaysOverItsDroppedListAndClosesOnceThePointerLeavesBoth)
{
    CBinaryDlg popup;
    popup.open();
    popup.m_Type->showPopup();
    // A combo box shows its list in a separate top-level window, so the rectangle has to come from
    // the view's window.
    const QWidget* list = popup.m_Type->view()->window();
    ASSERT_TRUE(list->isVisible());
    const RECT r = WindowRect(&popup), l = WindowRect(list);
    // Without this overhang the pointer could rest on the popup itself, and staying open would say
    // nothing about the list.
    ASSERT_GT(l.bottom, r.bottom) << "the list reaches below the popup";
    QCursor::setPos((l.left + l.right) / 2, l.bottom - 2);
    PumpEvents(3 * POPUP_CLOSE_PERIOD);
    EXPECT_TRUE(popup.isVisible());
    QCursor::setPos(l.right + 20, l.bottom + 20);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popup.isVisible(); }, 5000));
    EXPECT_EQ(popup.result(), 1);
}

TEST_F(ImageToolPopupsTest, FocusBarsShowTheValueAndTheHighestValue)
{
    const RECT frame = {15, 8, 165, 23};  // 150 wide
    // A bar's length is frame width times value over 300: 150 * 60 / 300 = 30.
    const FOCUSBARS first = CFocusDlg::FocusBars(frame, 60, 60);
    EXPECT_EQ(first.Current.right - first.Current.left, 30);
    EXPECT_EQ(first.Current.top, 8);
    EXPECT_EQ(first.Current.bottom, 23);
    const FOCUSBARS lower = CFocusDlg::FocusBars(frame, 20, 60);
    EXPECT_EQ(lower.Current.right - lower.Current.left, 10);
    EXPECT_EQ(lower.Peak.right - lower.Peak.left, 30);
    EXPECT_EQ(CFocusDlg::FocusBars(frame, 300, 300).Current.right, frame.right);
    EXPECT_EQ(CFocusDlg::FocusBars(frame, 301, 301).Current.right, frame.right);  // 150.5 cut toward zero
    // Values over 300 are not held to the frame: 150 * 400 / 300 = 200, which is 50 past its right
    // edge.
    EXPECT_EQ(CFocusDlg::FocusBars(frame, 400, 400).Current.right, frame.left + 200);
    // 150 * 1 / 300 is 0.5, cut to 0, so the bar is empty.
    EXPECT_EQ(CFocusDlg::FocusBars(frame, 1, 1).Current.right, frame.left);
}

TEST_F(ImageToolPopupsTest, FocusMeterPaintsGreenAndMagentaAndKeepsItsPeak)
{
    CFocusDlg meter;
    meter.show();
    const QRect r = meter.m_Frame->geometry();
    const int w = r.width();
    g_FocusValue = 200;
    // grab() paints the widget there and then, and it is this painting that takes the new value
    // into m_Peak.
    QImage first = meter.grab().toImage();
    EXPECT_EQ(meter.m_Peak, 200);
    g_FocusValue = 100;
    QImage second = meter.grab().toImage();
    EXPECT_EQ(meter.m_Peak, 200);
    const int y = r.center().y();
    // The mask drops the alpha byte so that plain RGB values can be compared.
    const auto at = [y](const QImage& image, int x) { return image.pixelColor(x, y).rgb() & 0xFFFFFF; };
    // Sampling two pixels to either side of a computed bar end keeps clear of the edge itself.
    // Multiplying before dividing matters, as 200 / 300 alone is 0 in integers.
    EXPECT_EQ(at(first, r.left() + w * 200 / 300 - 2), 0x00FF00u);
    EXPECT_EQ(at(second, r.left() + w * 100 / 300 - 2), 0x00FF00u);
    EXPECT_EQ(at(second, r.left() + w * 100 / 300 + 2), 0xFF00FFu);
    // Past the peak nothing is drawn, so the pixel must match one near the frame's right end,
    // whatever the background colour is.
    EXPECT_EQ(at(second, r.left() + w * 200 / 300 + 2), at(second, r.right() - 3));
}

TEST_F(ImageToolPopupsTest, EveryWayOfClosingTheFocusMeterEndsTheMeter)
{
    const std::function<void(CFocusDlg&)> closings[] = {
        // The press closes it; the release follows as a user's would.
        [](CFocusDlg& m) { QTest::mouseClick(&m, Qt::RightButton, {}, QPoint(2, 2)); },
        [](CFocusDlg& m) { QTest::keyClick(&m, Qt::Key_Return); },
        [](CFocusDlg& m) { QTest::keyClick(&m, Qt::Key_Escape); },
    };
    for (const auto& close : closings) {
        // Set again on each turn, because the previous closing cleared the flag and building a
        // meter resets the value.
        g_FocusMeterOn = 1;
        g_FocusValue = 50;
        CFocusDlg meter;
        EXPECT_EQ(g_FocusValue.load(), 0);
        EXPECT_EQ(g_pFocusDlg.data(), &meter);
        meter.open();
        // The pointer far off leaves the meter open.
        QCursor::setPos(WindowRect(&meter).right + 300, WindowRect(&meter).bottom + 300);
        PumpEvents(3 * POPUP_CLOSE_PERIOD);
        EXPECT_TRUE(meter.isVisible());
        close(meter);
        EXPECT_FALSE(meter.isVisible());
        EXPECT_EQ(g_FocusMeterOn.load(), 0);
        // The meter object is still alive here, so it is the closing, not the destructor, that
        // clears the pointer.
        EXPECT_EQ(g_pFocusDlg.data(), nullptr);
    }
}

}  // namespace
