// The image-settings hosts: set-up on simulated cameras, what reaches which
// panel, saving and loading a settings file, and the way from the control
// panel through OK and Cancel.
#include "app/ModelSettings.h"
#include "dialogs/ControlDlg.h"
#include "dialogs/ImageSetDlgInGaAs.h"
#include "dialogs/ImageSetDlgVisibleLight.h"
#include "dialogs/ModalDialogRunner.h"
#include "dialogs/PartsIniDlg.h"
#include "platform/KeyStore.h"
#include "platform/WideText.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/GainRowPanel.h"
#include "tests/dialogs/ImageSettingsItem.h"
#include "tests/support/FileDialogAnswer.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SimCameras.h"
#include "tests/support/TempFolder.h"

#include <QDir>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <utility>

namespace zmtest {
namespace {

// Runs the two image-settings hosts against simulated cameras in theApp.m_Camera[0] and checks
// what their panels, the camera and the disk see. Most tests swap the real panels for row panels
// that log into the shared g_Calls, so an expected list of texts such as "Refresh 3" proves which
// position was reached and in what order. Attach and UseRowPanels have to run before a host is
// built, because the host makes its panels in its constructor. A host is either built directly by
// MakeHost or opened through the control panel by ClickImageSettings, which is the way that covers
// OK and Cancel. theApp, g_Calls and the panel-maker table outlive a test, so SetUp and TearDown
// put them back.
constexpr int32_t kInGaAsKind = 19;   // a USB3-J5 infrared head
constexpr int32_t kVisibleKind = 60;  // a USB3-J5 visible-light camera
constexpr int kSettingsFilePanel = 26;

// One record for all row panels: Calls collects what they were told, and Available says which
// positions report themselves as available. Assigning {} clears both, so UseRowPanels must come
// after such a reset, not before it.
PANELCALLS g_Calls;

// A maker receives the host widget and nothing else, so the position has to be part of the
// function itself. As a template argument it gives each position its own function, and the panel
// made there can sign its log entries with N.
template <int N>
CPartsBaseDlg* MakeRowPanel(QWidget* host)
{
    if (N == kSettingsFilePanel)
        return new CPartsIniDlg(host);
    return new CGainRowPanel(0, 400, host, N, &g_Calls);
}

// Expands the indices 0 to kImageSetPanelCount - 1 into one maker each, so entry 3 is
// MakeRowPanel<3>. The table grows with kImageSetPanelCount and needs no list kept by hand.
template <size_t... N>
constexpr std::array<PANELMAKER, kImageSetPanelCount> RowMakers(std::index_sequence<N...>)
{
    return {&MakeRowPanel<int(N)>...};
}

// Every position holds a row panel, 26 the settings-file panel.
constexpr std::array<PANELMAKER, kImageSetPanelCount> kRowMakers =
    RowMakers(std::make_index_sequence<kImageSetPanelCount>());

class ImageSetDlgTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_Calls = {};
        // The key store and the settings files land in the test's own temporary folder. Both paths
        // end in a slash because file names are appended directly, as in StorePath and Documents.
        CopyText(theApp.m_DataFolder, QString::fromStdString(m_Folder.Path() + "/").toStdU16String());
        CopyText(theApp.m_DocumentsFolder, QString::fromStdString(m_Folder.Path() + "/docs/").toStdU16String());
        QDir().mkpath(QString::fromStdString(m_Folder / "docs"));
        theApp.m_Camera[0].m_CaptureMode = CAPTURE_LIVE;
    }
    void TearDown() override
    {
        // The control panel goes first, while the driver and the camera it was opened on still
        // exist. The steps after it undo global state.
        m_Panel.reset();
        SetModalDialogDriver({});
        // The maker table is static. Left in place, it would give row panels to the next test that
        // expects the real ones.
        CImageSetDlgBase::SetPanelMakers(nullptr);
        CCameraContext& camera = theApp.m_Camera[0];
        camera.m_pJ5.reset();
        camera.m_pUsb2.reset();
        camera.m_pUsb3Disk.reset();
        camera.m_Type = camera.m_Kind = 0;
        camera.m_CaptureMode = CAPTURE_STOPPED;
        theApp.m_DataFolder[0] = theApp.m_DocumentsFolder[0] = 0;
    }
    // Camera 1 is a simulated USB3-J5 camera of kind, gain 30, brightness 10.
    CSimJ5Camera* Attach(int32_t kind)
    {
        // The context holds the simulated camera, and TearDown drops it through m_pJ5. The
        // returned pointer is for looking at the calls and must not be deleted or used after that.
        CCameraContext& camera = theApp.m_Camera[0];
        CSimJ5Camera* sim = InstallSimJ5(camera, kind);
        camera.m_Type = kind;
        // Gain 30 and brightness 10 are the values the Cancel tests expect to find again, so the
        // tests change them to something clearly different, such as 250 and 77.
        camera.m_GlobalGain = 30;
        camera.m_Brightness = 10;
        camera.m_AutoIris = 0;
        return sim;
    }
    // Row panels everywhere, available at the positions given.
    static void UseRowPanels(std::initializer_list<int> available)
    {
        // Marks are added to those already set. Positions from an earlier call stay available
        // until g_Calls is reset.
        for (int position : available)
            g_Calls.Available[position] = 1;
        CImageSetDlgBase::SetPanelMakers(&kRowMakers);
    }
    static std::unique_ptr<CImageSetDlgBase> MakeHost(bool inGaAs)
    {
        // The flag alone picks the host here, whatever kind is attached. That the program picks
        // the host by kind is checked through the control panel instead.
        if (inGaAs)
            return std::make_unique<CImageSetDlgInGaAs>();
        return std::make_unique<CImageSetDlgVisibleLight>();
    }
    // Item 7 of a control panel, left click; driver ends the host.
    void ClickImageSettings(const std::function<void(CImageSetDlgBase&)>& driver)
    {
        // ASSERT_NE leaves only this lambda: if another dialog opens, driver is skipped and the
        // calling test carries on after the click.
        RunImageSettingsItem(m_Panel, &m_Env.m_Main, 0, [&](int32_t, QDialog& dialog) {
            auto* host = dynamic_cast<CImageSetDlgBase*>(&dialog);
            ASSERT_NE(host, nullptr);
            dialog.show();
            driver(*host);
        });
    }
    std::string Documents() const { return m_Folder.Path() + "/docs/"; }
    // The key store that OK writes. Tests use its absence as proof that Cancel, or loading a file,
    // kept nothing.
    std::string StorePath() const { return m_Folder.Path() + "/UserKeys.ini"; }

