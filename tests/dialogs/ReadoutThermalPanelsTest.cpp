// The read-out mode panels (frame rate, shutter, global reset, gain mode)
// and the thermal panels (cooler switch and drive, sensor temperature and
// offset, FPGA temperature, ROIC head): where they apply, and what they do
// inside the image-settings host opened from the control panel on
// simulated cameras.
#include "dialogs/ControlDlg.h"
#include "dialogs/ImageSetDlgBase.h"
#include "dialogs/ModalDialogRunner.h"
#include "dialogs/PartsFPGATempDlg.h"
#include "dialogs/PartsFramerateDlg.h"
#include "dialogs/PartsGlobalResetDlg.h"
#include "dialogs/PartsHdrmodeDlg.h"
#include "dialogs/PartsPertierDlg.h"
#include "dialogs/PartsPertierVoltageDlg.h"
#include "dialogs/PartsROICDlg.h"
#include "dialogs/PartsSensorTempDlg.h"
#include "dialogs/PartsSensorTempOffsetDlg.h"
#include "dialogs/PartsShutterModeDlg.h"
#include "drivers/j5/Roic64Sdk.h"
#include "platform/ResourceModule.h"
#include "platform/WideText.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/drivers/roic/RoicTestSupport.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SimCameras.h"
#include "tests/support/SimRoicBoard.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestPaths.h"
#include "tests/support/Watchdog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zmtest {
namespace {

// Positions in the host's m_Panels, passed as the first argument to Shown and Control. Some tests
// cast the panel at a position straight to its class, so these numbers must follow the host's own
// order.
constexpr int kFrameRate = 12;
constexpr int kDrive = 13;
constexpr int kCooler = 14;
constexpr int kSensorTemp = 15;
constexpr int kOffset = 16;
constexpr int kFpgaTemp = 17;
constexpr int kGainMode = 22;
constexpr int kShutter = 23;
constexpr int kGlobalReset = 24;
constexpr int kRoic = 27;

// ---- panels on simulated cameras ---------------------------------------------------

enum class FAMILY { NONE, J5, USB2, ROIC };

// Each test attaches a simulated camera to theApp, opens the host through a real control panel and
// inspects the panels from a callback while the host is up. The state lives in the global theApp,
// so whatever a test changes there has to be put back in TearDown or Detach.
class PanelsTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_English = CResourceModule::LoadFile(BinaryDir() + "/" + kEnglishResourceFile);
        // theApp holds only a raw pointer; m_English owns the module and outlives the test body,
        // and TearDown clears the pointer before the member is destroyed.
        theApp.m_EnglishResource = m_English.get();
        CopyText(theApp.m_DataFolder, QString::fromStdString(m_Folder.Path() + "/").toStdU16String());
        CopyText(theApp.m_DocumentsFolder, QString::fromStdString(m_Folder.Path() + "/").toStdU16String());
    }
    void TearDown() override
    {
        m_Host = nullptr;
        // The control panel is destroyed before Detach takes the driver objects away, so no dialog
        // is left that could still refer to them.
        m_Control.reset();
        SetModalDialogDriver({});
        Detach();
        theApp.m_Language = 0;
        theApp.m_EnglishResource = nullptr;
        // A zero in the first element makes both path buffers empty strings.
        theApp.m_DataFolder[0] = theApp.m_DocumentsFolder[0] = 0;
    }
    // Both cameras without driver objects and with the settings the panels
    // edit back at 0.
    static void Detach()
    {
        // Also called between the cases of a loop, so that one case's driver or kind can't show up
        // in the next.
        for (CCameraContext& camera : theApp.m_Camera) {
            camera.m_pJ5.reset();
            camera.m_pUsb2.reset();
            camera.m_pRoic.reset();
            camera.m_Type = camera.m_Kind = 0;
            camera.m_CaptureMode = CAPTURE_STOPPED;
            camera.m_GlobalResetMode = camera.m_HdrMode = camera.m_Peltier = camera.m_TargetTemp = 0;
            camera.m_SensorTempOffset = camera.m_SensorTemp = 0.0;
            camera.m_SensorTempText.clear();
            camera.m_FpgaTempText.clear();
        }
    }
    // Camera 1 becomes a simulated camera of the family and kind; answers
    // are set before the panels ask.
    CCallRecorder* Attach(FAMILY family, int32_t kind, const std::vector<std::pair<std::string, double>>& answers = {})
    {
        // Returns the recorder of the driver's calls, or null for ROIC and NONE. In those two
        // families the answers are dropped, since there is no recorder to hold them.
        CCameraContext& camera = theApp.m_Camera[0];
        CCallRecorder* log = nullptr;
        if (family == FAMILY::J5)
            log = InstallSimJ5(camera, kind);
        else if (family == FAMILY::USB2)
            log = InstallSimUsb2(camera, kind);
        else if (family == FAMILY::ROIC)
            InstallRoic(camera, 0);
        // Written after the install, so both fields hold the kind asked for whichever family was
        // installed, and also when no driver was.
        camera.m_Kind = camera.m_Type = kind;
        for (const auto& [op, value] : answers)
            if (log)
                log->SetAnswer(op, value);
        return log;
    }
    // Item 7 of a control panel, left click: the image-settings host, kept
    // open while `body` runs, then closed with OK.
    void OpenHost(const std::function<void(CImageSetDlgBase&)>& body)
    {
        // A test may open the host several times; each call builds a new control panel and
        // destroys the one before it.
        m_Control = std::make_unique<CControlDlg>();
        m_Control->Create(&m_Env.m_Main);
        m_Control->resize(200, 2000);
        // The driver runs in place of the modal loop. A failed ASSERT inside body returns from
        // body alone, so OnOK still closes the host; a failed cast here leaves m_Host null and
        // body uncalled.
        SetModalDialogDriver([&](int32_t, QDialog& dialog) {
            auto* host = dynamic_cast<CImageSetDlgBase*>(&dialog);
            ASSERT_NE(host, nullptr);
            dialog.show();
            m_Host = host;
            body(*host);
            host->OnOK();
        });
        // The driver has to run inside this call, because the next line removes it again and it
        // holds body by reference.
        m_Control->OnItemAction(7, 0);
        SetModalDialogDriver({});
        m_Host = nullptr;
    }
    // Usable only inside the body given to OpenHost, as m_Host is null at other times. The same id
    // can occur in two panels, as 11022 does in the sensor temperature and offset panels, so the
    // position is needed too.
    template <class T>
    T* Control(int position, int id) const
    {
        return m_Host->m_Panels[position]->Control<T>(id);
    }
    // isVisibleTo asks whether the panel would be seen if the host were shown, so the answer
    // depends on the panel's own hiding and not on the state of the window on screen.
    bool Shown(int position) const { return m_Host->m_Panels[position]->isVisibleTo(m_Host); }
    // Picks an entry as a user would. setCurrentIndex alone doesn't emit activated, which Qt keeps
    // for user choices, so the signal is sent by hand. A text that isn't in the list fails the
    // test and leaves the list as it was.
    static void Choose(QComboBox* list, const QString& text)
    {
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
        emit list->activated(index);
    }

    CDialogTestEnvironment m_Env;
    CTempFolder m_Folder;
    std::unique_ptr<CResourceModule> m_English;
    std::unique_ptr<CControlDlg> m_Control;
    // Set by the driver in OpenHost for as long as the host is open; not owned.
    CImageSetDlgBase* m_Host = nullptr;
};

