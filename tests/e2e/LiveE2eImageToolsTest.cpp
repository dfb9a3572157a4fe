// The image-tool items of the control panel on a live camera, as a user
// meets them: the focus meter follows the window's focus value; the
// multi-focus window takes two presses and saves its result through the
// save dialog; right clicks on the binarise and auto-iris items open their
// popups, whose values come back after a restart.
#include "dialogs/AutoIrisSetDlg.h"
#include "dialogs/BinaryDlg.h"
#include "dialogs/ControlItems.h"
#include "dialogs/FocusDlg.h"
#include "dialogs/ModalDialogRunner.h"
#include "dialogs/MultiFocusDlg.h"
#include "dialogs/MyFileDialog.h"
#include "dialogs/TrackBar.h"
#include "shell/MainDlg.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/Watchdog.h"
#include "view/ImageDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QPushButton>
#include <gtest/gtest.h>
#include <filesystem>

using namespace zmtest;

namespace {

constexpr int32_t kLiveE2eImageToolsJ5Kind = 9;

class ImageToolsE2e : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetModalDialogDriver({});
        CSaveFileDialog::s_TestAnswer = nullptr;
    }
};

// The green bar's length in a picture of the meter, along the frame's middle row.
int GreenLength(CFocusDlg& meter)
{
    const QImage picture = meter.grab().toImage();
    const QRect r = meter.m_Frame->geometry();
    int length = 0;
    for (int x = r.left(); x < picture.width(); ++x)
        if ((picture.pixel(x, r.center().y()) & 0xFFFFFF) == 0x00FF00u)
            length = x - r.left() + 1;
    return length;
}

TEST_F(ImageToolsE2e, FocusMeterMultiFocusAndPopupsOnALiveCamera)
{
    CWatchdog watchdog(std::chrono::seconds(120));
    CLiveE2eApp app("imagetools", LiveLanguage::Japanese, {kLiveE2eImageToolsJ5Kind, 1, 320, 240, 20});
    app.StoreCamera(kLiveE2eImageToolsJ5Kind);
    const std::string saved = app.Work() / "allinfocus.bmp";
    app.Run([&](CMainDlg& main) {
        CImageDlg& window = main.m_ImageDlg[0];
        CLiveE2eApp::WaitForNewerPicture(window, 0);

        // Item 11: the meter's bar follows the value the window computes.
        bool meterShown = false;
        SetModalDialogDriver([&](int32_t id, QDialog& dialog) {
            auto* meter = dynamic_cast<CFocusDlg*>(&dialog);
            ASSERT_TRUE(id == IDD_FOCUS && meter);
            meter->open();
            EXPECT_EQ(g_FocusMeterOn.load(), 1);
            // The window writes a value, then the meter repaints.
            g_FocusValue = -1;
            ASSERT_TRUE(CLiveE2eApp::WaitFor([] { return g_FocusValue.load() >= 0; }));
            const QRect r = meter->m_Frame->geometry();
            const int value = g_FocusValue.load();
            const RECT bars = CFocusDlg::FocusBars({r.left(), r.top(), r.right() + 1, r.bottom() + 1}, value, value)
                                  .Current;
            const int shown = GreenLength(*meter);
            if (g_FocusValue.load() == value) {
                EXPECT_EQ(shown, bars.right - bars.left) << value;
            }
            meterShown = true;
            meter->done(1);
        });
        app.ClickItem(ITEM_FOCUS);
        EXPECT_TRUE(meterShown);
        EXPECT_EQ(g_FocusMeterOn.load(), 0);
        EXPECT_EQ(g_pFocusDlg.data(), nullptr);

        // Item 12 on a live camera: two presses, then Save through the dialog.
        bool multiShown = false;
        SetModalDialogDriver([&](int32_t id, QDialog& dialog) {
            auto* multi = dynamic_cast<CMultiFocusDlg*>(&dialog);
            ASSERT_TRUE(id == IDD_MULTIFOCUS && multi);
            multi->open();
            for (int press = 0; press < 2; ++press) {
                ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return multi->m_Start->isEnabled(); }));
                multi->m_Start->click();
                ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return multi->m_Request.load() == MFREQUEST_NONE; }));
            }
            ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return multi->m_SaveButton->isEnabled(); }));
            CSaveFileDialog::s_TestAnswer = [&](CSaveFileDialog& file) {
                file.selectFile(QString::fromStdString(saved));
                return true;
            };
            multi->m_SaveButton->click();
            EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return std::filesystem::exists(saved); }));
            multiShown = true;
            multi->done(1);
        });
        app.ClickItem(ITEM_MULTIFOCUS);
        EXPECT_TRUE(multiShown);
        EXPECT_EQ(g_pMultiFocusDlg.load(), nullptr);

        // Right clicks on items 9 and 10 open their popups.
        std::vector<int32_t> opened;
        SetModalDialogDriver([&](int32_t id, QDialog& dialog) {
            opened.push_back(id);
            if (auto* binary = dynamic_cast<CBinaryDlg*>(&dialog)) {
                binary->m_Type->setCurrentIndex(3);
                binary->m_Slider->setValue(77);
                if (!binary->m_Flag->isChecked())
                    binary->m_Flag->click();
            } else if (auto* iris = dynamic_cast<CAutoIrisSetDlg*>(&dialog)) {
                if (!iris->m_Gain->isChecked())
                    iris->m_Gain->click();
                iris->m_Slider->setValue(90);
            }
            dialog.done(1);
        });
        app.ClickItem(ITEM_BINARY, Qt::RightButton);
        app.ClickItem(ITEM_AUTOIRIS, Qt::RightButton);
        EXPECT_EQ(opened, (std::vector<int32_t>{IDD_BINARY, IDD_AUTOIRISSET}));
        SetModalDialogDriver({});
        EXPECT_EQ(theApp.m_Camera[0].m_AutoIris, 2);
    });
    EXPECT_TRUE(std::filesystem::exists(saved));

    app.Run([&](CMainDlg&) {
        const CCameraContext& camera = theApp.m_Camera[0];
        EXPECT_EQ(camera.m_AutoIris, 2);
        EXPECT_EQ(camera.m_AILevel, 90);
        EXPECT_EQ(camera.m_BinaryFlg, 1);
        EXPECT_EQ(camera.m_BinaryType, 3);
        EXPECT_EQ(camera.m_Binary, 77);
    });
}

}  // namespace