    CDialogTestEnvironment m_Env;
    CTempFolder m_Folder;
    std::unique_ptr<CControlDlg> m_Panel;
};

int CountExactly(const std::vector<std::string>& calls, const std::string& call)
{
    // Compares whole texts, so "SetGlobalGain(30)" does not also count "SetGlobalGain(300)".
    return int(std::count(calls.begin(), calls.end(), call));
}

QLineEdit* RowEdit(CImageSetDlgBase& host, int position)
{
    return host.m_Panels[position]->Control<QLineEdit>(kRowEdit);
}

TEST_F(ImageSetDlgTest, HostsSetUpOnSimulatedCamerasSendNothing)
{
    struct {
        int32_t kind;
        const char* family;
        bool inGaAs;
    } cases[] = {{19, "j5", true}, {60, "j5", false}, {7, "usb2", true}, {96, "usb2", false},
                 {36, "usb3", false}};
    // The real panels have to come first: once UseRowPanels has set the static table, it serves
    // the hosts of the whole second pass.
    for (bool rows : {false, true}) {
        if (rows)
            UseRowPanels({0, 3, 6, 21, 28});
        for (const auto& c : cases) {
            CCameraContext& camera = theApp.m_Camera[0];
            CCallRecorder* log = nullptr;
            if (std::string(c.family) == "j5")
                log = InstallSimJ5(camera, c.kind);
            else if (std::string(c.family) == "usb2")
                log = InstallSimUsb2(camera, c.kind);
            else
                log = InstallSimUsb3Disk(camera, c.kind);
            camera.m_Type = c.kind;
            // Building the host is the whole set-up under test, so it is never shown. The log is
            // read right after, and no entry may begin with "Set" or "Write".
            const std::unique_ptr<CImageSetDlgBase> host = MakeHost(c.inGaAs);
            // The panels ask the camera for ranges and capabilities only.
            for (const std::string& call : log->Calls())
                EXPECT_TRUE(call.rfind("Set", 0) != 0 && call.rfind("Write", 0) != 0) << c.kind << " " << call;
            // The settings-file panel shows in the two-column host only.
            CPartsBaseDlg* file = host->m_Panels[kSettingsFilePanel];
            ASSERT_NE(file, nullptr);
            // isVisibleTo answers whether the panel would show if the host did, so it works on a
            // host that was never shown.
            EXPECT_EQ(file->isVisibleTo(host.get()), !c.inGaAs) << c.kind;
        }
    }
}

