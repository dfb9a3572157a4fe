// The read-out mode and cooling panels of the image settings on a live
// camera: global reset on the KN58 head changes while live capture is
// stopped and the picture moves on afterwards; the settings chosen on a
// KP73UV head come back after a restart, in the panels and at capture start.
#include "app/ModelSettings.h"
#include "camera/CameraContext.h"
#include "camera/CameraKind.h"
#include "dialogs/ControlItems.h"
#include "dialogs/ImageSetDlgBase.h"
#include "dialogs/ModalDialogRunner.h"
#include "dialogs/PartsBaseDlg.h"
#include "platform/KeyStore.h"
#include "platform/PrivateProfile.h"
#include "shell/MainDlg.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/Watchdog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

using namespace zmtest;

namespace {

// These values are indexes into the host's m_Panels, which PanelControl uses unchecked, so they
// have to follow the order in which the host holds its panels.
constexpr int kCoolerPanel = 14;
constexpr int kSensorTempPanel = 15;
constexpr int kOffsetPanel = 16;
constexpr int kGainModePanel = 22;
constexpr int kGlobalResetPanel = 24;

class ReadoutPanelsE2e : public ::testing::Test {
protected:
    // The driver holds references to locals of the call that set it. Clearing it here as well
    // keeps a test that ends early from leaving it to the next one.
    void TearDown() override { SetModalDialogDriver({}); }
};

// Opens the image settings from the panel; body sees the host, which then
// closes with OK.
void WithImageSettings(CLiveE2eApp& app, const std::function<void(CImageSetDlgBase&)>& body)
{
    // The driver has to be in place before the click below opens the dialog, and it is taken away
    // again once the click has returned. What body stores in its captured variables can be read
    // after this function returns.
    SetModalDialogDriver([&](int32_t, QDialog& dialog) {
        auto* host = dynamic_cast<CImageSetDlgBase*>(&dialog);
        ASSERT_NE(host, nullptr);
        dialog.show();
        CLiveE2eApp::Pump(50);
        body(*host);
        // The button is found by its object name, the text "1". A failed ASSERT inside body
        // returns from body alone, so this click still comes and the dialog does not stay open.
        dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    app.ClickItem(kItemFilterSettings);
    SetModalDialogDriver({});
}

template <class T>
T* PanelControl(CImageSetDlgBase& host, int position, int id)
{
    // T has to be the widget type that the panel gives this id; callers use the returned pointer
    // without a check.
    return host.m_Panels[position]->Control<T>(id);
}

// A simulated camera of the kind that says yes to the queries.
LIVECAMERAS CameraSaying(int32_t kind, std::initializer_list<const char*> queries)
{
    LIVECAMERAS cameras{kind, 1, 320, 240, 20};
    // Each named query gets the answer 1.0; a query left out gets no entry here, so a test lists
    // every feature its panels depend on.
    for (const char* query : queries)
        cameras.J5Answers.emplace_back(query, 1.0);
    return cameras;
}

std::u16string SettingOf(const CLiveE2eApp& app, const char16_t* section, const char16_t* key)
{
    std::string path = app.KeyStorePath();
    // The settings file lies beside the key store, so only the file name is exchanged. The last
    // match is taken, which leaves a folder of the same name alone; a path without that name would
    // make replace throw.
    path.replace(path.rfind("UserKeys.ini"), std::string("UserKeys.ini").size(), "ZorMeasure.ini");
    char16_t value[64] = {};
    // The default is empty, so a missing key reads as an empty string and fails a comparison with
    // an expected value.
    GetPrivateProfileStringW(section, key, u"", value, 64, QString::fromStdString(path).toStdU16String().c_str());
    return value;
}

TEST_F(ReadoutPanelsE2e, GlobalResetOnTheKN58ChangesWhileStoppedAndThePictureMovesOn)
{
    CWatchdog watchdog(std::chrono::seconds(120));
    CLiveE2eApp app("readout-globalreset", LiveLanguage::Japanese,
                    CameraSaying(CAMKIND_KN58_J5, {"IsGlobalResetAvailable"}));
    app.StoreCameraWindow(CAMKIND_KN58_J5, 320, 240);
    app.WriteSetting(u"Camera1", u"Color", "0");
    app.Run([&](CMainDlg& main) {
        CCameraContext& camera = theApp.m_Camera[0];
        ASSERT_EQ(camera.m_Kind, CAMKIND_KN58_J5);
        CSimJ5Camera* sim = CLiveE2eApp::J5Of(0);
        ASSERT_NE(sim, nullptr);
        CImageDlg& window = main.m_ImageDlg[0];
        app.ZoomTo("100%");
        const int64_t first = CLiveE2eApp::WaitForNewerPicture(window, 0);
        ASSERT_GT(first, 0) << camera.m_CaptureMode.load() << " " << sim->Calls().size() << " " << sim->LastCall();
        int64_t before = 0;
        WithImageSettings(app, [&](CImageSetDlgBase& host) {
            QCheckBox* box = PanelControl<QCheckBox>(host, kGlobalResetPanel, 11019);
            ASSERT_TRUE(box->isVisibleTo(&host));
            // The calls made while the camera opened would also contain a start, so the record
            // begins afresh just before the click.
            sim->ClearCalls();
            before = CLiveE2eApp::ShownSequence(window);
            box->click();
            EXPECT_EQ(camera.m_CaptureMode.load(), CAPTURE_LIVE);
        });
        const std::vector<std::string> calls = sim->Calls();
        const auto sent = std::find(calls.begin(), calls.end(), "SetGlobalReset(1)");
        ASSERT_NE(sent, calls.end());
        // The search ends at the reset command, so getting `sent` back means that no stop came
        // before it.
        const auto stop = std::find_if(calls.begin(), sent, [](const std::string& c) {
            return c.rfind("StopCapture(", 0) == 0;
        });
        EXPECT_NE(stop, sent) << "no stop before the change";
        // Stop, SetGlobalReset(1), start passes; stop, start, SetGlobalReset(1) fails here,
        // because capture would be running again when the mode changes.
        EXPECT_TRUE(std::none_of(stop, sent, [](const std::string& c) { return c.rfind("StartCapture(", 0) == 0; }));
        EXPECT_TRUE(std::any_of(sent, calls.end(), [](const std::string& c) {
            return c.rfind("StartCapture(", 0) == 0;
        }));
        // A picture or two may already have been on the way at the click, so they don't count:
        // with 10 shown before it, the wait asks for one after 12.
        EXPECT_GT(CLiveE2eApp::WaitForNewerPicture(window, before + 2), before + 2);
        EXPECT_EQ(camera.m_GlobalResetMode, 1);
    });
    uint32_t kept = 0;
    // Read from the file after the run has ended, so this checks what was stored and not what the
    // camera context holds.
    EXPECT_TRUE(CKeyStore(app.KeyStorePath())
                    .QueryDword(ModelSettingsKey(CAMKIND_KN58_J5) + u"\\Gain", u"GlobalReset", kept));
    EXPECT_EQ(kept, 1u);
}

TEST_F(ReadoutPanelsE2e, ChosenModesAndCoolingComeBackAfterARestart)
{
    CWatchdog watchdog(std::chrono::seconds(120));
    CLiveE2eApp app("readout-restart", LiveLanguage::English,
                    CameraSaying(CAMKIND_KP73UV_J5, {"IsGlobalResetAvailable", "IsHdrModeAvailable",
                                                     "IsPeltierAvailable", "IsSensorTempOffsetAvailable"}));
    app.StoreCamera(CAMKIND_KP73UV_J5);
    app.Run([&](CMainDlg&) {
        CSimJ5Camera* sim = CLiveE2eApp::J5Of(0);
        ASSERT_NE(sim, nullptr);
        WithImageSettings(app, [&](CImageSetDlgBase& host) {
            PanelControl<QCheckBox>(host, kGlobalResetPanel, 11019)->click();
            QComboBox* gain = PanelControl<QComboBox>(host, kGainModePanel, 11014);
            gain->setCurrentIndex(1);
            // In Qt setCurrentIndex does not send activated, which stands for a user's choice, so
            // the test sends it itself.
            emit gain->activated(1);
            PanelControl<QCheckBox>(host, kCoolerPanel, 11015)->click();
            PanelControl<QLineEdit>(host, kSensorTempPanel, 11023)->setText("-5");
            PanelControl<QLineEdit>(host, kOffsetPanel, 11033)->setText("1.5");
            PanelControl<QPushButton>(host, kOffsetPanel, 11034)->click();
        });
        EXPECT_EQ(theApp.m_Camera[0].m_HdrMode, 1);
    });
    const std::u16string key = ModelSettingsKey(CAMKIND_KP73UV_J5) + u"\\Gain";
    uint32_t reset = 0;
    uint32_t gain = 0;
    CKeyStore store(app.KeyStorePath());
    EXPECT_TRUE(store.QueryDword(key, u"GlobalReset", reset));
    EXPECT_TRUE(store.QueryDword(key, u"GainMode", gain));
    EXPECT_EQ(reset, 1u);
    EXPECT_EQ(gain, 1u);
    EXPECT_EQ(SettingOf(app, u"Filter1", u"Peltier"), u"1");
    EXPECT_EQ(SettingOf(app, u"Filter1", u"TargetTemp"), u"-5");
    // Compared as a number, since the file may write the value as 1.5 or 1.500.
    EXPECT_EQ(std::stod(QString::fromStdU16String(SettingOf(app, u"Camera1", u"SensorTempOffsetC")).toStdString()),
              1.5);
    // The second run uses the same app and so the same stored files; nothing is chosen again
    // before the checks.
    app.Run([&](CMainDlg&) {
        CSimJ5Camera* sim = CLiveE2eApp::J5Of(0);
        ASSERT_NE(sim, nullptr);
        const auto sentBoth = [&] {
            const std::vector<std::string> calls = sim->Calls();
            // At least one of each is asked for, as the start of capture may send a mode more than
            // once.
            return std::count(calls.begin(), calls.end(), "SetGlobalReset(1)") >= 1
                   && std::count(calls.begin(), calls.end(), "SetHdrMode(1)") >= 1;
        };
        // Checked before the dialog opens, so the commands can only come from the stored settings
        // and not from the panels.
        EXPECT_TRUE(CLiveE2eApp::WaitFor(sentBoth));
        EXPECT_EQ(theApp.m_Camera[0].m_SensorTempOffset, 1.5);
        WithImageSettings(app, [&](CImageSetDlgBase& host) {
            EXPECT_TRUE(PanelControl<QCheckBox>(host, kGlobalResetPanel, 11019)->isChecked());
            EXPECT_EQ(PanelControl<QLineEdit>(host, kSensorTempPanel, 11023)->text(), "-5");
            // The box shows three decimals, so the 1.5 typed in the first run reads 1.500 here.
            EXPECT_EQ(PanelControl<QLineEdit>(host, kOffsetPanel, 11033)->text(), "1.500");
            EXPECT_TRUE(PanelControl<QCheckBox>(host, kCoolerPanel, 11015)->isVisibleTo(&host));
        });
    });
}

}  // namespace
