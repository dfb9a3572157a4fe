// The single-page image settings on simulated cameras: what each row stores
// and sends, the mirrors and the Bayer phase, Default, the settings file,
// automatic white balance through the image window's pointer, OK and the
// way from the control panel.
#include "app/ModelSettings.h"
#include "dialogs/ControlDlg.h"
#include "dialogs/ImageSetDlg.h"
#include "dialogs/ModalDialogRunner.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TrackBar.h"
#include "platform/KeyStore.h"
#include "platform/ThreadCall.h"
#include "platform/WideText.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/ConverterBoxRig.h"
#include "tests/support/FileDialogAnswer.h"
#include "tests/support/SimCameras.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Watchdog.h"
#include "view/ToolWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>

namespace zmtest {
namespace {

// Drives CImageSetDlg through its child widgets, found by control id, and checks three results:
// the fields of theApp.m_Camera[0], the calls logged by the simulated camera, and the global
// g_pImageSetDlg. A fixture test fills the camera record with Settings, installs a simulated
// device where it needs one, and only then calls Open, so that the dialog starts from those
// values. The record and the pointer are global and outlive a test, which is why TearDown puts
// them back. The last test does without the fixture and closes the dialog while another thread
// posts results to it.
constexpr int32_t kColorGainKind = 120;  // USB2 with colour gains of its own
constexpr int32_t kJ5Kind = 60;

class ImageSetDlgSinglePageTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Key stores and settings files written by a test go below m_Folder, because both folder
        // settings of the application point there.
        CopyText(theApp.m_DataFolder, QString::fromStdString(m_Folder.Path() + "/").toStdU16String());
        CopyText(theApp.m_DocumentsFolder, QString::fromStdString(m_Folder.Path() + "/docs/").toStdU16String());
        QDir().mkpath(QString::fromStdString(m_Folder / "docs"));
    }
    void TearDown() override
    {
        // The dialog goes first, while the camera's device objects still exist. Those are released
        // next, before the fixture's members, m_Box among them, are destroyed.
        m_Dialog.reset();
        SetModalDialogDriver({});
        CCameraContext& camera = theApp.m_Camera[0];
        camera.m_pJ5.reset();
        camera.m_pUsb2.reset();
        camera.m_pCapture.reset();
        camera.m_Type = camera.m_Kind = 0;
        camera.m_Color = 0;
        camera.m_MirrorV = camera.m_MirrorH = camera.m_BayerMode = 0;
        camera.m_AutoIris = 0;
        theApp.m_Language = 0;
        theApp.m_DataFolder[0] = theApp.m_DocumentsFolder[0] = 0;
    }
    // Camera 1 of kind, a colour camera.
    void Settings(int32_t kind)
    {
        // Brightness, gamma, the Bayer gains and m_BayerAutoWB are not set here and may hold an
        // earlier test's values, so a test that relies on their starting value sets it itself.
        CCameraContext& camera = theApp.m_Camera[0];
        camera.m_Type = camera.m_Kind = kind;
        camera.m_Color = 2;
        camera.m_AutoIris = 0;
        camera.m_GlobalGain = 10;
        camera.m_Exposure = 100;
        camera.m_BayerMode = 0;
        camera.m_MirrorV = camera.m_MirrorH = 0;
        for (int32_t& gain : camera.m_ColorGain)
            gain = 1;
    }
    CImageSetDlg& Open()
    {
        // The new dialog is built before the assignment deletes the old one, so in a loop both
        // exist for a moment. The pointer then already names the new one, and the old one's
        // destructor must leave it alone.
        m_Dialog = std::make_unique<CImageSetDlg>();
        return *m_Dialog;
    }
    template <class T>
    T* Control(int id) const
    {
        // The dialog's widgets carry their decimal control id as object name. findChild also
        // checks the type, so an id with the wrong T gives null and a recorded failure.
        T* control = m_Dialog->findChild<T*>(QString::number(id));
        EXPECT_NE(control, nullptr) << id;
        return control;
    }
    // setText replaces the whole text in one change, so the camera gets one value instead of one
    // per digit. It does not emit editingFinished; a test that needs the end of typing emits that
    // itself.
    void Type(int editId, const QString& text) const { Control<QLineEdit>(editId)->setText(text); }
    int CheckedPhase() const
    {
        // The phase is the radio button's id minus 4000; -1 means that none is checked.
        for (int phase = 0; phase < 4; ++phase) {
            if (Control<QRadioButton>(4000 + phase)->isChecked())
                return phase;
        }
        return -1;
    }

