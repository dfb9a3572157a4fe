// The main window's status bar as the user reads it, in Japanese and in
// English at the program's font, in a window 1,200 pixels wide: the rate
// panes show the fastest rate whole (at 96 to 288 dots per inch), and every
// hint of pane 0 is whole or ends in "…" with the whole hint shown beside the
// pointer; a calibration name too long for its pane shows whole as the pane's
// tooltip. With ZM_DIALOG_SHOTS set, pictures of the window go there.
#include "shell/MainDlg.h"
#include "shell/MainStatusBar.h"
#include "shell/StatusPane.h"
#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "dialogs/ControlDlg.h"
#include "dialogs/ControlItems.h"
#include "platform/ResourceModule.h"
#include "view/MouseRules.h"
#include "view/ThumbnailDlg.h"
#include "tests/support/ShownTexts.h"
#include "tests/support/TestPaths.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace zmtest;

namespace {

constexpr int kWindowWidth = 1200;
// The off-screen platform's resolution.
constexpr int32_t kScreenDpi = 96;
const QString kEllipsis = QStringLiteral("\u2026");
// The widest rate the rate panes show ("%.1f fps" below 100,000 a second).
const QString kFastestRate = QStringLiteral("99999.9 fps");

// Every text pane 0 shows as a hint: the panes' own, the control panel
// items', the thumbnail strip's and the image window's (its left- and
// right-button hints of every editing state).
std::vector<QString> EveryHint()
{
    std::set<uint32_t> ids;
    for (const STATUSPANE& pane : g_StatusPanes)
        ids.insert(pane.HintId);
    for (int32_t item = 0; item < CONTROL_ITEM_COUNT; ++item)
        if (const uint32_t id = ItemHintId(item))
            ids.insert(id);
    for (uint32_t id : CThumbnailDlg::HintIds())
        ids.insert(id);
    std::vector<QString> hints;
    for (uint32_t id : ids)
        hints.push_back(theApp.LoadText(id));
    std::set<QString> imageHints;
    for (int32_t state = 0; state <= 3; ++state)
        for (bool scrollBar : {false, true})
            for (int32_t zoom : {0, 100})
                for (bool objects : {false, true})
                    for (MEASUREKIND kind : {MK_LINE, MK_AREALINE}) {
                        const HINTIDS pair = HintIds(state, scrollBar, zoom, objects, kind);
                        QString hint;
                        for (uint32_t id : {pair.Left, pair.Right})
                            if (id)
                                hint += theApp.LoadText(id);
                        imageHints.insert(hint);
                    }
    hints.insert(hints.end(), imageHints.begin(), imageHints.end());
    return hints;
}

class MainStatusBarTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        m_English = CResourceModule::LoadFile(BinaryDir() + "/" + kEnglishResourceFile);
        ASSERT_NE(m_English, nullptr);
        theApp.m_EnglishResource = m_English.get();
        theApp.m_Language = GetParam();
        theApp.m_TwoCameraMode = 0;
        theApp.m_ActiveCamera = 0;
        theApp.m_ShowMenu = theApp.m_ShowThumbnail = 1;
        theApp.m_Design = {};
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        theApp.m_Monitors = {{screen.x(), screen.y(), screen.x() + screen.width(), screen.y() + screen.height()}};
        theApp.m_MonitorCount = 1;
        CMainDlg::s_FirstShow = false;
        Open(kScreenDpi);
    }

    // The main window on a screen of dpi dots per inch: its panes scaled, and
    // its font of 9 points as large in pixels as there.
    void Open(int32_t dpi)
    {
        m_Dialog.reset();
        theApp.m_DpiKnown = true;
        theApp.m_DpiX = theApp.m_DpiY = dpi;
        m_Dialog = std::make_unique<CMainDlg>();
        m_Dialog->OnInitDialog();
        QFont font = m_Dialog->font();
        font.setPointSizeF(font.pointSizeF() * dpi / kScreenDpi);
        m_Dialog->setFont(font);
        m_Dialog->resize(kWindowWidth * dpi / kScreenDpi, 800);
        m_Dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_Dialog.get()));
        QCoreApplication::processEvents();
    }

    void TearDown() override
    {
        QToolTip::hideText();
        m_Dialog.reset();
        theApp.m_EnglishResource = nullptr;
        theApp.m_Language = 0;
        theApp.m_DpiX = theApp.m_DpiY = kScreenDpi;
    }

    CMainStatusBar& Bar() { return *m_Dialog->m_StatusBar; }
    CStatusPane& Pane(int pane) { return *Bar().findChild<CStatusPane*>(QStringLiteral("pane%1").arg(pane)); }
    // As the other windows write their texts.
    void SendPaneText(int pane, const QString& text)
    {
        SendMessageW(m_Dialog.get(), WM_SET_STATUS_TEXT, WPARAM(pane), LPARAM(text.utf16()));
    }
    const char* Language() const { return GetParam() ? "en" : "ja"; }

    std::unique_ptr<CResourceModule> m_English;
    std::unique_ptr<CMainDlg> m_Dialog;
};

