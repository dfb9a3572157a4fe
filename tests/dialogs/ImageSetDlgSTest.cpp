// The quick gain and shutter popup: where it opens, its rows by camera
// kind, the colour gains a global gain gives, and every way of closing
// through the control panel's right click, with the pointer the automatic
// iris writes through cleared each time.
#include "app/ModelSettings.h"
#include "dialogs/ControlDlg.h"
#include "dialogs/ImageSetDlgS.h"
#include "dialogs/ModalDialogRunner.h"
#include "dialogs/PopupPlacement.h"
#include "platform/KeyStore.h"
#include "platform/ThreadCall.h"
#include "platform/WideText.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/ImageSettingsItem.h"
#include "tests/dialogs/PanelTestCamera.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Watchdog.h"
#include "view/ToolWindows.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace zmtest {
namespace {

QLineEdit* Edit(QWidget* popup, int id)
{
    return popup->findChild<QLineEdit*>(QString::number(id));
}

// The last n calls that start with "Set".
std::vector<std::string> LastSetters(const CCallRecorder& log, size_t n)
{
    std::vector<std::string> setters;
    for (const std::string& call : log.Calls())
        if (call.rfind("Set", 0) == 0)
            setters.push_back(call);
    return std::vector<std::string>(setters.end() - std::min(n, setters.size()), setters.end());
}

void ControlType(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    edit->insert(text);
}

class ImageSetDlgSTest : public testing::Test {
protected:
    void SetUp() override
    {
        CCameraContext& camera = Camera();
        m_Sim = InstallInto<CPanelJ5Camera>(camera, camera.m_pJ5, 60);
        camera.m_Type = 60;
        camera.m_CaptureMode = CAPTURE_LIVE;
        camera.m_AutoIris = 0;
        camera.m_GlobalGain = 30;
        camera.m_Exposure = 500;
        std::fill(std::begin(camera.m_ColorGain), std::end(camera.m_ColorGain), 7);
        m_Sim->SetAnswer("GetGlobalGainMax", 400);
        m_Sim->SetAnswer("GetExposureTimeUsMax", 20000);
        m_Sim->SetAnswer("GetColorGainMax", 255);
    }
    void TearDown() override
    {
        m_Panel.reset();
        SetModalDialogDriver({});
        CCameraContext& camera = Camera();
        camera.m_pJ5.reset();
        camera.m_Type = camera.m_Kind = 0;
        camera.m_CaptureMode = CAPTURE_STOPPED;
        camera.m_AutoIris = 0;
    }
    static CCameraContext& Camera() { return theApp.m_Camera[0]; }
    // The control panel's image-settings item, right click; driver works in
    // the popup and ends it.
    int RightClick(const std::function<void(CImageSetDlgS&)>& driver)
    {
        int result = -1;
        RunImageSettingsItem(m_Panel, &m_Env.m_Main, 1, [&](int32_t id, QDialog& dialog) {
            EXPECT_EQ(id, IDD_IMAGESET_S);
            auto* popup = dynamic_cast<CImageSetDlgS*>(&dialog);
            ASSERT_NE(popup, nullptr);
            EXPECT_EQ(g_pImageSetDlgS.data(), popup);
            dialog.open();
            driver(*popup);
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_TRUE(g_pImageSetDlgS.isNull());
            result = dialog.result();
        });
        return result;
    }