    CDialogTestEnvironment m_Env;
    CTempFolder m_Folder;
    std::unique_ptr<CConverterBoxRig> m_Box;  // outlives the camera's object of it (TearDown)
    std::unique_ptr<CImageSetDlg> m_Dialog;
};

int Count(const std::vector<std::string>& calls, const std::string& prefix)
{
    // A prefix with the closing bracket, such as SetGlobalGain(20), matches that value alone;
    // SetColorGain( counts the calls for all channels.
    return int(std::count_if(calls.begin(), calls.end(),
                             [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
}

TEST_F(ImageSetDlgSinglePageTest, AGlobalGainChangeSetsAndSendsEveryColourGain)
{
    CCameraContext& camera = theApp.m_Camera[0];
    CSimUsb2Camera* sim = InstallSimUsb2(camera, kColorGainKind);
    Settings(kColorGainKind);
    Open();
    const int max = Control<CSpinButtonCtrl>(4033)->Upper();
    // The range has to reach beyond 20, or the typed value would be clamped and the expected call
    // would differ.
    ASSERT_GT(max, 20);
    // Drops what opening the dialog sent, so the counts below cover the typed gain alone.
    sim->ClearCalls();
    Type(4032, QStringLiteral("20"));
    EXPECT_EQ(camera.m_GlobalGain, 20);
    for (int32_t channel = 0; channel < 4; ++channel)
        EXPECT_EQ(camera.m_ColorGain[channel], ClampColorGain(camera, channel, 20)) << channel;
    const std::vector<std::string> calls = sim->Calls();
    EXPECT_EQ(Count(calls, "SetGlobalGain(20)"), 1);
    EXPECT_EQ(Count(calls, "SetColorGain("), 4);
    // The colour gain edits are three ids apart, so (4041 - 4035) / 3 = 2 gives channel 2.
    for (int id : {4035, 4038, 4041, 4044})
        EXPECT_EQ(Control<QLineEdit>(id)->text(), QString::number(camera.m_ColorGain[(id - 4035) / 3])) << id;
}

TEST_F(ImageSetDlgSinglePageTest, TypedCameraValuesAreKeptInTheirRowsRange)
{
    CCameraContext& camera = theApp.m_Camera[0];
    CSimUsb2Camera* sim = InstallSimUsb2(camera, kColorGainKind);
    Settings(kColorGainKind);
    Open();
    // The limits are read from the spin button, so the test follows whatever range the camera
    // reports.
    const int max = Control<CSpinButtonCtrl>(4033)->Upper();
    const int minimum = Control<CSpinButtonCtrl>(4033)->Lower();
    sim->ClearCalls();
    // The record, the camera and the slider get the clamped value at once, while the edit's own
    // text is corrected only when typing ends.
    Type(4032, QStringLiteral("99999"));
    EXPECT_EQ(camera.m_GlobalGain, max);
    EXPECT_EQ(Count(sim->Calls(), "SetGlobalGain(" + std::to_string(max) + ")"), 1);
    EXPECT_EQ(Control<CTrackBar>(4031)->value(), max);
    emit Control<QLineEdit>(4032)->editingFinished();
    EXPECT_EQ(Control<QLineEdit>(4032)->text(), QString::number(max));
    Type(4032, QStringLiteral("-5"));
    EXPECT_EQ(camera.m_GlobalGain, minimum);
    const int colourMax = Control<CSpinButtonCtrl>(4036)->Upper();
    // 70000 does not fit into 16 bits, whose low part would be 4464; the clamp has to see the full
    // number.
    Type(4035, QStringLiteral("70000"));
    EXPECT_EQ(camera.m_ColorGain[0], colourMax);
}

TEST_F(ImageSetDlgSinglePageTest, MirrorsTurnTheBayerPhaseOfTheirKinds)
{
    struct {
        int32_t kind;
        int mirrorId;
        int32_t from;
        // Kind 8 turns the phase with the vertical mirror and kind 121 only with the horizontal
        // one. The last two rows check that a mirror the kind does not follow leaves the phase
        // alone.
        int32_t to;
    } cases[] = {{8, 4049, 0, 1}, {8, 4049, 3, 2}, {121, 4050, 0, 2}, {121, 4050, 1, 3},
                 {121, 4049, 0, 0}, {1, 4049, 2, 2}};
    for (const auto& c : cases) {
        CCameraContext& camera = theApp.m_Camera[0];
        InstallSimUsb2(camera, c.kind);
        Settings(c.kind);
        camera.m_BayerMode = c.from;
        Open();
        // click() does nothing on a disabled box, so the box is enabled whatever the kind's rules
        // say.
        Control<QCheckBox>(c.mirrorId)->setEnabled(true);
        Control<QCheckBox>(c.mirrorId)->click();
        EXPECT_EQ(camera.m_BayerMode, c.to) << c.kind << " " << c.mirrorId;
        EXPECT_EQ(CheckedPhase(), c.to) << c.kind;
        // The mirror setting itself is stored even for kinds whose phase stays.
        EXPECT_EQ(c.mirrorId == 4049 ? camera.m_MirrorV : camera.m_MirrorH, 1) << c.kind;
    }
}

TEST_F(ImageSetDlgSinglePageTest, DefaultTurnsTheDefaultPhaseWithoutTheVerticalMirror)
{
    CCameraContext& camera = theApp.m_Camera[0];
    Settings(140);
    // Starting values away from the defaults 0 and 100, so the checks below show that Default
    // wrote them.
    camera.m_Brightness = 55;
    camera.m_Gamma = 10;
    Open();
    ASSERT_FALSE(Control<QCheckBox>(4049)->isChecked());
    Control<QPushButton>(1095)->click();
    EXPECT_EQ(DefaultBayerPhaseOfKind(140), 3);
    // Kind 140 follows the vertical mirror, and with the mirror off Default stores the swapped
    // phase: 3 becomes 2.
    EXPECT_EQ(camera.m_BayerMode, 2);
    EXPECT_EQ(CheckedPhase(), 2);
    EXPECT_EQ(camera.m_Brightness, 0);
    EXPECT_EQ(camera.m_Gamma, 100);
    EXPECT_EQ(camera.m_BayerRGain, 100);
    EXPECT_EQ(Control<QLineEdit>(4014)->text(), QStringLiteral("0"));
    EXPECT_EQ(Control<QLineEdit>(4029)->text(), QStringLiteral("100"));

    // With the mirror checked the phase stays the kind's own.
    Control<QCheckBox>(4049)->click();
    Control<QPushButton>(1095)->click();
    EXPECT_EQ(camera.m_BayerMode, 3);
}

TEST_F(ImageSetDlgSinglePageTest, DefaultKeepsColourGainsInTheirRange)
{
    CCameraContext& camera = theApp.m_Camera[0];
    InstallSimUsb2(camera, kColorGainKind);
    Settings(kColorGainKind);
    Open();
    Control<QPushButton>(1095)->click();
    for (int32_t channel = 0; channel < 4; ++channel)
        EXPECT_EQ(camera.m_ColorGain[channel], ClampColorGain(camera, channel, DefaultColorGain(camera, channel)))
            << channel;
}

TEST_F(ImageSetDlgSinglePageTest, ExposuresPastSixteenBitsAndALoadedFileKeepsTheTimeText)
{
    CCameraContext& camera = theApp.m_Camera[0];
    CSimJ5Camera* sim = InstallSimJ5(camera, kJ5Kind);
    // The maximum has to lie above 32767 for the step below to cross the signed 16-bit limit.
    sim->SetAnswer("GetExposureTimeUsMax", 100000);
    Settings(kJ5Kind);
    camera.m_Exposure = 32767;
    Open();
    auto* spin = Control<CSpinButtonCtrl>(4048);
    EXPECT_EQ(spin->Upper(), int(camera.GetExposureTimeMax()));
    ASSERT_GT(spin->Upper(), 32767);
    // One step from 32767 to 32768 must arrive unchanged in the record, the edit and the slider; a
    // signed 16-bit position would turn negative here.
    spin->UpButton()->click();
    EXPECT_EQ(camera.m_Exposure, 32768);
    EXPECT_EQ(Control<QLineEdit>(4047)->text(), QStringLiteral("32768"));
    EXPECT_EQ(Control<CTrackBar>(4046)->value(), 32768);

    const QString shown = Control<QLabel>(1199)->text();
    // Open() does not show the dialog, so isVisible() would be false for all its children;
    // isHidden() tells whether the label itself was hidden.
    EXPECT_FALSE(Control<QLabel>(1199)->isHidden());
    const std::string file = m_Folder.Path() + "/docs/saved.ini";
    // The file is written from the record with 5000 and 33, and the record is then put back. The
    // values seen after the load can therefore come only from the file.
    camera.m_Exposure = 5000;
    camera.m_Brightness = 33;
    ASSERT_EQ(WriteSettingsIni(file, camera, 0), 1);
    camera.m_Exposure = 32768;
    camera.m_Brightness = 0;
    FILEDIALOGSEEN seen;
    // The answer is set up before the click, because the click itself opens the file dialog.
    AnswerFileDialogWhenShown(QString::fromStdString(file), &seen);
    Control<QPushButton>(1152)->click();
    EXPECT_EQ(seen.title, theApp.LoadText(3131));
    EXPECT_EQ(camera.m_Exposure, 5000);
    EXPECT_EQ(Control<QLineEdit>(4014)->text(), QStringLiteral("33"));
    EXPECT_EQ(Control<QLineEdit>(4047)->text(), QStringLiteral("5000"));
    // Loading moves the exposure to 5000, but the label keeps the text it had for 32768.
    EXPECT_EQ(Control<QLabel>(1199)->text(), shown);
}

TEST_F(ImageSetDlgSinglePageTest, TheTimeTextShowsForUsb3J5CamerasOnly)
{
    CCameraContext& camera = theApp.m_Camera[0];
    InstallSimUsb2(camera, 8);
    Settings(8);
    Open();
    EXPECT_TRUE(Control<QLabel>(1199)->isHidden());
}

TEST_F(ImageSetDlgSinglePageTest, WhiteBalanceResultsLandInTheBayerRowsAndAreStored)
{
    CCameraContext& camera = theApp.m_Camera[0];
    Settings(8);
    camera.m_BayerAutoWB = 0;
    Open();
    EXPECT_EQ(g_pImageSetDlg.data(), m_Dialog.get());
    Control<QPushButton>(1103)->setEnabled(true);
    Control<QPushButton>(1103)->click();
    EXPECT_EQ(camera.m_BayerAutoWB, 1);
    // What the image window does with its result, on the interface thread.
    SetDlgItemInt(g_pImageSetDlg.data(), 4005, 150);
    // Three different results, so that a mix-up of the rows would show. SetDlgItemInt changes the
    // edit's text, and the row stores it as if it had been typed: 4005 goes to m_BayerRGain.
    SetDlgItemInt(g_pImageSetDlg.data(), 4008, 110);
    SetDlgItemInt(g_pImageSetDlg.data(), 4011, 90);
    EXPECT_EQ(camera.m_BayerRGain, 150);
    EXPECT_EQ(camera.m_BayerGGain, 110);
    EXPECT_EQ(camera.m_BayerBGain, 90);
    EXPECT_EQ(Control<CTrackBar>(4004)->value(), 150);
    Control<QPushButton>(2)->click();
    EXPECT_EQ(g_pImageSetDlg.data(), nullptr);
}

// On a converter box the software filter's first four rows go to the box's
// picture registers; the Bayer rows, set by Default or by a white-balance
// result, stay in the settings and send the box nothing.
TEST_F(ImageSetDlgSinglePageTest, AConverterBoxGetsItsPictureRowsAndNoOther)
{
    using Blocks = std::vector<std::vector<uint8_t>>;
    CCameraContext& camera = theApp.m_Camera[0];
    Settings(129);
    // The rig gives its box to the camera but keeps the device, whose transcript the test reads.
    m_Box = std::make_unique<CConverterBoxRig>();
    camera.m_pUsb2 = std::move(m_Box->box);
    // Away from Default's 100, so the change is visible.
    camera.m_BayerRGain = camera.m_BayerGGain = camera.m_BayerBGain = 70;
    Open();
    // The register writes since the last call.
    const auto writes = [&] {
        const Blocks blocks = m_Box->Writes();
        m_Box->device->ClearTranscript();
        return blocks;
    };
    // Discards the writes made while the dialog opened.
    writes();
    Control<QLineEdit>(4014)->setText(QStringLiteral("90"));  // brightness
    EXPECT_EQ(writes(), (Blocks{{4, 9, 90}}));
    Control<QPushButton>(1095)->click();  // Default
    // Default's blocks carry no value, unlike the typed brightness, whose third number was 90. The
    // comparison fixes their order as well.
    EXPECT_EQ(writes(), (Blocks{{4, 9}, {4, 12}, {4, 11}, {4, 10}}));
    EXPECT_EQ(camera.m_BayerRGain, 100);
    EXPECT_EQ(camera.m_BayerBGain, 100);
    for (int id : {4005, 4008, 4011})
        SetDlgItemInt(m_Dialog.get(), id, 150);
    EXPECT_EQ(writes(), Blocks{});
    EXPECT_EQ(camera.m_BayerRGain, 150);
    EXPECT_EQ(camera.m_BayerGGain, 150);
    EXPECT_EQ(camera.m_BayerBGain, 150);
}

TEST_F(ImageSetDlgSinglePageTest, ThePointerIsClearedOnOkCancelAndDestruction)
{
    Settings(8);
    // 1 is OK and 2 is Cancel, both clicked by control id; 0 destroys the dialog without closing
    // it.
    for (int how : {1, 2, 0}) {
        Open();
        ASSERT_EQ(g_pImageSetDlg.data(), m_Dialog.get());
        if (how)
            Control<QPushButton>(how)->click();
        else
            m_Dialog.reset();
        EXPECT_EQ(g_pImageSetDlg.data(), nullptr) << how;
        // Another window's pointer is not touched.
        QWidget other;
        // After OK or Cancel the dialog object still exists, so the reset below runs its
        // destructor while the pointer names another window. It may clear the pointer only when
        // that is its own.
        g_pImageSetDlg = &other;
        m_Dialog.reset();
        EXPECT_EQ(g_pImageSetDlg.data(), &other);
        g_pImageSetDlg = nullptr;
    }
}

TEST_F(ImageSetDlgSinglePageTest, OkKeepsTheDialogsSettingsUnderTheModelsKey)
{
    CCameraContext& camera = theApp.m_Camera[0];
    InstallSimVideo(camera);
    Settings(1);
    Open();
    Type(4014, QStringLiteral("-40"));
    Control<QCheckBox>(4049)->click();
    Control<QPushButton>(1)->click();
    EXPECT_EQ(camera.m_Brightness, -40);
    const CKeyStore store(UserKeysPath(TextView(theApp.m_DataFolder)));
    // Changed away from the saved values, so the checks below can succeed only with what the key
    // store returns.
    camera.m_Brightness = 0;
    camera.m_MirrorV = 0;
    EXPECT_NE(ReadModelSettings(store, camera, SETTINGSOWNER::Dialog), 0);
    EXPECT_EQ(camera.m_Brightness, -40);
    EXPECT_EQ(camera.m_MirrorV, 1);
}

TEST_F(ImageSetDlgSinglePageTest, TheControlPanelsRightClickOpensThePageForVideoDevices)
{
    CCameraContext& camera = theApp.m_Camera[0];
    InstallSimVideo(camera);
    Settings(1);
    camera.m_Brightness = 5;
    CControlDlg panel;
    panel.Create(&m_Env.m_Main);
    panel.resize(200, 2000);
    bool opened = false;
    // The driver stands in for the user: it gets the dialog the panel wants to run, edits a row
    // and ends it with Cancel.
    SetModalDialogDriver([&](int32_t id, QDialog& dialog) {
        auto* page = dynamic_cast<CImageSetDlg*>(&dialog);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(id, IDD_IMAGESET);
        // Without this flag the test would also pass if no page opened, since the brightness would
        // simply stay 5.
        opened = true;
        page->findChild<QLineEdit*>(QStringLiteral("4014"))->setText(QStringLiteral("50"));
        EXPECT_EQ(camera.m_Brightness, 50);
        page->findChild<QPushButton*>(QStringLiteral("2"))->click();
    });
    panel.OnItemAction(7, 1);
    SetModalDialogDriver({});
    EXPECT_TRUE(opened);
    EXPECT_EQ(camera.m_Brightness, 5);  // Cancel put it back
}

TEST(ImageSetDlgConcurrency, ClosingWhileAWorkerPostsWhiteBalanceResults)
{
    CDialogTestEnvironment env;
    CWatchdog watchdog(std::chrono::seconds(60));
    CCameraContext& camera = theApp.m_Camera[0];
    camera.m_Type = camera.m_Kind = 8;
    camera.m_Color = 2;
    for (int round = 0; round < 20; ++round) {
        auto dialog = std::make_unique<CImageSetDlg>();
        std::atomic<bool> stop{false};
        std::thread worker([&] {
            // The posted call takes copies of these arrays, because it may run after the worker's
            // loop has moved on or ended.
            const int32_t ids[3] = {4005, 4008, 4011};
            int32_t values[3] = {120, 100, 80};
            while (!stop.load()) {
                // As the image window's processing threads post their results.
                PostToObjectThread(qApp, [ids, values] {
                    // The pointer is read when the call runs on the interface thread, not when it
                    // is posted. A result that arrives after closing therefore finds null instead
                    // of a deleted dialog.
                    for (int i = 0; i < 3; ++i)
                        SetDlgItemInt(g_pImageSetDlg.data(), ids[i], values[i]);
                });
                std::this_thread::yield();
            }
        });
        PumpEvents();
        // The dialog is closed and deleted while the worker is still posting; stopping the worker
        // first would remove the overlap this test is about.
        dialog->findChild<QPushButton*>(QStringLiteral("2"))->click();
        dialog.reset();
        PumpEvents();
        stop = true;
        worker.join();
        // Delivers calls the worker queued before it ended, so they meet the cleared pointer and
        // not the next round's dialog.
        PumpEvents();
        EXPECT_EQ(g_pImageSetDlg.data(), nullptr);
    }
    camera.m_Type = camera.m_Kind = 0;
}

}  // namespace
}  // namespace zmtest
