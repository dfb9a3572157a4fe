// The exposure, gain and black-level panels: which cameras they apply to,
// and what reaches the simulated camera through an image-settings host
// opened from the control panel, with the controls found by their ids.
#include "app/ModelSettings.h"
#include "dialogs/ControlDlg.h"
#include "dialogs/ImageSetDlgBase.h"
#include "dialogs/ImageWindowLookup.h"
#include "dialogs/ModalDialogRunner.h"
#include "dialogs/PartsBlackLevelDlg.h"
#include "dialogs/PartsColorGainDlg.h"
#include "dialogs/PartsExposureDlg.h"
#include "dialogs/PartsExposureSelectDlg.h"
#include "dialogs/PartsExposureSetDlg.h"
#include "dialogs/PartsExposureUnitDlg.h"
#include "dialogs/PartsGainDlg.h"
#include "dialogs/PartsGainGroupboxDlg.h"
#include "dialogs/PartsGainPGADlg.h"
#include "dialogs/PartsLongexposureDlg.h"
#include "dialogs/PartsShortExposureModeDlg.h"
#include "platform/TickCount.h"
#include "platform/WideText.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/ImageSettingsItem.h"
#include "tests/dialogs/PanelTestCamera.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TempFolder.h"
#include "view/ImageDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace zmtest {
namespace {

// Positions of the panels in the host's m_Panels. The tests index that array with them, so the
// values must follow the host's own order.
enum : int {
    kGain = 3,
    kGainGroup = 4,
    kColorGain = 5,
    kExposure = 6,
    kExposureSet = 7,
    kExposureSelect = 8,
    kExposureUnit = 9,
    kLongExposure = 10,
    kShortExposure = 11,
    kBlackLevel = 18,
    kPga = 19,
};

// Looks a control up by its id, which is its object name in decimal: 14047 is found as "14047".
// The search covers all descendants, and the result is null when none has both that name and the
// type T.
template <class T>
T* Find(QWidget* parent, int id)
{
    return parent->findChild<T*>(QString::number(id));
}

// rfind with position 0 can match only at the start, so "WriteFpgaRegister" finds that call
// whatever its arguments are.
bool Sent(const CCallRecorder& log, const std::string& prefix)
{
    const std::vector<std::string> calls = log.Calls();
    return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

// The calls that change the camera (setters and register writes).
std::vector<std::string> Changes(const CCallRecorder& log)
{
    // Order and full call text are kept, so a test can compare the result with
    // "SetGlobalGain(55)". Queries such as "Get..." and "Is..." drop out.
    std::vector<std::string> changes;
    for (const std::string& call : log.Calls())
        if (call.rfind("Set", 0) == 0 || call.rfind("Write", 0) == 0)
            changes.push_back(call);
    return changes;
}

// Reads a simulated register directly. The value starts at 0, so the result is defined even when
// Read leaves it untouched.
uint32_t At(const CSimMemory& memory, uint32_t address)
{
    uint32_t value = 0;
    memory.Read(address, &value);
    return value;
}

// Replaces the whole text as a user's edit would. insert drops the selection and puts in the new
// text before it signals, so a panel sees no empty text in between, and it emits textEdited, which
// setText does not. An empty text simply clears the edit.
void Type(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    edit->insert(text);
}

// Runs the panels against a simulated camera in the first slot of theApp. A test attaches a J5 or
// USB2 camera, sets its answers, opens the host with OpenHost and then checks the recorded calls
// and the camera record. Answers belong before OpenHost, because the panels query the camera while
// they are set up.
class ExposureGainPanelsTest : public testing::Test {
protected:
    void SetUp() override
    {
        CopyText(theApp.m_DataFolder, QString::fromStdString(m_Folder.Path() + "/").toStdU16String());
        // Replaces the stopped mode that m_Env set in its constructor, which runs before SetUp.
        Camera().m_CaptureMode = CAPTURE_LIVE;
        Camera().m_AutoIris = 0;
        // With 2 the colour gain controls are enabled; the colour gain test shows that 0 and 1
        // disable them.
        Camera().m_Color = 2;
    }
    void TearDown() override
    {
        // The control panel goes first, while the camera and the hooks it may use are still in
        // place.
        m_Panel.reset();
        SetModalDialogDriver({});
        // The hooks are global and outlive the test. The long exposure test's lookup returns a
        // window local to its body, which is already destroyed here.
        SetImageWindowLookup(nullptr);
        SetTickSource(nullptr);
        CCameraContext& camera = Camera();
        // A test may end with either camera attached; resetting the empty pointer does nothing.
        camera.m_pJ5.reset();
        camera.m_pUsb2.reset();
        camera.m_Type = camera.m_Kind = 0;
        camera.m_CaptureMode = CAPTURE_STOPPED;
        camera.m_AutoIris = 0;
        camera.m_LongExpFlg = 0;
        theApp.m_DataFolder[0] = 0;
    }
    static CCameraContext& Camera() { return theApp.m_Camera[0]; }
    // The camera record holds the simulated camera. The returned pointer serves to set answers and
    // read the log, and must not be used once m_pJ5 is reset.
    CPanelJ5Camera* AttachJ5(int32_t kind)
    {
        CPanelJ5Camera* sim = InstallInto<CPanelJ5Camera>(Camera(), Camera().m_pJ5, kind);
        Camera().m_Type = kind;
        return sim;
    }
    CSimUsb2Camera* AttachUsb2(int32_t kind)
    {
        CSimUsb2Camera* sim = InstallSimUsb2(Camera(), kind);
        Camera().m_Type = kind;
        return sim;
    }
    // Item 7 of the control panel, left click: driver works in the host,
    // which then ends with Cancel unless the driver ended it.
    void OpenHost(const std::function<void(CImageSetDlgBase&)>& driver)
    {
        RunImageSettingsItem(m_Panel, &m_Env.m_Main, 0, [&](int32_t, QDialog& dialog) {
            // A failed ASSERT leaves only this lambda, not the test, so the driver is skipped and
            // the test goes on after OpenHost.
            auto* host = dynamic_cast<CImageSetDlgBase*>(&dialog);
            ASSERT_NE(host, nullptr);
            dialog.show();
            driver(*host);
            // A driver that leaves the dialog open has it ended through OnOK; one that closed it
            // itself must not have it ended twice.
            if (dialog.isVisible())
                host->OnOK();
        });
    }

    // The order of these members matters: m_Env is built first and destroyed last, so m_Main
    // outlives the control panel opened with it.
    CDialogTestEnvironment m_Env;
    CTempFolder m_Folder;
    std::unique_ptr<CControlDlg> m_Panel;
};

// ---- which cameras the panels apply to -------------------------------------------------------

TEST_F(ExposureGainPanelsTest, EachPanelAppliesToItsKindsAndAnswers)
{
    // Each row gives a kind, its interface, the camera's answers and the positions that must be
    // available. The two rows of kind 60 show that the kind alone does not decide: with
    // IsExposureSecAvailable at 1 the unit panel takes the place of the plain exposure panel, and
    // without IsColorSensor the colour gains go. kExposureSelect stands in no row, so it must be
    // unavailable in all of them.
    struct {
        int32_t kind;
        bool j5;
        std::map<std::string, double> answers;
        std::vector<int> available;  // of the eleven positions
    } cases[] = {
        {60, true, {{"IsColorSensor", 1}}, {kGainGroup, kColorGain, kExposure}},
        {60, true,
         {{"IsExposureSecAvailable", 1}, {"IsShortExposureModeAvailable", 1}, {"IsPgaGainAvailable", 1},
          {"IsBlackLevelAvailable", 1}},
         {kGainGroup, kExposureUnit, kShortExposure, kBlackLevel, kPga}},
        {14, true, {}, {kExposureSet}},
        {16, true, {}, {kGain, kExposure}},
        {19, true, {{"IsBlackLevelAvailable", 1}}, {kGain, kExposure, kBlackLevel}},
        {3, false, {}, {kExposure, kLongExposure}},
        {4, false, {}, {kExposure, kLongExposure}},
        {22, false, {{"IsExposureSecondsSupported", 1}}, {kGain, kExposureUnit}},
        {22, false, {}, {kGain, kExposure}},
        {84, false, {}, {kGainGroup, kColorGain, kExposure, kBlackLevel}},
        {96, false, {}, {kGainGroup, kColorGain, kExposure}},
        {28, false, {}, {}},
    };
    // Entry i belongs to entry i of panels below, so a panel added to one list needs the same
    // place in the other.
    const int positions[] = {kGain,           kGainGroup,     kColorGain,   kExposure,      kExposureSet, kExposureSelect,
                             kExposureUnit,   kLongExposure,  kShortExposure, kBlackLevel, kPga};
    for (const auto& c : cases) {
        // The two functions return different pointer types; the cast gives the conditional a
        // common one.
        CCallRecorder* log = c.j5 ? static_cast<CCallRecorder*>(AttachJ5(c.kind)) : AttachUsb2(c.kind);
        for (const auto& [op, value] : c.answers)
            log->SetAnswer(op, value);
        QWidget parent;
        // The panels have both a parent and a unique_ptr. They are declared after parent and so
        // destroyed before it, which takes them off its child list and prevents a second delete.
        const std::unique_ptr<CPartsBaseDlg> panels[] = {
            std::make_unique<CPartsGainDlg>(&parent),           std::make_unique<CPartsGainGroupboxDlg>(&parent),
            std::make_unique<CPartsColorGainDlg>(&parent),      std::make_unique<CPartsExposureDlg>(&parent),
            std::make_unique<CPartsExposureSetDlg>(&parent),    std::make_unique<CPartsExposureSelectDlg>(&parent),
            std::make_unique<CPartsExposureUnitDlg>(&parent),   std::make_unique<CPartsLongexposureDlg>(&parent),
            std::make_unique<CPartsShortExposureModeDlg>(&parent), std::make_unique<CPartsBlackLevelDlg>(&parent),
            std::make_unique<CPartsGainPGADlg>(&parent),
        };
        for (size_t i = 0; i < std::size(positions); ++i) {
            const bool expected = std::count(c.available.begin(), c.available.end(), positions[i]) != 0;
            EXPECT_EQ(panels[i]->IsAvailable() != 0, expected) << "kind " << c.kind << " position " << positions[i];
        }
        // Rows switch between the interfaces, so both pointers are emptied to leave the next row's
        // camera as the only one.
        Camera().m_pJ5.reset();
        Camera().m_pUsb2.reset();
    }
}

TEST_F(ExposureGainPanelsTest, TheTwoGlobalGainPanelsNeverApplyToOneKind)
{
    QWidget parent;
    CPartsGainDlg gain(&parent);
    CPartsGainGroupboxDlg grouped(&parent);
    // No simulated camera is attached here, so the choice has to come from m_Kind alone. The two
    // checks together mean that a kind outside the list below has exactly one of the panels, as 19
    // has the plain one and 60 the grouped one, while 14 has neither.
    for (int32_t kind = 0; kind <= 141; ++kind) {
        Camera().m_Kind = kind;
        EXPECT_FALSE(gain.IsAvailable() && grouped.IsAvailable()) << kind;
        const bool neither = kind <= 6 || kind == 14 || kind == 17 || kind == 24 || kind == 28 || kind == 32
                             || kind == 129 || kind == 130;
        EXPECT_EQ(!gain.IsAvailable() && !grouped.IsAvailable(), neither) << kind;
    }
}

// ---- exposure ------------------------------------------------------------------------------------

TEST_F(ExposureGainPanelsTest, SecondsAreTypedInTheChosenUnit)
{
    CPanelJ5Camera* sim = AttachJ5(60);
    sim->SetAnswer("IsExposureSecAvailable", 1);
    // These queries have two results: the answer 1 says that the query succeeded, and the output
    // is the value it hands back, here in seconds.
    for (const char* op : {"GetExposureSecMin", "GetExposureSecMax", "GetExposureSec"})
        sim->SetAnswer(op, 1);
    // 0.00002 s and 2.0 s become the 20μs and 2s of the range label. 0.0005 s appears as 500 in μs
    // and as 0.500 in ms.
    sim->SetOutput("GetExposureSecMin", 0.00002);
    sim->SetOutput("GetExposureSecMax", 2.0);
    sim->SetOutput("GetExposureSec", 0.0005);
    OpenHost([&](CImageSetDlgBase& host) {
        CPartsBaseDlg* panel = host.m_Panels[kExposureUnit];
        // isVisibleTo tells whether the panel itself is hidden within the host, apart from whether
        // the host is on the screen.
        ASSERT_TRUE(panel->isVisibleTo(&host));
        auto* units = Find<QComboBox>(panel, 11025);
        auto* edit = Find<QLineEdit>(panel, 14047);
        ASSERT_EQ(units->count(), 3);
        EXPECT_EQ(units->itemText(0), QString::fromUtf8("μs"));
        EXPECT_EQ(units->itemText(1), QStringLiteral("ms"));
        EXPECT_EQ(units->itemText(2), QStringLiteral("s"));
        EXPECT_EQ(units->currentIndex(), 0);
        EXPECT_EQ(edit->text(), QStringLiteral("500"));
        EXPECT_EQ(Find<QLabel>(panel, 11027)->text(), QString::fromUtf8("設定範囲：20μs～2s"));
        // With input methods off, typed keys reach the number edit directly instead of being
        // composed first.
        EXPECT_FALSE(edit->testAttribute(Qt::WA_InputMethodEnabled));

        sim->ClearCalls();
        // setCurrentIndex does not emit activated, which stands for a choice by the user, so the
        // test emits it by hand.
        units->setCurrentIndex(1);
        emit units->activated(1);
        // A new unit converts the shown text only; the exposure is the same and nothing may be
        // sent.
        EXPECT_EQ(edit->text(), QStringLiteral("0.500"));
        EXPECT_TRUE(Changes(*sim).empty()) << sim->LastCall();

        Type(edit, QStringLiteral("0.5"));
        // 0.5 ms is sent as 0.0005, since the call takes seconds whatever unit is chosen. It goes
        // out once, although the camera already reported that value.
        EXPECT_EQ(Changes(*sim), std::vector<std::string>{"SetExposureSec(0.0005)"});
        EXPECT_DOUBLE_EQ(Camera().m_ExposureEx, 0.0005);

        // Without a selected unit a typed text goes nowhere.
        units->setCurrentIndex(-1);
        sim->ClearCalls();
        Type(edit, QStringLiteral("7"));
        EXPECT_TRUE(Changes(*sim).empty()) << sim->LastCall();
    });
}

TEST_F(ExposureGainPanelsTest, TheSetButtonAloneSendsTheExposureOfKind14)
{
    CPanelJ5Camera* sim = AttachJ5(CAMKIND_Q57ZELT_J5);
    sim->SetAnswer("GetExposureTimeUsMax", 20000);
    Camera().m_Exposure = 100;
    OpenHost([&](CImageSetDlgBase& host) {
        CPartsBaseDlg* panel = host.m_Panels[kExposureSet];
        ASSERT_TRUE(panel->isVisibleTo(&host));
        EXPECT_FALSE(host.m_Panels[kExposure]->isVisibleTo(&host));
        sim->ClearCalls();
        // Until the button is clicked the typed value stays in the panel: slider and label follow
        // it, while the record keeps 100 and the camera gets nothing.
        Type(Find<QLineEdit>(panel, 14047), QStringLiteral("3000"));
        EXPECT_EQ(Find<QSlider>(panel, 14046)->value(), 3000);
        // The label counts in steps of 0.1 ms: 3000 steps are 300.0 ms, and 1000 / 300 gives the
        // 1/3.33 s.
        EXPECT_EQ(Find<QLabel>(panel, 11012)->text(), QString::fromUtf8("1/3.33秒  300.0ミリ秒"));
        EXPECT_TRUE(Changes(*sim).empty()) << sim->LastCall();
        EXPECT_EQ(Camera().m_Exposure, 100);
        Find<QPushButton>(panel, 11018)->click();
        EXPECT_EQ(Changes(*sim), std::vector<std::string>{"SetExposureTimeUs(3000)"});
        EXPECT_EQ(Camera().m_Exposure, 3000);
    });
}

TEST_F(ExposureGainPanelsTest, ShortExposureModeOnAtSetUpDisablesTheExposurePanels)
{
    CPanelJ5Camera* sim = AttachJ5(60);
    sim->SetAnswer("IsShortExposureModeAvailable", 1);
    // The answer 1 means that the query succeeded, the output 1 that the mode is on.
    sim->SetAnswer("GetShortExposureMode", 1);
    sim->SetOutput("GetShortExposureMode", 1);
    sim->SetAnswer("GetExposureTimeUsMax", 20000);
    OpenHost([&](CImageSetDlgBase& host) {
        CPartsBaseDlg* exposure = host.m_Panels[kExposure];
        auto* box = Find<QCheckBox>(host.m_Panels[kShortExposure], 14080);
        EXPECT_TRUE(box->isChecked());
        // No click has happened yet, so the mode read at set-up must itself have disabled these
        // controls.
        for (int id : {14046, 14047, 14048})
            EXPECT_FALSE(Find<QWidget>(exposure, id)->isEnabled()) << id;
        sim->ClearCalls();
        // The box was checked, so this click switches the mode off, and the controls of the other
        // panel must come back while the host stays open.
        box->click();
        EXPECT_EQ(Changes(*sim), std::vector<std::string>{"SetShortExposureMode(0)"});
        for (int id : {14046, 14047, 14048})
            EXPECT_TRUE(Find<QWidget>(exposure, id)->isEnabled()) << id;
    });
}

TEST_F(ExposureGainPanelsTest, LongExposureFlipsOnlyItsBitAndMarksTheWindow)
{
    // The hooks are lambdas that capture nothing, so the values they return have to sit in
    // statics.
    static uint32_t s_Now = 0;
    SetTickSource([] { return s_Now; });
    static CImageDlg* s_Window = nullptr;
    CImageDlg window;
    s_Window = &window;
    SetImageWindowLookup([](int32_t) { return s_Window; });
    for (int32_t kind : {CAMKIND_Y26ZELT, CAMKIND_Y42ZELT}) {
        CSimUsb2Camera* sim = AttachUsb2(kind);
        // 0xF5 is 1111 0101 with bit 3 clear. Switching on must set just that bit and give 0xFD,
        // 1111 1101; switching off must bring back 0xF5 with the other bits untouched.
        sim->fpga.Write(0x14, 0xF5);
        Camera().m_LongExpFlg = 0;
        Camera().m_LongExpTime = 2500;
        // Starts at 1 so that its clearing on switching off can be seen.
        window.m_LongExpPending = 1;
        // The clock stands still, so the start mark in the window can be compared exactly.
        s_Now = 50000;
        OpenHost([&](CImageSetDlgBase& host) {
            CPartsBaseDlg* panel = host.m_Panels[kLongExposure];
            ASSERT_TRUE(panel->isVisibleTo(&host));
            EXPECT_EQ(Find<QLineEdit>(panel, 14053)->text(), QStringLiteral("2500"));
            auto* box = Find<QCheckBox>(panel, 11009);
            box->click();
            EXPECT_EQ(At(sim->fpga, 0x14), 0xFDu) << kind;
            EXPECT_EQ(Camera().m_LongExpFlg, 1);
            EXPECT_EQ(window.m_LongExpStart.load(), 50000u);
            box->click();
            EXPECT_EQ(At(sim->fpga, 0x14), 0xF5u) << kind;
            // Switching off takes back the start mark and the pending state as well, so 0 means
            // that no long exposure is running.
            EXPECT_EQ(window.m_LongExpStart.load(), 0u);
            EXPECT_EQ(window.m_LongExpPending.load(), 0);

            // A register that cannot be read is reported and not written.
            CMessageBoxRecorder boxes;
            sim->fpga.Fail(0x14);
            sim->ClearCalls();
            box->click();
            ASSERT_EQ(boxes.Count(), 1u);
            EXPECT_EQ(boxes.Calls()[0].text, QStringLiteral("Fpga_ReadRegister"));
            EXPECT_FALSE(Sent(*sim, "WriteFpgaRegister")) << sim->LastCall();
            // This third click checks the box again, and the flag follows it even though the
            // register was left alone.
            EXPECT_EQ(Camera().m_LongExpFlg, 1);
        });
        // The next kind gets a new camera, without the read failure set above.
        Camera().m_pUsb2.reset();
    }
}

// ---- gains -------------------------------------------------------------------------------------------

TEST_F(ExposureGainPanelsTest, WhileTheIrisDrivesTheGainATypedGainIsOnlyStored)
{
    // Set before the host opens, because the gain panel decides at set-up whether its timer runs.
    Camera().m_AutoIris = 2;
    CPanelJ5Camera* sim = AttachJ5(19);
    sim->SetAnswer("GetGlobalGainMax", 400);
    sim->SetAnswer("GetExposureTimeUsMax", 20000);
    OpenHost([&](CImageSetDlgBase& host) {
        auto* gain = dynamic_cast<CPartsGainDlg*>(host.m_Panels[kGain]);
        ASSERT_TRUE(gain->isVisibleTo(&host));
        // In this mode the gain can change without the user, so the gain panel polls it. The
        // exposure panels have nothing to follow and leave their timers off.
        EXPECT_TRUE(gain->TimerRunning());
        EXPECT_FALSE(dynamic_cast<CPartsExposureDlg*>(host.m_Panels[kExposure])->TimerRunning());
        EXPECT_FALSE(dynamic_cast<CPartsExposureUnitDlg*>(host.m_Panels[kExposureUnit])->TimerRunning());
        sim->ClearCalls();
        Type(Find<QLineEdit>(gain, 14032), QStringLiteral("77"));
        EXPECT_EQ(Camera().m_GlobalGain, 77);
        EXPECT_EQ(Find<QSlider>(gain, 14031)->value(), 77);
        EXPECT_TRUE(Changes(*sim).empty()) << sim->LastCall();
        // The panel follows the gain the iris sets.
        Camera().m_GlobalGain = 90;
        // qWaitFor processes events while it waits, which lets the panel's timer fire. It returns
        // as soon as the text matches, so 5000 ms is only the limit.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Find<QLineEdit>(gain, 14032)->text() == "90"; }, 5000));
        // Showing a followed gain must not count as typing, or the panel would send the iris's own
        // value back to the camera.
        EXPECT_TRUE(Changes(*sim).empty()) << sim->LastCall();
    });
    // m_AutoIris is still 2 here. The grouped gain panel of kind 60 sends a typed gain all the
    // same, unlike the plain panel of kind 19.
    Camera().m_pJ5.reset();
    sim = AttachJ5(60);
    sim->SetAnswer("GetGlobalGainMax", 400);
    OpenHost([&](CImageSetDlgBase& host) {
        CPartsBaseDlg* grouped = host.m_Panels[kGainGroup];
        ASSERT_TRUE(grouped->isVisibleTo(&host));
        sim->ClearCalls();
        Type(Find<QLineEdit>(grouped, 14032), QStringLiteral("55"));
        EXPECT_EQ(Changes(*sim), std::vector<std::string>{"SetGlobalGain(55)"});
    });
}

TEST_F(ExposureGainPanelsTest, ColourGainsSendChangesOnlyAndFollowTheEnableRule)
{
    CSimUsb2Camera* sim = AttachUsb2(96);
    // Element 1 of the gains belongs to slider 14037 and edit 14038.
    Camera().m_ColorGain[1] = 20;
    OpenHost([&](CImageSetDlgBase& host) {
        CPartsBaseDlg* panel = host.m_Panels[kColorGain];
        ASSERT_TRUE(panel->isVisibleTo(&host));
        for (int id = 14034; id <= 14045; ++id)
            EXPECT_TRUE(Find<QWidget>(panel, id)->isEnabled()) << id;
        sim->ClearCalls();
        // 20 equals the stored gain and is not sent; 21 differs, so it is stored, moves the slider
        // and reaches the camera.
        Type(Find<QLineEdit>(panel, 14038), QStringLiteral("20"));
        EXPECT_TRUE(Changes(*sim).empty()) << sim->LastCall();
        Type(Find<QLineEdit>(panel, 14038), QStringLiteral("21"));
        EXPECT_EQ(Camera().m_ColorGain[1], 21);
        EXPECT_EQ(Find<QSlider>(panel, 14037)->value(), 21);
        EXPECT_FALSE(Changes(*sim).empty());
    });
    // The host is opened again for each value, so the panel is set up with it.
    for (int32_t color : {0, 1}) {
        Camera().m_Color = color;
        OpenHost([&](CImageSetDlgBase& host) {
            for (int id = 14034; id <= 14045; ++id)
                EXPECT_FALSE(Find<QWidget>(host.m_Panels[kColorGain], id)->isEnabled()) << color << " " << id;
        });
    }
}

// Typed values reach the camera within its range and the record keeps what
// it got; a text that is no number (an emptied edit) changes nothing.
TEST_F(ExposureGainPanelsTest, TypedValuesKeepWithinTheCamerasRangeAndNoNumberChangesNothing)
{
    CPanelJ5Camera* sim = AttachJ5(60);
    sim->SetAnswer("GetGlobalGainMax", 400);
    sim->SetAnswer("GetExposureTimeUsMin", 10);
    sim->SetAnswer("GetExposureTimeUsMax", 20000);
    Camera().m_GlobalGain = 30;
    Camera().m_Exposure = 500;
    struct TYPEDCASE {
        int panel;
        int editId;
        const char* typed;
        // Names the field of the camera record that the case checks; Camera().*c.setting below
        // reads it.
        int32_t CCameraContext::*setting;
        int32_t kept;
        std::vector<std::string> sent;
    };
    // The cases run in order in one host and build on each other: the empty text keeps 400 because
    // the case before it left 400. Values outside the range move to its nearest end, so 500
    // becomes 400 and -3 becomes 10. 99999999999 does not fit in 32 bits and must still end at
    // 20000 instead of wrapping round.
    const TYPEDCASE cases[] = {
        {kGainGroup, 14032, "500", &CCameraContext::m_GlobalGain, 400, {"SetGlobalGain(400)"}},
        {kGainGroup, 14032, "", &CCameraContext::m_GlobalGain, 400, {}},
        {kGainGroup, 14032, "-7", &CCameraContext::m_GlobalGain, 0, {"SetGlobalGain(0)"}},
        {kExposure, 14047, "99999999999", &CCameraContext::m_Exposure, 20000, {"SetExposureTimeUs(20000)"}},
        {kExposure, 14047, "", &CCameraContext::m_Exposure, 20000, {}},
        {kExposure, 14047, "-3", &CCameraContext::m_Exposure, 10, {"SetExposureTimeUs(10)"}},
    };
    OpenHost([&](CImageSetDlgBase& host) {
        for (const TYPEDCASE& c : cases) {
            CPartsBaseDlg* panel = host.m_Panels[c.panel];
            ASSERT_TRUE(panel->isVisibleTo(&host)) << c.panel;
            sim->ClearCalls();
            Type(Find<QLineEdit>(panel, c.editId), QString::fromUtf8(c.typed));
            EXPECT_EQ(Camera().*c.setting, c.kept) << c.typed;
            EXPECT_EQ(Changes(*sim), c.sent) << c.typed;
        }
    });
    Camera().m_pJ5.reset();
    // A colour gain of a USB2 camera whose channels go to 63.
    CSimUsb2Camera* usb2 = AttachUsb2(96);
    Camera().m_ColorGain[1] = 20;
    OpenHost([&](CImageSetDlgBase& host) {
        CPartsBaseDlg* panel = host.m_Panels[kColorGain];
        usb2->ClearCalls();
        // An emptied edit is not read as 0, so the gain stays at 20.
        Type(Find<QLineEdit>(panel, 14038), QStringLiteral(""));
        EXPECT_EQ(Camera().m_ColorGain[1], 20);
        EXPECT_TRUE(Changes(*usb2).empty()) << usb2->LastCall();
        Type(Find<QLineEdit>(panel, 14038), QStringLiteral("300"));
        EXPECT_EQ(Camera().m_ColorGain[1], 63);
    });
}

TEST_F(ExposureGainPanelsTest, PgaEntriesKeepTheirIndexes)
{
    CPanelJ5Camera* sim = AttachJ5(60);
    sim->SetAnswer("IsPgaGainAvailable", 1);
    sim->SetAnswer("GetPgaGainMin", 0);
    sim->SetAnswer("GetPgaGainMax", 3);
    // Positions in the box and PGA indexes part here: positions 0, 1 and 2 hold indexes 0, 2 and
    // 3.
    sim->m_PgaLabels = {{0, u"0.66"}, {2, u"2.0"}, {3, u"4.0"}};  // index 1 has no label
    // The query of the first box succeeds with index 2, which sits at position 1. None is set up
    // for the second box, so it shows its first entry.
    sim->SetAnswer("GetPgaGain", 1);
    sim->SetOutput("GetPgaGain", 2);
    sim->SetAnswer("GetPgaGainDefault", 3);
    sim->SetAnswer("GetPgaGainExDefault", 0);
    OpenHost([&](CImageSetDlgBase& host) {
        CPartsBaseDlg* panel = host.m_Panels[kPga];
        ASSERT_TRUE(panel->isVisibleTo(&host));
        auto* low = Find<QComboBox>(panel, 14085);
        auto* high = Find<QComboBox>(panel, 14093);
        ASSERT_EQ(low->count(), 3);
        EXPECT_EQ(low->itemText(1), QStringLiteral("PGA_GAIN 2.0"));
        EXPECT_EQ(low->currentIndex(), 1);   // the entry of index 2
        EXPECT_EQ(high->currentIndex(), 0);  // the query failed
        sim->ClearCalls();
        // Position 2 holds index 3, so 3 must be sent; sending the position itself would choose
        // the 2.0 entry.
        low->setCurrentIndex(2);
        emit low->activated(2);
        EXPECT_EQ(Changes(*sim), std::vector<std::string>{"SetPgaGain(3)"});
        EXPECT_EQ(Camera().m_PgaGain[0], 3);

        sim->ClearCalls();
        // Button 11000 belongs to the host, hence the search from there. It applies the camera's
        // defaults, 3 for the first box and 0 for the second.
        host.findChild<QPushButton*>(QStringLiteral("11000"))->click();
        const std::vector<std::string> changes = Changes(*sim);
        // The other panels may send their defaults on the same click, so only the two PGA calls
        // are counted, each exactly once.
        EXPECT_EQ(std::count(changes.begin(), changes.end(), "SetPgaGain(3)"), 1);
        EXPECT_EQ(std::count(changes.begin(), changes.end(), "SetPgaGainEx(0)"), 1);
        EXPECT_EQ(low->currentIndex(), 2);
        EXPECT_EQ(high->currentIndex(), 0);
        EXPECT_EQ(Camera().m_PgaGain[1], 0);
    });
}

TEST_F(ExposureGainPanelsTest, BlackLevelOfTheYH26GoesThroughItsSensorRegister)
{
    CSimUsb2Camera* sim = AttachUsb2(CAMKIND_YH26_KEZ);
    // Written before the host opens, so that the edit must show 120 from the sensor register.
    sim->sensor.Write(0x301E, 120);
    OpenHost([&](CImageSetDlgBase& host) {
        CPartsBaseDlg* panel = host.m_Panels[kBlackLevel];
        ASSERT_TRUE(panel->isVisibleTo(&host));
        EXPECT_EQ(Find<QLabel>(panel, 14083)->text(), QString::fromUtf8("設定範囲：0～65535"));
        auto* edit = Find<QLineEdit>(panel, 14082);
        EXPECT_EQ(edit->text(), QStringLiteral("120"));
        EXPECT_FALSE(Find<QCheckBox>(panel, 14084)->isVisibleTo(panel));
        sim->ClearCalls();
        // 70000 lies above the 65535 of the range label. It is not cut to the limit and sent, as a
        // typed global gain is; the camera gets nothing.
        Type(edit, QStringLiteral("70000"));
        EXPECT_TRUE(Changes(*sim).empty()) << sim->LastCall();
        host.findChild<QPushButton*>(QStringLiteral("11000"))->click();
        // The default of this kind is 300. It must arrive in the register and also replace the
        // 70000 left in the edit.
        EXPECT_EQ(At(sim->sensor, 0x301E), 300u);
        EXPECT_EQ(edit->text(), QStringLiteral("300"));
    });
}

}  // namespace
}  // namespace zmtest