    CDialogTestEnvironment m_Env;
    CPanelJ5Camera* m_Sim = nullptr;
    std::unique_ptr<CControlDlg> m_Panel;
};

TEST_F(ImageSetDlgSTest, OpensUnderThePointerTenPixelsInsideTheMonitor)
{
    const RECT monitor = theApp.m_Monitors.at(0);
    const int midY = (monitor.top + monitor.bottom) / 2;
    QCursor::setPos(monitor.left + 5, midY);
    CImageSetDlgS popup;
    const RECT r = WindowRect(&popup);
    EXPECT_EQ(r.left, monitor.left + 10);
    EXPECT_EQ(r.top, midY - popup.height() / 2);
}

TEST_F(ImageSetDlgSTest, OpeningSendsTheStoredValuesAndAGainBecomesTheColourGains)
{
    CImageSetDlgS popup;
    EXPECT_EQ(LastSetters(*m_Sim, 2), (std::vector<std::string>{"SetGlobalGain(30)", "SetExposureTimeUs(500)"}));
    for (int32_t gain : Camera().m_ColorGain)
        EXPECT_EQ(gain, 30);
    // A gain beyond a channel's range gives the channel's end, not its low 8 bits.
    ControlType(Edit(&popup, IDC_QUICK_GAIN_EDIT), QStringLiteral("300"));
    EXPECT_EQ(LastSetters(*m_Sim, 1), std::vector<std::string>{"SetGlobalGain(300)"});
    EXPECT_EQ(Camera().m_GlobalGain, 300);
    for (int32_t gain : Camera().m_ColorGain)
        EXPECT_EQ(gain, 255);
    ControlType(Edit(&popup, IDC_QUICK_EXPOSURE_EDIT), QStringLiteral("1234"));
    EXPECT_EQ(LastSetters(*m_Sim, 1), std::vector<std::string>{"SetExposureTimeUs(1234)"});
    EXPECT_EQ(popup.findChild<QSlider*>(QString::number(IDC_QUICK_EXPOSURE_SLIDER))->value(), 1234);
}

// Typed values reach the camera within its range (gain 0-400, exposure
// 10-20000 here) and the record keeps what the camera got; a text that is
// not a number changes nothing; the edit shows the kept value once typing ends.
TEST_F(ImageSetDlgSTest, TypedValuesKeepWithinTheCamerasRange)
{
    m_Sim->SetAnswer("GetExposureTimeUsMin", 10);
    struct TYPEDCASE {
        int editId;
        const char* typed;
        int32_t kept;        // in the record, -1: unchanged
        const char* sent;    // the camera's last setter, "" when none
        const char* shown;   // the edit once typing ends
    };
    const TYPEDCASE cases[] = {
        {IDC_QUICK_GAIN_EDIT, "500", 400, "SetGlobalGain(400)", "400"},
        {IDC_QUICK_GAIN_EDIT, "-5", 0, "SetGlobalGain(0)", "0"},
        {IDC_QUICK_GAIN_EDIT, "99999999999", 400, "SetGlobalGain(400)", "400"},
        {IDC_QUICK_GAIN_EDIT, "abc", -1, "", "abc"},
        {IDC_QUICK_GAIN_EDIT, "", -1, "", ""},
        {IDC_QUICK_EXPOSURE_EDIT, "-1", 10, "SetExposureTimeUs(10)", "10"},
        {IDC_QUICK_EXPOSURE_EDIT, "30000", 20000, "SetExposureTimeUs(20000)", "20000"},
        {IDC_QUICK_EXPOSURE_EDIT, "x1", -1, "", "x1"},
    };
    for (const TYPEDCASE& c : cases) {
        Camera().m_GlobalGain = 30;
        Camera().m_Exposure = 500;
        CImageSetDlgS popup;
        m_Sim->ClearCalls();
        QLineEdit* edit = Edit(&popup, c.editId);
        ControlType(edit, QString::fromUtf8(c.typed));
        emit edit->editingFinished();
        const bool gain = c.editId == IDC_QUICK_GAIN_EDIT;
        const int32_t stored = gain ? Camera().m_GlobalGain : Camera().m_Exposure;
        EXPECT_EQ(stored, c.kept >= 0 ? c.kept : gain ? 30 : 500) << c.typed;
        const std::vector<std::string> setters = LastSetters(*m_Sim, 1);
        EXPECT_EQ(setters.empty() ? std::string() : setters[0], std::string(c.sent)) << c.typed;
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown)) << c.typed;
        if (gain && c.kept >= 0) {
            for (int32_t colour : Camera().m_ColorGain)
                EXPECT_EQ(colour, std::min(c.kept, 255)) << c.typed;
        }
    }
}

TEST_F(ImageSetDlgSTest, RowsOffForKindsAndTheIrisStillFollowWrites)
{
    struct {
        int32_t kind;
        int32_t autoIris;
        bool gain;
        bool shutter;
    } cases[] = {{60, 0, true, true}, {14, 0, false, true}, {28, 0, false, false},
                 {60, 1, true, false}, {60, 2, false, true}, {130, 0, false, false}};
    for (const auto& c : cases) {
        Camera().m_Kind = c.kind;
        Camera().m_AutoIris = c.autoIris;
        CImageSetDlgS popup;
        for (int id : {IDC_QUICK_GAIN_SLIDER, IDC_QUICK_GAIN_EDIT, IDC_QUICK_GAIN_SPIN})
            EXPECT_EQ(popup.findChild<QWidget*>(QString::number(id))->isEnabled(), c.gain) << c.kind << " " << id;
        for (int id : {IDC_QUICK_EXPOSURE_SLIDER, IDC_QUICK_EXPOSURE_EDIT, IDC_QUICK_EXPOSURE_SPIN})
            EXPECT_EQ(popup.findChild<QWidget*>(QString::number(id))->isEnabled(), c.shutter) << c.kind << " " << id;
        // The automatic iris writes into a disabled row all the same.
        ShowInQuickImageSettings(IDC_QUICK_GAIN_EDIT, 41);
        EXPECT_EQ(Camera().m_GlobalGain, 41) << c.kind;
    }
}