// Both hosts are the image settings, titled so in the program's language.
TEST_F(ImageSetDlgTest, BothHostsAreTitledImageSettingsInEachLanguage)
{
    const struct {
        int32_t language;
        const char* title;
    } cases[] = {{0, "イメージ設定"}, {1, "Image Settings"}};
    for (const auto& c : cases) {
        // The language must be set before the host is built, as the title is read straight after
        // construction.
        theApp.m_Language = c.language;
        for (bool inGaAs : {true, false}) {
            Attach(inGaAs ? kInGaAsKind : kVisibleKind);
            EXPECT_EQ(MakeHost(inGaAs)->windowTitle(), QString::fromUtf8(c.title)) << c.language << " " << inGaAs;
        }
    }
    // TearDown does not touch the language, so it is put back here. The checks above are EXPECTs,
    // so a failure does not skip this line.
    theApp.m_Language = 0;
}

TEST_F(ImageSetDlgTest, DefaultShortExposureAndMirrorReachTheirPanels)
{
    for (bool inGaAs : {true, false}) {
        // The previous round ended with position 0 made unavailable; a fresh record also drops
        // that mark.
        g_Calls = {};
        Attach(inGaAs ? kInGaAsKind : kVisibleKind);
        UseRowPanels({0, 3, 6, 8, 10, 11});
        std::unique_ptr<CImageSetDlgBase> host = MakeHost(inGaAs);
        // Forgets what the panels logged while the host was being built, so that the list below
        // holds the effects of the button alone.
        g_Calls.Calls.clear();

        // Buttons carry their control id as object name; 11000 is Default. The panels are told in
        // ascending position, and the comparison is strict about that order.
        host->findChild<QPushButton*>(QStringLiteral("11000"))->click();
        std::vector<std::string> defaults = {"SetDefault 0", "SetDefault 3", "SetDefault 6",
                                             "SetDefault 8", "SetDefault 10", "SetDefault 11"};
        if (inGaAs)
            defaults.push_back("SetDefault 28");  // the histogram place is always shown
        EXPECT_EQ(g_Calls.Calls, defaults) << inGaAs;

        for (WPARAM mode : {WPARAM(0), WPARAM(1), WPARAM(2)}) {
            g_Calls.Calls.clear();
            SendMessageW(host.get(), WM_SHORT_EXPOSURE_MODE, mode);
            // Only mode 1 switches the three panels on. Modes 0 and 2 both give "Enable 6 0",
            // "Enable 8 0" and "Enable 10 0", so the mode must not be passed on as a plain truth
            // value.
            const std::string flag = mode == 1 ? "1" : "0";
            EXPECT_EQ(g_Calls.Calls, (std::vector<std::string>{"Enable 6 " + flag, "Enable 8 " + flag,
                                                                "Enable 10 " + flag}))
                << inGaAs << " " << mode;
        }

        g_Calls.Calls.clear();
        SendMessageW(host.get(), WM_MIRROR_CHANGED);
        EXPECT_EQ(g_Calls.Calls, std::vector<std::string>{"Refresh 0"}) << inGaAs;
        // Availability is taken away after the host was built, and the message then reaches
        // nobody. The host therefore has to ask at the time of the message and not rely on the
        // answer from set-up.
        g_Calls.Available[0] = 0;
        g_Calls.Calls.clear();
        SendMessageW(host.get(), WM_MIRROR_CHANGED);
        EXPECT_TRUE(g_Calls.Calls.empty()) << inGaAs;
    }
}