// Builds a panel with no host around it. Returning the base class gives every instantiation the
// same signature, which lets the test below keep them in one table of function pointers.
template <class Panel>
std::unique_ptr<CPartsBaseDlg> MakeBare()
{
    auto panel = std::make_unique<Panel>(nullptr);
    panel->Create();
    return panel;
}

TEST_F(PanelsTest, EachPanelAppliesToItsKindsAndAnswers)
{
    using MAKER = std::unique_ptr<CPartsBaseDlg> (*)();
    // In the order of the string below: frame rate, drive, cooler, sensor
    // temperature, offset, FPGA temperature, gain mode, shutter, global
    // reset, ROIC.
    const MAKER makers[] = {&MakeBare<CPartsFramerateDlg>,        &MakeBare<CPartsPertierVoltageDlg>,
                            &MakeBare<CPartsPertierDlg>,          &MakeBare<CPartsSensorTempDlg>,
                            &MakeBare<CPartsSensorTempOffsetDlg>, &MakeBare<CPartsFPGATempDlg>,
                            &MakeBare<CPartsHdrmodeDlg>,          &MakeBare<CPartsShutterModeDlg>,
                            &MakeBare<CPartsGlobalResetDlg>,      &MakeBare<CPartsROICDlg>};
    const std::vector<std::pair<std::string, double>> all = {
        {"IsShutterModeAvailable", 1},      {"IsGlobalResetAvailable", 1},      {"IsHdrModeAvailable", 1},
        {"IsPeltierAvailable", 1},          {"IsSensorTempControlAvailable", 1}, {"IsSensorTempOffsetAvailable", 1},
        {"IsFpgaTemperatureAvailable", 1}};
    // Each digit of shown stands for one maker, 1 for available. For J5 kind 13 with answers,
    // "0010111010" means cooler, offset, FPGA temperature, gain mode and global reset. Sensor
    // temperature stays 0 there although its query answers 1, so the kind counts as well as the
    // answer. Kind 16 has cooler and sensor temperature with no answers and even with no driver.
    struct {
        FAMILY family;
        int32_t kind;
        bool answers;  // every availability query answers 1
        const char* shown;
    } cases[] = {
        {FAMILY::ROIC, 2, false, "0000000001"},  {FAMILY::USB2, 3, false, "0100000000"},
        {FAMILY::USB2, 4, false, "0100000000"},  {FAMILY::USB2, 5, false, "0000000000"},
        {FAMILY::USB2, 6, false, "0100000000"},  {FAMILY::USB2, 17, false, "0100000000"},
        {FAMILY::J5, 13, true, "0010111010"},    {FAMILY::J5, 13, false, "0000000000"},
        {FAMILY::J5, 14, true, "0010111100"},    {FAMILY::J5, 14, false, "0000000000"},
        {FAMILY::J5, 16, false, "0011000000"},   {FAMILY::J5, 16, true, "0011111000"},
        {FAMILY::J5, 19, true, "0011111000"},    {FAMILY::J5, 19, false, "0000000000"},
        {FAMILY::J5, 24, true, "0010110010"},    {FAMILY::J5, 60, true, "0010111000"},
        {FAMILY::NONE, 16, false, "0011000000"}, {FAMILY::NONE, 24, true, "0000000000"},
        {FAMILY::USB2, 96, false, "0000000000"},
    };
    for (const auto& c : cases) {
        // Attached before the makers run, so each panel is created with the camera already in
        // place.
        Attach(c.family, c.kind, c.answers ? all : std::vector<std::pair<std::string, double>>{});
        std::string shown;
        for (MAKER make : makers)
            shown += make()->IsAvailable() ? '1' : '0';
        EXPECT_EQ(shown, c.shown) << c.kind << " " << c.answers;
        Detach();
    }
}