TEST_F(ImageSetDlgSTest, LeavingKeepsTheValuesAndEscapeBringsThemBack)
{
    EXPECT_EQ(RightClick([](CImageSetDlgS& popup) {
                  ControlType(Edit(&popup, IDC_QUICK_GAIN_EDIT), QStringLiteral("120"));
                  const RECT r = WindowRect(&popup);
                  QCursor::setPos(r.right + 1, r.top);
                  EXPECT_TRUE(QTest::qWaitFor([&] { return !popup.isVisible(); }, 5000));
              }),
              1);
    EXPECT_EQ(Camera().m_GlobalGain, 120);

    m_Sim->ClearCalls();
    QCursor::setPos(QGuiApplication::primaryScreen()->geometry().center());
    EXPECT_EQ(RightClick([](CImageSetDlgS& popup) {
                  ControlType(Edit(&popup, IDC_QUICK_GAIN_EDIT), QStringLiteral("200"));
                  ControlType(Edit(&popup, IDC_QUICK_EXPOSURE_EDIT), QStringLiteral("900"));
                  QTest::keyClick(&popup, Qt::Key_Escape);
              }),
              2);
    EXPECT_EQ(Camera().m_GlobalGain, 120);
    EXPECT_EQ(Camera().m_Exposure, 500);
    // The opener sent the gain and exposure back after the popup's own.
    const std::vector<std::string> calls = m_Sim->Calls();
    const auto typed = std::find(calls.begin(), calls.end(), "SetExposureTimeUs(900)");
    ASSERT_NE(typed, calls.end());
    EXPECT_NE(std::find(typed, calls.end(), "SetGlobalGain(120)"), calls.end());
    EXPECT_NE(std::find(typed, calls.end(), "SetExposureTimeUs(500)"), calls.end());
}

TEST_F(ImageSetDlgSTest, EveryWayOfClosingClearsThePointer)
{
    const std::function<void(CImageSetDlgS&)> closings[] = {
        // The press closes it; the release follows as a user's would.
        [](CImageSetDlgS& popup) { QTest::mouseClick(&popup, Qt::RightButton, {}, QPoint(1, 1)); },
        [](CImageSetDlgS& popup) { QTest::keyClick(Edit(&popup, IDC_QUICK_GAIN_EDIT), Qt::Key_Return); },
        [](CImageSetDlgS& popup) { QTest::keyClick(&popup, Qt::Key_Escape); },
        [](CImageSetDlgS& popup) {
            const RECT r = WindowRect(&popup);
            QCursor::setPos(r.left - 1, r.top);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !popup.isVisible(); }, 5000));
        },
    };
    const int results[] = {1, 1, 2, 1};
    for (size_t i = 0; i < std::size(closings); ++i) {
        QCursor::setPos(QGuiApplication::primaryScreen()->geometry().center());
        EXPECT_EQ(RightClick(closings[i]), results[i]) << i;
    }
}

TEST_F(ImageSetDlgSTest, AGainSetOnlyInThePopupGivesWayToTheModelsKeptGain)
{
    CTempFolder folder;
    CopyText(theApp.m_DataFolder, QString::fromStdString(folder.Path() + "/").toStdU16String());
    CKeyStore store(UserKeysPath(TextView(theApp.m_DataFolder)));
    Camera().m_GlobalGain = 41;
    ASSERT_EQ(WriteModelSettings(store, Camera(), SETTINGSOWNER::Dialog), 3);
    EXPECT_EQ(RightClick([](CImageSetDlgS& popup) {
                  ControlType(Edit(&popup, IDC_QUICK_GAIN_EDIT), QStringLiteral("120"));
                  QTest::keyClick(&popup, Qt::Key_Return);
              }),
              1);
    EXPECT_EQ(Camera().m_GlobalGain, 120);
    // What the next start reads for the model.
    const CKeyStore reread(UserKeysPath(TextView(theApp.m_DataFolder)));
    ReadModelSettings(reread, Camera(), SETTINGSOWNER::Dialog);
    EXPECT_EQ(Camera().m_GlobalGain, 41);
    theApp.m_DataFolder[0] = 0;
}

// The automatic iris of a live camera posts its values from the capture
// thread while popups open and close on the user-interface thread. As a
// capture thread posts once a frame, a few values at most wait at a time:
// an unbounded stream would outrun a slow user-interface thread (under
// ThreadSanitizer) and keep it delivering them for good.
TEST(ImageSetDlgSConcurrency, IrisWritesWhileThePopupComesAndGoes)
{
    CWatchdog watchdog;
    std::atomic<int32_t> waiting{0};  // outlives the window the values go to
    CDialogTestEnvironment env;
    std::atomic<bool> run{true};
    std::thread iris([&] {
        for (int32_t value = 0; run.load(); value = (value + 1) % 400) {
            if (waiting.load() < 4) {
                waiting.fetch_add(1);
                PostToObjectThread(&env.m_Main, [value, &waiting] {
                    ShowInQuickImageSettings(IDC_QUICK_GAIN_EDIT, value);
                    waiting.fetch_sub(1);
                });
            }
            std::this_thread::yield();
        }
    });
    for (int round = 0; round < 20; ++round) {
        auto popup = std::make_unique<CImageSetDlgS>();
        popup->open();
        PumpEvents(5);
        popup->done(round % 2 ? 1 : 2);
        EXPECT_TRUE(g_pImageSetDlgS.isNull());
        PumpEvents(1);
    }
    run = false;
    iris.join();
    PumpEvents(10);
    EXPECT_TRUE(g_pImageSetDlgS.isNull());
}

}  // namespace
}  // namespace zmtest