TEST_F(ImageSetDlgTest, SaveProposesTheTimeAndWritesTheFileACancelChangesNothing)
{
    CSimJ5Camera* sim = Attach(kVisibleKind);
    UseRowPanels({3});
    auto host = std::make_unique<CImageSetDlgVisibleLight>();
    // A fixed clock makes the proposed name predictable: 2 January 2025, 03:04:05 becomes
    // 20250102030405.ini.
    host->m_Clock = [] { return QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)); };
    host->show();
    // From here to the end the camera must hear nothing. The empty list checked last covers the
    // saves, the failed save and the cancelled load together.
    sim->ClearCalls();
    FILEDIALOGSEEN seen;
    // The answer has to be arranged before the click, because the click returns only after the
    // file dialog has closed.
    AnswerFileDialogWhenShown(QString(), &seen);
    host->m_Panels[kSettingsFilePanel]->Control<QPushButton>(11002)->click();
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, theApp.LoadText(16003));
    EXPECT_EQ(seen.proposed, QString::fromStdString(Documents() + "20250102030405.ini"));
    EXPECT_TRUE(QDir(QString::fromStdString(Documents())).isEmpty());

    // A chosen name without extension gets ".ini".
    CMessageBoxRecorder boxes;
    AnswerFileDialogWhenShown(QString::fromStdString(Documents() + "kept"), &seen);
    host->m_Panels[kSettingsFilePanel]->Control<QPushButton>(11002)->click();
    EXPECT_NE(ReadFileBytes(Documents() + "kept.ini").find("[DE-Zodavi]"), std::string::npos);
    EXPECT_EQ(boxes.Count(), 0u);
    {
        // A disk that takes no more: the user hears of it.
        const CFileSizeLimit full(4);
        AnswerFileDialogWhenShown(QString::fromStdString(Documents() + "full.ini"), &seen);
        host->m_Panels[kSettingsFilePanel]->Control<QPushButton>(11002)->click();
    }
    // Exactly one box: the successful save before it stayed silent, and the failed one reports
    // once.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, theApp.LoadText(3264));
    std::filesystem::remove(Documents() + "kept.ini");

    AnswerFileDialogWhenShown(QString(), &seen);
    theApp.m_Camera[0].m_Brightness = 10;
    host->m_Panels[kSettingsFilePanel]->Control<QPushButton>(11003)->click();
    EXPECT_EQ(seen.title, theApp.LoadText(16001));
    EXPECT_EQ(seen.proposed, QString::fromStdString(Documents()) + theApp.LoadText(16004));
    // A cancelled load leaves the record alone, and none of the steps above may have created the
    // key store.
    EXPECT_EQ(theApp.m_Camera[0].m_Brightness, 10);
    EXPECT_TRUE(sim->Calls().empty());
    EXPECT_FALSE(std::filesystem::exists(StorePath()));
}

TEST_F(ImageSetDlgTest, ALoadRefreshesTheShownPanelsWritesNoStoreAndCancelPutsItBack)
{
    CSimJ5Camera* sim = Attach(kVisibleKind);
    CCameraContext& camera = theApp.m_Camera[0];
    const std::string file = Documents() + "other.ini";
    camera.m_Brightness = 77;
    camera.m_GlobalGain = 250;
    ASSERT_EQ(WriteSettingsIni(file, camera, 0), 1);
    // The file now holds 77 and 250 while the record is back at 10 and 30, so values from the file
    // can be told from those the host started with.
    camera.m_Brightness = 10;
    camera.m_GlobalGain = 30;
    UseRowPanels({3, 5});
    sim->ClearCalls();

    ClickImageSettings([&](CImageSetDlgBase& host) {
        // Drops the entries from set-up; the two refreshes expected below then come from the load.
        g_Calls.Calls.clear();
        FILEDIALOGSEEN seen;
        AnswerFileDialogWhenShown(QString::fromStdString(file), &seen);
        host.m_Panels[kSettingsFilePanel]->Control<QPushButton>(11003)->click();
        EXPECT_EQ(g_Calls.Calls, (std::vector<std::string>{"Refresh 3", "Refresh 5"}));
        EXPECT_EQ(camera.m_Brightness, 77);
        EXPECT_EQ(RowEdit(host, 3)->text(), "250");
        EXPECT_EQ(CountExactly(sim->Calls(), "SetGlobalGain(250)"), 3);  // two refreshes and the load's send
        host.reject();
    });
    EXPECT_FALSE(std::filesystem::exists(StorePath()));
    EXPECT_EQ(camera.m_Brightness, 10);
    EXPECT_EQ(camera.m_GlobalGain, 30);
    // Putting the camera back ends with the exposure. The gain of 30 goes out once in the whole
    // run, although two row panels show it.
    EXPECT_EQ(sim->LastCall().rfind("SetExposure", 0), 0u) << sim->LastCall();
    EXPECT_EQ(CountExactly(sim->Calls(), "SetGlobalGain(30)"), 1);
}

