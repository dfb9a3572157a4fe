// The single image-settings page of a video device in the running program:
// the control panel's right click opens it over the live picture, and its
// OK keeps the settings for the device's model at the next start.
#include "app/ModelSettings.h"
#include "camera/CameraContext.h"
#include "camera/CameraKind.h"
#include "dialogs/ImageSetDlg.h"
#include "dialogs/ModalDialogRunner.h"
#include "platform/KeyStore.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/TestVideoDevices.h"
#include "tests/support/Watchdog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace zmtest;

namespace {


// Opens the page from the panel's right click; end() works it and closes it.
bool OpenPage(CLiveE2eApp& app, const std::function<void(QDialog&)>& end)
{
    bool page = false;
    SetModalDialogDriver([&](int32_t id, QDialog& dialog) {
        page = id == IDD_IMAGESET && dynamic_cast<CImageSetDlg*>(&dialog);
        dialog.show();
        CLiveE2eApp::Pump(50);
        end(dialog);
    });
    app.ClickItem(kItemFilterSettings, Qt::RightButton);
    SetModalDialogDriver({});
    return page;
}

TEST(ImageSettingsPageE2e, TheVideoDevicesPageKeepsItsSettingsForTheNextStart)
{
    CWatchdog watchdog(std::chrono::seconds(120));
    InstallTestVideoDevices({{"ZM Test Camera"}});
    CLiveE2eApp app("imagesettings-page", LiveLanguage::Japanese, {CAMKIND_DIRECTSHOW, 1, 320, 240, 30});
    bool mirrored = false;  // the vertical mirror the page turns to
    app.Run([&](CMainDlg&) {
        ASSERT_EQ(theApp.m_Camera[0].m_Kind, CAMKIND_DIRECTSHOW);
        EXPECT_TRUE(OpenPage(app, [&](QDialog& dialog) {
            dialog.findChild<QLineEdit*>(QStringLiteral("4014"))->setText(QStringLiteral("30"));
            auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("4049"));
            mirrored = !box->isChecked();
            box->click();
            dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
        }));
        EXPECT_EQ(theApp.m_Camera[0].m_Brightness, 30);
        EXPECT_EQ(theApp.m_Camera[0].m_MirrorV, int32_t(mirrored));
    });
    const CKeyStore store(app.KeyStorePath());
    uint32_t brightness = 0;
    uint32_t mirror = 0;
    EXPECT_TRUE(store.QueryDword(ModelSettingsKey(CAMKIND_DIRECTSHOW) + u"\\Filter", u"Brightness", brightness));
    EXPECT_TRUE(store.QueryDword(ModelSettingsKey(CAMKIND_DIRECTSHOW) + u"\\Gain", u"V_Mirror", mirror));
    EXPECT_EQ(brightness, 30u);
    EXPECT_EQ(mirror, uint32_t(mirrored));
    app.Run([&](CMainDlg&) {
        EXPECT_EQ(theApp.m_Camera[0].m_Brightness, 30);
        EXPECT_EQ(theApp.m_Camera[0].m_MirrorV, int32_t(mirrored));
        EXPECT_TRUE(OpenPage(app, [&](QDialog& dialog) {
            EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("4014"))->text(), QStringLiteral("30"));
            EXPECT_EQ(dialog.findChild<QCheckBox*>(QStringLiteral("4049"))->isChecked(), mirrored);
            dialog.findChild<QPushButton*>(QStringLiteral("2"))->click();
        }));
    });
}

}  // namespace