TEST_F(PanelsTest, TheDriveMonitorRunsForKinds3To6And17EvenWhenHidden)
{
    // Kind 5 is the hidden case: the table above gives it no drive panel, yet its timer must run.
    // Kinds 7 and 16 are the counterexamples, with the timer stopped and 16 on the other driver
    // family.
    for (int32_t kind : {3, 4, 5, 6, 17, 7, 16}) {
        CCallRecorder* log = Attach(kind == 16 ? FAMILY::J5 : FAMILY::USB2, kind, {{"GetPertierMonitor", 1600}});
        CPartsPertierVoltageDlg panel(nullptr);
        panel.Create();
        EXPECT_EQ(panel.m_Timer.isActive(), kind != 7 && kind != 16) << kind;
        // The interval is set for every kind, also where the timer never starts.
        EXPECT_EQ(panel.m_Timer.interval(), 500);
        // Called directly, so the test doesn't wait for the 500 ms to pass and can also try the
        // kinds whose timer is stopped.
        panel.OnTimer();
        // Kind 17 shows a temperature after the voltage, 3 to 6 the voltage alone. For 7 and 16
        // the label reads -1mV although the recorder was given 1600 as the monitor's answer.
        const QString expected = kind == 17 ? "1600mV 30.1C" : kind <= 6 ? "1600mV" : "-1mV";
        EXPECT_EQ(panel.Control<QLabel>(11004)->text(), expected) << kind;
        const std::vector<std::string> calls = log->Calls();
        // rfind with position 0 is a starts-with test. Monitoring may read from the camera but
        // must not send it any setting.
        EXPECT_TRUE(std::none_of(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("Set", 0) == 0; }))
            << kind;
        Detach();
    }
}