// The fastest rate the rate panes show is whole in both, on screens of 96
// to 288 dots per inch (the font's pixels do not grow evenly with them).
TEST_P(MainStatusBarTest, TheFastestRateIsWholeInBothRatePanes)
{
    for (const int32_t dpi : kTextFitDpis) {
        Open(dpi);
        for (int pane : {PANE_DISPLAY_FPS, PANE_CAMERA_FPS})
            SendPaneText(pane, kFastestRate);
        int checked = 0;
        for (const SHOWNTEXT& shown : ShownTexts(Bar())) {
            if (shown.widget != &Pane(PANE_DISPLAY_FPS) && shown.widget != &Pane(PANE_CAMERA_FPS))
                continue;
            ++checked;
            EXPECT_EQ(shown.text, kFastestRate);
            EXPECT_GE(shown.has, shown.needs) << Language() << " at " << dpi << " dpi "
                                              << DescribeShownText("status bar", shown);
        }
        EXPECT_EQ(checked, 2);
        if (dpi == kScreenDpi)
            ShootIfAsked("statusbar_fastest_rate", *m_Dialog, GetParam());
    }
}

// Every hint is whole in pane 0, or ends in "…" there and shows whole beside
// the pointer.
TEST_P(MainStatusBarTest, EveryHintIsWholeOrCutWithTheWholeHintAtThePointer)
{
    for (int pane : {PANE_DISPLAY_FPS, PANE_CAMERA_FPS})
        SendPaneText(pane, kFastestRate);
    int cut = 0;
    for (const QString& hint : EveryHint()) {
        const std::string where = std::string(Language()) + " \"" + hint.toStdString() + "\"";
        SendPaneText(PANE_HINT, hint);
        CStatusPane& pane = Pane(PANE_HINT);
        EXPECT_GE(pane.width(), pane.sizeHint().width()) << where << " shown as \"" << pane.text().toStdString()
                                                         << "\"";
        EXPECT_EQ(Bar().PaneText(PANE_HINT), hint) << where;
        if (pane.text() == hint)
            continue;
        ++cut;
        EXPECT_TRUE(pane.text().endsWith(kEllipsis) && hint.startsWith(pane.text().chopped(1))) << where;
        EXPECT_TRUE(QToolTip::isVisible()) << where;
        EXPECT_EQ(QToolTip::text(), hint) << where;
        if (cut == 1)
            ShootIfAsked("statusbar_cut_hint", *m_Dialog, GetParam());
    }
    // A hint that fits takes the tip of the cut one away.
    if (cut) {
        SendPaneText(PANE_HINT, theApp.LoadText(3062));
        EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 3000))
            << "the cut hint's tip gone; it shows \"" << QToolTip::text().toStdString() << "\"";
    }
}

// A pane too narrow for its text (a long calibration name) ends it in "…",
// shows it whole as its tooltip, and shows it whole again when the window
// makes room.
TEST_P(MainStatusBarTest, ACutPaneShowsItsWholeTextAsItsTooltip)
{
    const QString name = QStringLiteral("Objective 20x with the 0.5x adapter, 2025-03");
    SendPaneText(PANE_CALIBRATION, name);
    CStatusPane& pane = Pane(PANE_CALIBRATION);
    ASSERT_TRUE(pane.text().endsWith(kEllipsis)) << pane.text().toStdString();
    const RECT r = Bar().PaneRect(PANE_CALIBRATION);
    const QPoint inside((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    QHelpEvent help(QEvent::ToolTip, inside, Bar().mapToGlobal(inside));
    QApplication::sendEvent(&Bar(), &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), name);
    // Wide enough for the whole name.
    pane.resize(pane.fontMetrics().horizontalAdvance(name) + 40, pane.height());
    EXPECT_EQ(pane.text(), name);
    EXPECT_GE(pane.width(), pane.sizeHint().width());
}

INSTANTIATE_TEST_SUITE_P(Languages, MainStatusBarTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param ? "English" : "Japanese");
                         });

}  // namespace
