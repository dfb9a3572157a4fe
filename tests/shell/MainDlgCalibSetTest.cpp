// The main window and the calibration dialog: the scale-bar page gets the
// size of window 1's image, and closing the dialog ends with it deleted and
// the calibration it left selected in the style of new measurements.
#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "dialogs/CalibSetDlg.h"
#include "dialogs/TabCalibScaleDlg.h"
#include "platform/WideText.h"
#include "shell/MainDlg.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

class MainDlgCalibSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        theApp.m_Language = 0;
        theApp.m_DpiKnown = true;
        theApp.m_DpiX = theApp.m_DpiY = 96;
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        theApp.m_Monitors = {{screen.x(), screen.y(), screen.x() + screen.width(), screen.y() + screen.height()}};
        CMainDlg::s_FirstShow = false;
        // Two calibrations, in order: index 0 is "Default", index 1 is "Half". The tests select by
        // these indexes.
        for (const char16_t* name : {u"Default", u"Half"}) {
            // A new local for each name, filled with defaults first; the chain keeps its own copy.
            SCALEPARAM scale;
            InitScaleParam(scale);
            CopyText(scale.Name, name);
            theApp.m_ScaleChain.AddCopy(scale);
        }
        theApp.m_ScaleChain.m_Tail->x = 50.0;  // 50 / 200 pixels
        theApp.m_Scale = {};
        m_Main = std::make_unique<CMainDlg>();
        m_Main->OnInitDialog();
        theApp.m_pMainWnd = m_Main.get();
    }
    void TearDown() override
    {
        // The dialog is a child of the main window, so it is deleted and its pointer cleared
        // before the window goes. Deleting null does nothing, which covers a test that closed it.
        delete theApp.m_CalibSetDlg;
        theApp.m_CalibSetDlg = nullptr;
        m_Main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        theApp.m_pMainWnd = nullptr;
        theApp.m_ScaleChain.RemoveAll();
        theApp.m_Scale = {};
    }

    std::unique_ptr<CMainDlg> m_Main;
};

TEST_F(MainDlgCalibSetTest, ScalePageTakesTheImageSizeOfWindowOne)
{
    // Without a dialog the message still answers 1, so a sender need not ask whether one is open.
    EXPECT_EQ(SendMessageW(m_Main.get(), WM_CALIB_SET_VALUES), 1) << "no dialog: nothing";
    // The size is read from the display image of window 1, so the image has to exist before the
    // message is sent.
    ASSERT_TRUE(m_Main->m_ImageDlg[0].m_DisplayImage[0].Create(1280, 1024, 8));
    auto* dialog = new CCalibSetDlg(m_Main.get());
    theApp.m_CalibSetDlg = dialog;
    SendMessageW(m_Main.get(), WM_CALIB_SET_VALUES);
    EXPECT_EQ(dialog->m_ScalePage->m_ImageWidth, 1280);
    EXPECT_EQ(dialog->m_ScalePage->m_ImageHeight, 1024);
}

TEST_F(MainDlgCalibSetTest, ClosingLeavesTheChosenCalibrationInUse)
{
    auto* dialog = new CCalibSetDlg(m_Main.get());
    theApp.m_CalibSetDlg = dialog;
    QPointer<QWidget> alive(dialog);
    dialog->m_Combo->setCurrentIndex(1);
    // A value unlike the expected one, so the final check cannot pass unless closing writes the
    // style.
    theApp.m_MeasureStyle.m_XPerPixel = 9.0;
    // The button is found by its object name, "2", and clicked as a user would.
    dialog->findChild<QPushButton*>("2")->click();
    EXPECT_EQ(theApp.m_CalibSetDlg, nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(theApp.m_Scale.Select, 1);
    // The "Half" calibration gives 50.0 over 200 pixels, which is 0.25 per pixel.
    EXPECT_DOUBLE_EQ(theApp.m_MeasureStyle.m_XPerPixel, 0.25);
}

}  // namespace