TEST_F(PanelsTest, GlobalResetOnKind24StopsChangesAndRestartsBothCameras)
{
    CCallRecorder* log = Attach(FAMILY::J5, 24, {{"IsGlobalResetAvailable", 1}});
    theApp.m_Camera[0].m_CaptureMode = CAPTURE_LIVE;
    theApp.m_Camera[1].m_CaptureMode = CAPTURE_TRIGGER;
    std::vector<std::string> events;
    // -1 marks that no reset message came, so a missing message can't pass for a capture mode.
    int32_t modesAtReset[2] = {-1, -1};
    // Merges driver calls and window messages into one ordered list. Calls made since the last
    // message are moved over before the message itself is added, which is why SetGlobalReset
    // appears between stop and reset. A call made after the last message would stay in the log and
    // not reach events.
    m_Env.m_Main.m_OnMessage = [&](uint32_t message, WPARAM) {
        for (const std::string& call : log->Calls())
            events.push_back(call);
        // Emptied after copying, so each call enters events once.
        log->ClearCalls();
        if (message == WM_STOP_CAPTURE) {
            events.push_back("stop");
            theApp.m_Camera[0].m_CaptureMode = CAPTURE_STOPPED;  // as the main window's stop does
            theApp.m_Camera[1].m_CaptureMode = CAPTURE_STOPPED;
        } else if (message == WM_RESET_CAPTURE) {
            events.push_back("reset");
            // The stop above has set both modes to CAPTURE_STOPPED, so finding LIVE and TRIGGER
            // here proves that they were remembered before the stop and put back before the reset
            // was announced.
            modesAtReset[0] = theApp.m_Camera[0].m_CaptureMode;
            modesAtReset[1] = theApp.m_Camera[1].m_CaptureMode;
        }
    };
    OpenHost([&](CImageSetDlgBase& host) {
        ASSERT_TRUE(Shown(kGlobalReset));
        // Drops what opening the host sent, so that the list below holds the click alone and can
        // be compared as a whole.
        log->ClearCalls();
        events.clear();
        Control<QCheckBox>(kGlobalReset, 11019)->click();
        EXPECT_EQ(events, (std::vector<std::string>{"stop", "SetGlobalReset(1)", "reset"}));
        EXPECT_EQ(modesAtReset[0], CAPTURE_LIVE);
        EXPECT_EQ(modesAtReset[1], CAPTURE_TRIGGER);
        EXPECT_EQ(theApp.m_Camera[0].m_GlobalResetMode, 1);

        events.clear();
        modesAtReset[0] = modesAtReset[1] = -1;
        // The host's button 11000 puts the settings back to their defaults. Other panels may send
        // calls of their own here, so the checks look for single events and their order instead of
        // comparing the whole list.
        host.findChild<QPushButton*>(QStringLiteral("11000"))->click();
        // The capture is stopped once for the whole reset to defaults, however many panels take
        // part.
        EXPECT_EQ(std::count(events.begin(), events.end(), "stop"), 1);
        const auto stop = std::find(events.begin(), events.end(), "stop");
        const auto reset = std::find(events.begin(), events.end(), "reset");
        const auto sent = std::find(events.begin(), events.end(), "SetGlobalReset(0)");
        // The last comparison is needed because a missing reset gives end(), and sent < end()
        // would hold. A missing stop or send already fails one of the first two.
        EXPECT_TRUE(stop < sent && sent < reset && reset != events.end());
        EXPECT_EQ(modesAtReset[0], CAPTURE_LIVE);
        EXPECT_EQ(modesAtReset[1], CAPTURE_TRIGGER);
        EXPECT_EQ(theApp.m_Camera[0].m_GlobalResetMode, 0);
        EXPECT_FALSE(Control<QCheckBox>(kGlobalReset, 11019)->isChecked());
    });
}

