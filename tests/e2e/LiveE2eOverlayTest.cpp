// The overlays of a live picture follow the circle settings: circles ticked
// in the dialog show in the picture on screen with the next frames, and go
// again when unticked. The picture is read as the window last painted it.
#include "camera/CameraKind.h"
#include "dialogs/ColorBox.h"
#include "dialogs/ColorChooser.h"
#include "dialogs/ControlItems.h"
#include "dialogs/TargetSetDlg.h"
#include "dialogs/ToolSelectDlg.h"
#include "shell/MainDlg.h"
#include "tests/e2e/E2eApp.h"
#include "tests/e2e/E2eInput.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/Watchdog.h"
#include "view/ImageDlg.h"

#include <QCheckBox>
#include <QCursor>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace zmtest;

namespace {

constexpr COLORREF kLiveCircleColour = 0xFF00FF;  // magenta, which no grey frame holds
constexpr int kLiveTargetButton = 4;

// Pixels of the picture on screen that are clearly magenta (a line drawn
// smoothly over the grey frame included).
int MagentaPixels(const CImageDlg& window)
{
    const QImage picture = PictureOnScreen(window);
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            count += qRed(row[x]) - qGreen(row[x]) > 100 && qBlue(row[x]) - qGreen(row[x]) > 100 ? 1 : 0;
    }
    return count;
}

TEST(LiveOverlayE2e, CirclesTickedInTheDialogShowInTheLivePicture)
{
    CWatchdog watchdog(std::chrono::seconds(120));
    CLiveE2eApp app("overlay-live", LiveLanguage::Japanese, {CAMKIND_IMX226_J5, 1, 320, 240, 20});
    app.StoreCamera(CAMKIND_IMX226_J5);
    const COLORCHOOSER previous = SetColorChooser([](QWidget*, COLORREF* colour) {
        *colour = kLiveCircleColour;
        return true;
    });
    app.Run([&](CMainDlg& main) {
        CImageDlg& window = main.m_ImageDlg[0];
        ASSERT_EQ(theApp.m_Camera[0].m_CaptureMode, CAPTURE_LIVE);
        ASSERT_TRUE(CLiveE2eApp::FramesGoThrough(window));
        CE2eApp::AnswerNextModal([](QWidget* shown) {
            auto* picker = qobject_cast<CToolSelectDlg*>(shown);
            ASSERT_NE(picker, nullptr);
            QTest::mouseClick(picker->Button(kLiveTargetButton), Qt::LeftButton);
            QCursor::setPos(picker->mapToGlobal(QPoint(-200, -200)));
        });
        app.ClickItem(ITEM_DRAW, Qt::RightButton);
        auto* dialog = qobject_cast<CTargetSetDlg*>(theApp.m_TargetSetDlg);
        ASSERT_NE(dialog, nullptr);
        dialog->m_PosX->setText("160");
        dialog->m_PosY->setText("120");
        dialog->findChild<QLineEdit*>("1146")->setText("20");
        QTest::mouseClick(dialog->findChild<CColorBox*>("1149"), Qt::LeftButton, {}, QPoint(3, 3));
        ASSERT_EQ(COLORREF(theApp.m_Target.CircleColor), kLiveCircleColour);
        ASSERT_TRUE(CLiveE2eApp::WaitForFreshDraw(window));
        ASSERT_EQ(MagentaPixels(window), 0) << "circles before they are ticked";
        auto* circles = dialog->findChild<QCheckBox*>("1139");
        circles->click();
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return MagentaPixels(window) > 100; }))
            << "the ticked circles do not show in the live picture";
        app.Shot("live-circles");
        circles->click();
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return MagentaPixels(window) == 0; }))
            << "the unticked circles stay in the live picture";
        dialog->findChild<QPushButton*>("2")->click();
    });
    SetColorChooser(previous);
}

}  // namespace