TEST_F(ImageSetDlgTest, FromTheControlPanelEachKindGetsItsHostOkKeepsAndCancelPutsTheCameraBack)
{
    for (bool inGaAs : {true, false}) {
        g_Calls = {};
        const int32_t kind = inGaAs ? kInGaAsKind : kVisibleKind;
        CSimJ5Camera* sim = Attach(kind);
        UseRowPanels({3});
        CCameraContext& camera = theApp.m_Camera[0];

        // Cancel: the record and the camera come back.
        ClickImageSettings([&](CImageSetDlgBase& host) {
            EXPECT_EQ(dynamic_cast<CImageSetDlgInGaAs*>(&host) != nullptr, inGaAs);
            QLineEdit* edit = RowEdit(host, 3);
            edit->selectAll();
            QTest::keyClicks(edit, "250");
            // Return and Escape would normally end a QDialog. In this host Return in a field takes
            // the value over and Escape does nothing, so only the buttons "1" (OK) and "2"
            // (Cancel) close it.
            QTest::keyClick(edit, Qt::Key_Return);  // stays open
            EXPECT_TRUE(host.isVisible());
            EXPECT_EQ(camera.m_GlobalGain, 250);
            QTest::keyClick(edit, Qt::Key_Escape);
            EXPECT_TRUE(host.isVisible());
            host.findChild<QPushButton*>(QStringLiteral("2"))->click();
        });
        EXPECT_EQ(camera.m_GlobalGain, 30) << kind;
        EXPECT_EQ(sim->LastCall().rfind("SetExposure", 0), 0u) << sim->LastCall();
        // The list is kept in a local so that both searches use iterators of the same vector. The
        // second search starts at the 250, so a 30 sent earlier cannot pass for the one that puts
        // the gain back.
        const std::vector<std::string> calls = sim->Calls();
        const auto sent = std::find(calls.begin(), calls.end(), "SetGlobalGain(250)");
        ASSERT_NE(sent, calls.end());
        EXPECT_NE(std::find(sent, calls.end(), "SetGlobalGain(30)"), calls.end()) << kind;
        EXPECT_FALSE(std::filesystem::exists(StorePath()));

        // OK: the model's key holds the value.
        ClickImageSettings([&](CImageSetDlgBase& host) {
            RowEdit(host, 3)->setText("123");
            host.findChild<QPushButton*>(QStringLiteral("1"))->click();
        });
        EXPECT_EQ(camera.m_GlobalGain, 123);
        // An empty record with nothing but the kind set: the 123 found in it can only have come
        // from the store.
        CCameraContext fresh;
        fresh.m_Kind = fresh.m_Type = kind;
        EXPECT_EQ(ReadModelSettings(CKeyStore(StorePath()), fresh, SETTINGSOWNER::Host), 3) << kind;
        EXPECT_EQ(fresh.m_GlobalGain, 123) << kind;
        // The next round expects no store after its Cancel, so the one written by OK has to go.
        std::filesystem::remove(StorePath());
    }
}

TEST_F(ImageSetDlgTest, CancelSendsTheCoolingAndTheInCameraCorrectionAgainOnlyWhenTheDialogChangedThem)
{
    CSimJ5Camera* sim = Attach(kInGaAsKind);
    CCameraContext& camera = theApp.m_Camera[0];
    camera.m_Peltier = 1;
    camera.m_TargetTemp = 20;
    camera.m_InnerMaskFilterOn = 0;
    // What Cancel must send to bring back cooling on, 20 degrees and the correction off, each once
    // and only if the dialog changed the values.
    const std::vector<std::string> back = {"SetPeltier(1)", "SetSensorTemperature(20)", "SetDefectPixelCorrection(0)"};
    for (bool changed : {false, true}) {
        sim->ClearCalls();
        ClickImageSettings([&](CImageSetDlgBase& host) {
            // The record is changed directly, without a word to the camera, so every call counted
            // below was sent by the Cancel. The round without changes proves that the three are
            // not sent as a matter of course.
            if (changed) {
                // As the cooling and mask panels set them.
                camera.m_Peltier = 0;
                camera.m_TargetTemp = -10;
                camera.m_InnerMaskFilterOn = 1;
            }
            host.reject();
        });
        EXPECT_EQ(camera.m_Peltier, 1);
        EXPECT_EQ(camera.m_TargetTemp, 20);
        EXPECT_EQ(camera.m_InnerMaskFilterOn, 0);
        for (const std::string& call : back)
            EXPECT_EQ(CountExactly(sim->Calls(), call), changed ? 1 : 0) << call;
    }
}

TEST_F(ImageSetDlgTest, AStoreThatCannotBeWrittenSaysSoAndOkStillCloses)
{
    Attach(kVisibleKind);
    // A folder with the store's name makes writing it fail.
    std::filesystem::create_directory(StorePath());  // unreadable as a file
    CMessageBoxRecorder boxes;
    // Neither Accepted (1) nor Rejected (0), so a driver that never ran is noticed.
    int result = -1;
    ClickImageSettings([&](CImageSetDlgBase& host) {
        host.findChild<QPushButton*>(QStringLiteral("1"))->click();
        // Read inside the driver, while the host still exists.
        result = host.result();
    });
    EXPECT_EQ(result, QDialog::Accepted);
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, theApp.LoadText(3264));
}

}  // namespace
}  // namespace zmtest