TEST_F(PanelsTest, GlobalResetOnKind13SendsNoMessageAndTriggeredCaptureLocksIt)
{
    CCallRecorder* log = Attach(FAMILY::J5, 13, {{"IsGlobalResetAvailable", 1}});
    theApp.m_Camera[0].m_CaptureMode = CAPTURE_LIVE;
    OpenHost([&](CImageSetDlgBase&) {
        // Clears the messages from opening the host, so only the click can produce a stop or a
        // reset.
        m_Env.m_Main.m_Messages.clear();
        Control<QCheckBox>(kGlobalReset, 11019)->click();
        EXPECT_EQ(log->LastCall(), "SetGlobalReset(1)");
        EXPECT_TRUE(m_Env.m_Main.Of(WM_STOP_CAPTURE).empty());
        EXPECT_TRUE(m_Env.m_Main.Of(WM_RESET_CAPTURE).empty());
    });
    // The mode is read when a host opens, so the lock is tried in a second opening. The box must
    // still show the check made in the first one, only greyed out.
    theApp.m_Camera[0].m_CaptureMode = CAPTURE_TRIGGER;
    OpenHost([&](CImageSetDlgBase&) {
        EXPECT_FALSE(Control<QCheckBox>(kGlobalReset, 11019)->isEnabled());
        EXPECT_TRUE(Control<QCheckBox>(kGlobalReset, 11019)->isChecked());
    });
}

TEST_F(PanelsTest, EnglishShutterListSwitchesTheModeAndAFailedQueryLocksIt)
{
    theApp.m_Language = 1;
    CCallRecorder* log = Attach(FAMILY::J5, 14, {{"IsShutterModeAvailable", 1}, {"GetShutterMode", 1}});
    // The answer tells whether the query worked, the output carries the mode. Here the query works
    // and reports 1, global shutter; further down the answer becomes 0 while the output stays 1,
    // and the list is locked with nothing selected.
    log->SetOutput("GetShutterMode", 1);
    OpenHost([&](CImageSetDlgBase&) {
        QComboBox* list = Control<QComboBox>(kShutter, 11016);
        ASSERT_TRUE(Shown(kShutter));
        EXPECT_EQ(list->currentText(), "Global shutter");
        EXPECT_TRUE(list->isEnabled());
        Choose(list, "Rolling shutter");
        // The number sent is the mode, 0 for rolling and 1 for global.
        EXPECT_EQ(log->LastCall(), "SetShutterMode(0)");
        Choose(list, "Global shutter");
        EXPECT_EQ(log->LastCall(), "SetShutterMode(1)");
    });
    log->SetAnswer("GetShutterMode", 0);
    OpenHost([&](CImageSetDlgBase&) {
        EXPECT_FALSE(Control<QComboBox>(kShutter, 11016)->isEnabled());
        EXPECT_EQ(Control<QComboBox>(kShutter, 11016)->currentIndex(), -1);
    });
}

TEST_F(PanelsTest, GainModeShowsTheCamerasModeAndSendsTheChosenOne)
{
    // This query has no separate output: its answer is the mode itself, with -1 for failure. Mode
    // 3 is "Mid Gain" and mode 1 "Low Gain", so the numbers are not list positions.
    CCallRecorder* log = Attach(FAMILY::J5, 14, {{"IsHdrModeAvailable", 1}, {"GetHdrMode", 3}});
    OpenHost([&](CImageSetDlgBase&) {
        QComboBox* list = Control<QComboBox>(kGainMode, 11014);
        ASSERT_TRUE(Shown(kGainMode));
        EXPECT_EQ(list->count(), 3);
        EXPECT_EQ(list->currentText(), "Mid Gain");
        EXPECT_EQ(theApp.m_Camera[0].m_HdrMode, 3);
        Choose(list, "Low Gain");
        EXPECT_EQ(log->LastCall(), "SetHdrMode(1)");
        EXPECT_EQ(theApp.m_Camera[0].m_HdrMode, 1);
        Choose(list, "Mid Gain");
        EXPECT_EQ(log->LastCall(), "SetHdrMode(3)");
        // Moves the list without the activated signal, so the list and the record disagree.
        // RefreshControls must then take the record's mode 3 and not the entry on show.
        list->setCurrentIndex(0);
        m_Host->m_Panels[kGainMode]->RefreshControls();
        EXPECT_EQ(list->currentText(), "Mid Gain");
    });
    // A failed query keeps the record's mode; kind 19 has no middle gain.
    theApp.m_Camera[0].m_HdrMode = 1;
    Attach(FAMILY::J5, 19, {{"IsHdrModeAvailable", 1}, {"GetHdrMode", -1}});
    OpenHost([&](CImageSetDlgBase&) {
        EXPECT_EQ(Control<QComboBox>(kGainMode, 11014)->count(), 2);
        // With no mode from the camera no entry is selected, although the record still holds 1.
        EXPECT_EQ(Control<QComboBox>(kGainMode, 11014)->currentIndex(), -1);
        EXPECT_EQ(theApp.m_Camera[0].m_HdrMode, 1);
    });
}

