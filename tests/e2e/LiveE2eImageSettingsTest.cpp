// The image settings of a live camera from the control panel: the host of
// the camera's kind opens over the live picture; OK keeps the settings for
// the camera's model, so they come back at the next start of the program
// and reach the camera when capture starts; Cancel puts record and camera
// back. Once per language.
#include "app/ModelSettings.h"
#include "camera/CameraContext.h"
#include "camera/CameraKind.h"
#include "dialogs/ImageSetDlgInGaAs.h"
#include "dialogs/ImageSetDlgVisibleLight.h"
#include "dialogs/ModalDialogRunner.h"
#include "platform/KeyStore.h"
#include "tests/e2e/E2eInput.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/Watchdog.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <gtest/gtest.h>

#include <algorithm>

using namespace zmtest;

namespace {


struct HOSTRUN {
    const char* Name;
    int32_t Kind;
    LiveLanguage Language;
    bool InGaAs;
};

void PrintTo(const HOSTRUN& c, std::ostream* out)
{
    *out << c.Name;
}

class ImageSettingsE2e : public ::testing::TestWithParam<HOSTRUN> {
protected:
    void TearDown() override { SetModalDialogDriver({}); }
};

int Count(const CCallRecorder& camera, const std::string& call)
{
    const std::vector<std::string> calls = camera.Calls();
    return int(std::count(calls.begin(), calls.end(), call));
}

// Opens the image settings from the panel; end() sees the shown host and
// closes it. Returns whether the host of the kind's family opened.
bool OpenImageSettings(CLiveE2eApp& app, bool inGaAs, const std::function<void(QDialog&)>& end)
{
    bool right = false;
    SetModalDialogDriver([&](int32_t id, QDialog& dialog) {
        right = inGaAs ? id == IDD_IMAGESET_INGAAS && dynamic_cast<CImageSetDlgInGaAs*>(&dialog)
                       : id == IDD_IMAGESET_VISIBLE && dynamic_cast<CImageSetDlgVisibleLight*>(&dialog);
        dialog.show();
        CLiveE2eApp::Pump(50);
        end(dialog);
    });
    app.ClickItem(kItemFilterSettings);
    SetModalDialogDriver({});
    return right;
}

// The screen with the host over the main window, when tour shots are on.
void ScreenShot(const CLiveE2eApp& app, const char* path, const char* step)
{
    const QString name = TourShotName(path, 1, step, app.English());
    if (!name.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(name);
}

TEST_P(ImageSettingsE2e, OkKeepsTheSettingsForTheModelAcrossARestartAndCancelPutsThemBack)
{
    const HOSTRUN& c = GetParam();
    CWatchdog watchdog(std::chrono::seconds(120));
    CLiveE2eApp app(c.Name, c.Language, {c.Kind, 1, 320, 240, 20});
    app.StoreCamera(c.Kind);
    app.Run([&](CMainDlg&) {
        CCameraContext& camera = theApp.m_Camera[0];
        ASSERT_EQ(camera.m_Kind, c.Kind);
        CSimJ5Camera* sim = CLiveE2eApp::J5Of(0);
        ASSERT_NE(sim, nullptr);
        // The ranges the panels' rows take.
        sim->SetAnswer("GetGlobalGainMax", 400);
        sim->SetAnswer("GetExposureTimeUsMax", 20000);
        const int32_t gain = camera.m_GlobalGain;
        // Cancel: what the dialog changed goes back to the record and the camera.
        EXPECT_TRUE(OpenImageSettings(app, c.InGaAs, [&](QDialog& dialog) {
            ScreenShot(app, c.Name, "dialog");
            camera.m_GlobalGain = gain + 3;  // as a gain panel sets it
            camera.SetGlobalGain(uint32_t(gain + 3));
            dialog.findChild<QPushButton*>(QStringLiteral("2"))->click();
        }));
        EXPECT_EQ(camera.m_GlobalGain, gain);
        EXPECT_GE(Count(*sim, CallText("SetGlobalGain", uint32_t(gain))), 1);
        // OK keeps a gain and an exposure typed into the panels for the model.
        EXPECT_TRUE(OpenImageSettings(app, c.InGaAs, [&](QDialog& dialog) {
            for (const char* id : {"14032", "14047"}) {
                const QList<QLineEdit*> edits = dialog.findChildren<QLineEdit*>(QLatin1String(id));
                const auto shown = std::find_if(edits.begin(), edits.end(),
                                                [&](QLineEdit* edit) { return edit->isVisibleTo(&dialog); });
                ASSERT_NE(shown, edits.end()) << id;
                (*shown)->selectAll();
                (*shown)->insert(QLatin1String(id) == QLatin1String("14032") ? QStringLiteral("41")
                                                                             : QStringLiteral("1234"));
            }
            dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
        }));
        EXPECT_EQ(camera.m_GlobalGain, 41);
        EXPECT_EQ(camera.m_Exposure, 1234);
        EXPECT_GE(Count(*sim, "SetGlobalGain(41)"), 1);
        EXPECT_GE(Count(*sim, "SetExposureTimeUs(1234)"), 1);
    });
    uint32_t kept = 0;
    EXPECT_TRUE(CKeyStore(app.KeyStorePath()).QueryDword(ModelSettingsKey(c.Kind) + u"\\Gain", u"Global", kept));
    EXPECT_EQ(kept, 41u);
    EXPECT_TRUE(CKeyStore(app.KeyStorePath()).QueryDword(ModelSettingsKey(c.Kind) + u"\\Gain", u"Exposure", kept));
    EXPECT_EQ(kept, 1234u);
    // The settings file says otherwise: the model's kept value wins.
    app.WriteSetting(u"Analog1", u"GlobalGain", "7");
    app.Run([&](CMainDlg&) {
        EXPECT_EQ(theApp.m_Camera[0].m_GlobalGain, 41);
        CSimJ5Camera* sim = CLiveE2eApp::J5Of(0);
        ASSERT_NE(sim, nullptr);
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return Count(*sim, "SetGlobalGain(41)") >= 1; }));
    });
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, ImageSettingsE2e,
    ::testing::Values(HOSTRUN{"imagesettings-ingaas", 19, LiveLanguage::Japanese, true},
                      HOSTRUN{"imagesettings-visible", CAMKIND_IMX226_J5, LiveLanguage::English, false}),
    [](const auto& info) { return std::string(info.param.InGaAs ? "InGaAs" : "VisibleLight"); });

}  // namespace
