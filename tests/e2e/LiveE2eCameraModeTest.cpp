// The camera mode and the quick save options of a live USB3-J5 camera from
// the control panel: a custom region applied in the camera-mode dialog
// restarts capture with it and comes back as the chosen preset at the next
// start; the quick camera-mode popup opens on a right click; a format chosen
// in the quick save popup is the save format at the next start.
#include "app/ModelSettings.h"
#include "camera/CameraContext.h"
#include "camera/CameraKind.h"
#include "dialogs/CameraSetDlg.h"
#include "dialogs/CameraSetDlgS.h"
#include "dialogs/ModalDialogRunner.h"
#include "dialogs/SaveSetDlg.h"
#include "platform/KeyStore.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/Watchdog.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include <algorithm>

using namespace zmtest;

namespace {

constexpr int32_t kItemSave = 4;
constexpr int32_t kItemCameraSettings = 6;

// The camera was given the 160 x 120 window at 8, 2.
bool WindowSent(const CCallRecorder& camera)
{
    const std::vector<std::string> calls = camera.Calls();
    return std::any_of(calls.begin(), calls.end(),
                       [](const std::string& c) { return c.rfind("SetROI(8, 2, 160, 120, ", 0) == 0; });
}

// Clicks the item; the dialog the program makes goes to end() shown.
int32_t OpenFromItem(CLiveE2eApp& app, int32_t item, Qt::MouseButton button, const std::function<void(QDialog&)>& end)
{
    int32_t opened = 0;
    SetModalDialogDriver([&](int32_t id, QDialog& dialog) {
        opened = id;
        dialog.show();
        CLiveE2eApp::Pump(50);
        end(dialog);
    });
    app.ClickItem(item, button);
    SetModalDialogDriver({});
    return opened;
}

TEST(CameraModeE2e, CustomRegionAndSaveFormatComeBackAtTheNextStart)
{
    CWatchdog watchdog(std::chrono::seconds(180));
    CLiveE2eApp app("cameramode", LiveLanguage::Japanese, {CAMKIND_IMX265_J5, 1, 320, 240, 20});
    app.StoreCamera(CAMKIND_IMX265_J5);
    app.Run([&](CMainDlg&) {
        CCameraContext& camera = theApp.m_Camera[0];
        ASSERT_EQ(camera.m_Kind, CAMKIND_IMX265_J5);
        CSimJ5Camera* sim = CLiveE2eApp::J5Of(0);
        ASSERT_NE(sim, nullptr);
        sim->SetAnswer("SetROI", 1);
        sim->ClearCalls();
        EXPECT_EQ(OpenFromItem(app, kItemCameraSettings, Qt::LeftButton,
                               [&](QDialog& shown) {
                                   auto& dialog = dynamic_cast<CCameraSetDlg&>(shown);
                                   dialog.m_Size->setCurrentIndex(dialog.m_Size->count() - 1);
                                   dialog.OnSizeSelChange(dialog.m_Size->currentIndex());
                                   dialog.m_EH->setText("160");
                                   dialog.m_EV->setText("120");
                                   dialog.m_EHS->setText("8");
                                   dialog.m_EVS->setText("2");
                                   dialog.findChild<QPushButton*>("1")->click();
                               }),
                  IDD_CAMERASET);
        EXPECT_EQ(camera.m_SizeEH, 160);
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return WindowSent(*sim); }));
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return camera.m_CaptureMode == CAPTURE_LIVE; }));

        EXPECT_EQ(OpenFromItem(app, kItemCameraSettings, Qt::RightButton,
                               [](QDialog& shown) {
                                   EXPECT_NE(dynamic_cast<CCameraSetDlgS*>(&shown), nullptr);
                                   shown.done(1);
                               }),
                  IDD_CAMERASET_S);
        EXPECT_EQ(OpenFromItem(app, kItemSave, Qt::RightButton,
                               [](QDialog& shown) {
                                   auto& popup = dynamic_cast<CSaveSetDlg&>(shown);
                                   popup.m_Format[3]->click();
                                   popup.done(1);
                               }),
                  IDD_SAVESET);
        EXPECT_EQ(theApp.m_Save.FilterIndex, 4);
    });
    const CKeyStore store(app.KeyStorePath());
    uint32_t value = 0;
    EXPECT_TRUE(store.QueryDword(ModelSettingsKey(CAMKIND_IMX265_J5), u"Size", value));
    EXPECT_EQ(value, 1u);
    EXPECT_TRUE(store.QueryDword(ModelSettingsKey(CAMKIND_IMX265_J5) + u"\\Size_01", u"EHS", value));
    EXPECT_EQ(value, 8u);
    // The settings file says otherwise: the chosen preset wins.
    app.WriteSetting(u"Camera1", u"Size.EH", "64");
    app.Run([&](CMainDlg&) {
        const CCameraContext& camera = theApp.m_Camera[0];
        EXPECT_EQ(camera.m_SizeEH, 160);
        EXPECT_EQ(camera.m_SizeEV, 120);
        EXPECT_EQ(camera.m_SizeEHS, 8);
        EXPECT_EQ(camera.m_SizeEVS, 2);
        EXPECT_EQ(theApp.m_Save.FileType[0], 4);
        EXPECT_EQ(theApp.m_Save.FileType[1], 4);
        EXPECT_EQ(theApp.m_Save.FilterIndex, 4);
        CSimJ5Camera* sim = CLiveE2eApp::J5Of(0);
        ASSERT_NE(sim, nullptr);
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return WindowSent(*sim); }));
    });
}

}  // namespace