TEST_F(PanelsTest, TheHiddenFrameRatePanelShowsAnEmptyRange)
{
    // No answers are set, so the frame rate panel is hidden. It still exists in m_Panels, and its
    // controls can be read.
    Attach(FAMILY::J5, 19);
    OpenHost([&](CImageSetDlgBase&) {
        EXPECT_FALSE(Shown(kFrameRate));
        // The -1 values stand for limits that could not be read. The text is Japanese because
        // m_Language is 0 here.
        EXPECT_EQ(Control<QLabel>(kFrameRate, 14088)->text(), QString::fromUtf8("設定範囲：-1～-1"));
        EXPECT_EQ(Control<QLineEdit>(kFrameRate, 14087)->text(), "-1");
    });
}

TEST_F(PanelsTest, CoolerSwitchAndDriveSendAndStore)
{
    CCallRecorder* log = Attach(FAMILY::J5, 16, {{"GetPeltier", 1}});
    OpenHost([&](CImageSetDlgBase&) {
        QCheckBox* box = Control<QCheckBox>(kCooler, 11015);
        ASSERT_TRUE(Shown(kCooler));
        EXPECT_TRUE(box->isChecked());
        box->click();
        EXPECT_EQ(log->LastCall(), "SetPeltier(0)");
        EXPECT_EQ(theApp.m_Camera[0].m_Peltier, 0);
        box->click();
        EXPECT_EQ(log->LastCall(), "SetPeltier(1)");
        EXPECT_EQ(theApp.m_Camera[0].m_Peltier, 1);
        // Changes the record behind the panel's back. The last value sent was 1, so an unchecked
        // box after RefreshControls shows that it reads the record.
        theApp.m_Camera[0].m_Peltier = 0;
        m_Host->m_Panels[kCooler]->RefreshControls();
        EXPECT_FALSE(box->isChecked());
    });
    // Kind 3: the drive starts at the board's level; 300 is sent as 127.
    log = Attach(FAMILY::USB2, 3, {{"GetPertierVoltage", 40}});
    OpenHost([&](CImageSetDlgBase&) {
        ASSERT_TRUE(Shown(kDrive));
        EXPECT_FALSE(Shown(kCooler));
        QLineEdit* edit = Control<QLineEdit>(kDrive, 14056);
        EXPECT_EQ(edit->text(), "40");
        edit->setText("300");
        // The value goes out as soon as the text changes, already limited to 127, while the box
        // still reads 300.
        EXPECT_EQ(log->LastCall(), "SetPertierVoltage(127)");
        // setText doesn't emit editingFinished, so the end of typing is signalled by hand; only
        // then does the box take the limited value.
        emit edit->editingFinished();
        EXPECT_EQ(edit->text(), "127");
    });
}

