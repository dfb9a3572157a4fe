// The zoom popup: its step buttons stop at fit and 1600, the trackbar sets
// the active camera's zoom (both with two cameras and the "Scale" link), and
// the main window re-lays out and shows the zoom in pane 12.
#include "dialogs/ScaleSetDlg.h"

#include "app/ZoomCycle.h"
#include "dialogs/TrackBar.h"
#include "tests/dialogs/DialogTestSupport.h"

#include <QCursor>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(ZoomSteps, StopAtFitAndAtTheLargestStep)
{
    // The steps are 0 for fit, 50, 100, 200, 400, 800 and 1600. A zoom between two steps goes to
    // its nearest neighbour in the chosen direction, so 799 gives 800 or 400, while 800 itself
    // gives 1600 or 400. Values outside the range come back into it: -5 steps up to 50 and 5000
    // down to 800.
    struct {
        int32_t from, up, down;
    } cases[] = {
        {-5, 50, 0},   {0, 50, 0},      {49, 50, 0},     {50, 100, 0},    {75, 100, 50},  {100, 200, 50},
        {101, 200, 100}, {200, 400, 100}, {400, 800, 200}, {799, 800, 400}, {800, 1600, 400}, {801, 1600, 800},
        {1599, 1600, 800}, {1600, 1600, 800}, {5000, 1600, 800},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZoomStepUp(c.from), c.up) << c.from;
        EXPECT_EQ(ZoomStepDown(c.from), c.down) << c.from;
    }
    // The status bar's steps still wrap.
    EXPECT_EQ(NextZoom(1600), 0);
    EXPECT_EQ(PreviousZoom(0), 1600);
}

// The zoom lives in theApp, so both cameras are set to 100 before and after each test.
class ScaleSetDlgTest : public ::testing::Test {
protected:
    void SetUp() override { theApp.m_Zoom[0] = theApp.m_Zoom[1] = 100; }
    void TearDown() override { theApp.m_Zoom[0] = theApp.m_Zoom[1] = 100; }

    // The zoom pane's last text.
    QString PaneText() const
    {
        const auto texts = m_Env.m_Main.Of(WM_SET_STATUS_TEXT);
        // With no status message the text is empty, which matches none of the expected pane texts
        // and so fails the caller's check.
        if (texts.empty())
            return {};
        EXPECT_EQ(texts.back().WParam, 12u);
        return texts.back().Text;
    }

    CDialogTestEnvironment m_Env;
};

TEST_F(ScaleSetDlgTest, OpensAtTheActiveCamerasZoom)
{
    theApp.m_ActiveCamera = 1;
    theApp.m_Zoom[1] = 400;
    CScaleSetDlg popup;
    EXPECT_EQ(popup.m_CameraIndex, 1);
    EXPECT_EQ(popup.m_Slider->minimum(), 0);
    EXPECT_EQ(popup.m_Slider->maximum(), 1600);
    EXPECT_EQ(popup.m_Slider->value(), 400);
    EXPECT_EQ(popup.m_Slider->Tics(), std::vector<int>{100});
    // Setting the slider's start value to 400 must not count as a user's change, so no message may
    // reach the main window.
    EXPECT_TRUE(m_Env.m_Main.m_Messages.empty()) << "opening changes nothing";
}

TEST_F(ScaleSetDlgTest, StepButtonsAndThePane)
{
    // Stepping up from 1600 leaves the zoom unchanged but is still announced, and 0 is shown as
    // "Fit" instead of a percentage.
    struct {
        int32_t from;
        bool forward;
        int32_t to;
        const char* pane;
    } cases[] = {
        {75, true, 100, "100%"}, {75, false, 50, "50%"},    {50, false, 0, "Fit"},
        {1600, true, 1600, "1600%"}, {801, false, 800, "800%"}, {800, false, 400, "400%"},
    };
    for (const auto& c : cases) {
        theApp.m_Zoom[0] = c.from;
        CScaleSetDlg popup;
        QTest::mouseClick(c.forward ? popup.m_Up : popup.m_Down, Qt::LeftButton);
        EXPECT_EQ(theApp.m_Zoom[0], c.to) << c.from;
        EXPECT_EQ(popup.m_Slider->value(), c.to) << c.from;
        EXPECT_EQ(PaneText(), QString::fromUtf8(c.pane)) << c.from;
        // A step changes the zoom and also moves the slider; the slider's move must not announce
        // the zoom a second time.
        EXPECT_EQ(m_Env.m_Main.Of(WM_SET_STATUS_TEXT).size(), 1u) << "one announcement per step";
        // The main window is shared by all cases, so its messages are cleared to keep the counts
        // per case.
        m_Env.m_Main.m_Messages.clear();
    }
}

TEST_F(ScaleSetDlgTest, TrackbarSetsBothCamerasOnlyWithTwoCamerasAndTheScaleLink)
{
    // The other camera follows to 300 only when both flags are set; with either one missing it
    // keeps its 100.
    struct {
        int32_t twoCameras, link;
        int32_t otherAfter;
    } cases[] = {{1, 1, 300}, {1, 0, 100}, {0, 1, 100}};
    for (const auto& c : cases) {
        theApp.m_Zoom[0] = theApp.m_Zoom[1] = 100;
        theApp.m_TwoCameraMode = c.twoCameras;
        theApp.m_LinkFlags[LINK_SCALE] = c.link;
        CScaleSetDlg popup;
        popup.m_Slider->setValue(300);
        EXPECT_EQ(theApp.m_Zoom[0], 300);
        EXPECT_EQ(theApp.m_Zoom[1], c.otherAfter) << c.twoCameras << c.link;
        // The relayout message is posted, so it arrives only once the event loop has run. There
        // must be one even when both cameras changed.
        PumpEvents();
        EXPECT_EQ(m_Env.m_Main.Of(WM_RELAYOUT_IMAGE).size(), 1u) << "posted once";
        EXPECT_EQ(PaneText(), QStringLiteral("300%"));
        m_Env.m_Main.m_Messages.clear();
    }
}

}  // namespace