TEST_F(PanelsTest, TemperaturePanelsFollowTheRecordAndSendTheTarget)
{
    CCallRecorder* log = Attach(FAMILY::J5, 16, {{"IsSensorTempOffsetAvailable", 1}, {"IsFpgaTemperatureAvailable", 1}});
    CCameraContext& camera = theApp.m_Camera[0];
    camera.m_TargetTemp = -10;
    camera.m_SensorTempText = u"-9.5 °C";
    camera.m_FpgaTempText = u"41.250 °C";
    // Rounded to one decimal this gives the same -9.5 as the text above, so both panels agree at
    // opening whichever field they read.
    camera.m_SensorTemp = -9.54;
    OpenHost([&](CImageSetDlgBase&) {
        ASSERT_TRUE(Shown(kSensorTemp) && Shown(kOffset) && Shown(kFpgaTemp));
        // These casts are unchecked and rely on the positions at the top; the typed pointers are
        // needed to reach m_Timer and OnTimer.
        auto* sensor = static_cast<CPartsSensorTempDlg*>(m_Host->m_Panels[kSensorTemp]);
        auto* offset = static_cast<CPartsSensorTempOffsetDlg*>(m_Host->m_Panels[kOffset]);
        auto* fpga = static_cast<CPartsFPGATempDlg*>(m_Host->m_Panels[kFpgaTemp]);
        EXPECT_EQ(sensor->m_Timer.interval(), 1000);
        EXPECT_TRUE(sensor->m_Timer.isActive() && offset->m_Timer.isActive() && fpga->m_Timer.isActive());
        EXPECT_EQ(Control<QLineEdit>(kSensorTemp, 11023)->text(), "-10");
        EXPECT_EQ(Control<QLabel>(kSensorTemp, 11022)->text(), QString::fromUtf8("-9.5 °C"));
        EXPECT_EQ(Control<QLabel>(kOffset, 11022)->text(), QString::fromUtf8("-9.5 °C"));
        EXPECT_EQ(Control<QLabel>(kFpgaTemp, 11026)->text(), QString::fromUtf8("41.250 °C"));
        EXPECT_EQ(Control<QLineEdit>(kOffset, 11033)->text(), "0.000");

        // Changing the text is enough to send and store the target; no button or end of editing is
        // involved.
        Control<QLineEdit>(kSensorTemp, 11023)->setText("-20");
        EXPECT_EQ(log->LastCall(), "SetSensorTemperature(-20)");
        EXPECT_EQ(camera.m_TargetTemp, -20);
        // A refresh shows the record's target and sends it again, also unchanged.
        for (int round = 0; round < 2; ++round) {
            camera.m_TargetTemp = 3;
            log->ClearCalls();
            sensor->RefreshControls();
            EXPECT_EQ(Control<QLineEdit>(kSensorTemp, 11023)->text(), "3");
            EXPECT_EQ(log->Calls(), std::vector<std::string>{"SetSensorTemperature(3)"});
        }

        camera.m_SensorTempText = u"-19.8 °C";
        camera.m_FpgaTempText.clear();
        // Now the number and the text differ on purpose. The sensor panel must show the text,
        // -19.8, while the offset panel formats the number to one decimal, so 21.06 becomes 21.1.
        camera.m_SensorTemp = 21.06;
        // The timers' work is called directly, which spares the test the 1000 ms wait.
        sensor->OnTimer();
        offset->OnTimer();
        fpga->OnTimer();
        EXPECT_EQ(Control<QLabel>(kSensorTemp, 11022)->text(), QString::fromUtf8("-19.8 °C"));
        EXPECT_EQ(Control<QLabel>(kOffset, 11022)->text(), QString::fromUtf8("21.1 °C"));
        EXPECT_EQ(Control<QLabel>(kFpgaTemp, 11026)->text(), "");
    });
}

TEST_F(PanelsTest, OffsetIsTakenOnTheButtonAndDefaultsToTheCamerasOwn)
{
    CCallRecorder* log = Attach(FAMILY::J5, 19, {{"IsSensorTempOffsetAvailable", 1}});
    CCameraContext& camera = theApp.m_Camera[0];
    CMessageBoxRecorder boxes;
    OpenHost([&](CImageSetDlgBase& host) {
        ASSERT_TRUE(Shown(kOffset));
        QLineEdit* edit = Control<QLineEdit>(kOffset, 11033);
        QPushButton* apply = Control<QPushButton>(kOffset, 11034);
        edit->setText("1.5");
        apply->click();
        EXPECT_EQ(camera.m_SensorTempOffset, 1.5);
        EXPECT_EQ(boxes.Count(), 0u);
        // Text that is not a number stores 0.0 in place of the earlier 1.5 and brings up one
        // message box. The count covers the whole test, so 1 also confirms that the valid entry
        // raised none.
        edit->setText("abc");
        apply->click();
        EXPECT_EQ(camera.m_SensorTempOffset, 0.0);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, theApp.LoadText(16090));

        log->SetAnswer("GetSensorTempOffset", 1);
        // The default is the offset reported by the camera: answer 1 says the query worked, and
        // the output 2.25 goes into both the record and the box.
        log->SetOutput("GetSensorTempOffset", 2.25);
        host.findChild<QPushButton*>(QStringLiteral("11000"))->click();
        EXPECT_EQ(camera.m_SensorTempOffset, 2.25);
        EXPECT_EQ(edit->text(), "2.25");
        log->SetAnswer("GetSensorTempOffset", 0);
        // A value other than 0 makes the fallback visible: when the query fails, the default is 0,
        // not the offset stored last.
        camera.m_SensorTempOffset = 7.0;
        host.findChild<QPushButton*>(QStringLiteral("11000"))->click();
        EXPECT_EQ(camera.m_SensorTempOffset, 0.0);
        EXPECT_EQ(edit->text(), "0");
    });
}

TEST_F(PanelsTest, AppliedRoicSettingsReachTheBoardBeforeTheNextFrame)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    CNoWaits noWaits;
    CSimRoicBoard board;
    CRoicPorts ports{{board.PortPath()}};
    CRoic64Sdk* roic = InstallRoic(theApp.m_Camera[0], 1);
    theApp.m_Camera[0].m_Type = CAMKIND_QK75REDE_ROIC;
    ASSERT_EQ(roic->Open(0), 0);
    ASSERT_EQ(roic->StartCapture(), 0);
    // Two frames show that the capture loop is running, so the settings below are applied in the
    // middle of a capture and not before its start.
    ASSERT_TRUE(WaitUntil([&] { return board.FramesSent() >= 2; }));
    OpenHost([&](CImageSetDlgBase&) {
        ASSERT_TRUE(Shown(kRoic));
        QLineEdit* exposure = Control<QLineEdit>(kRoic, 11043);
        EXPECT_EQ(exposure->text(), "2");
        EXPECT_EQ(Control<QComboBox>(kRoic, 11036)->currentText(), QString::fromUtf8("標準"));
        EXPECT_EQ(Control<QComboBox>(kRoic, 11037)->itemText(2), QString::fromUtf8("安定"));
        EXPECT_FALSE(Control<QComboBox>(kRoic, 11041)->isVisibleTo(m_Host));
        exposure->setText("123");
        // Index 2 of this list goes out as the stability bytes 1, 0, and index 1 of list 11040 as
        // the skimming byte 1.
        Control<QComboBox>(kRoic, 11036)->setCurrentIndex(2);
        Control<QComboBox>(kRoic, 11040)->setCurrentIndex(1);
        // Counted before the click. Two more requests are awaited because the first may have been
        // on its way before the new settings were taken up.
        const int32_t requests = board.Requests();
        Control<QPushButton>(kRoic, 11035)->click();
        // 123 is limited to 99, and the box is corrected to what is sent, the two digits 9 and 9.
        EXPECT_EQ(exposure->text(), "99");
        ASSERT_TRUE(WaitUntil([&] { return board.Requests() >= requests + 2; }));
    });
    // Capture ends before the events are copied, so the list checked below is complete.
    roic->StopCapture();
    const std::vector<std::string> events = board.Events();
    // Bytes 9, 9, 0, 0, skimming 1, 0, 0, stability 1, 0, response 0, 0.
    const std::string sent = "register 50 20 01 20 00 20 00 20 00 20 4C 20 09 20 09 20 00 20 00 20 43 20 01 20 00 "
                             "20 00 20 01 20 00 20 00 20 00 20 00 20";
    const auto at = std::find(events.begin(), events.end(), sent);
    ASSERT_NE(at, events.end());
    // The register write must stand directly between a frame's announce and its request, so the
    // frame then asked for already follows the new settings.
    EXPECT_EQ(*(at - 1), "announce");
    EXPECT_EQ(*(at + 1), "request");
}

}  // namespace
}  // namespace zmtest
