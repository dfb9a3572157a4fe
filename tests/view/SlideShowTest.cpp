// The slide show of an image window: stepping through the shared file list,
// the wrap questions at either end with answers given by the test, the step
// timer, the click actions, two windows on one index, a list that shrinks or
// empties under the show, and the control bar's placement.
#include "app/FileList.h"
#include "app/ZurazuzApp.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/view/ThumbnailTestSupport.h"
#include "view/ImageDlg.h"
#include "view/SlideShowCtrl.h"

#include <QCoreApplication>
#include <QPointer>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <filesystem>
#include <gtest/gtest.h>

using namespace zmtest;

namespace {

constexpr int kFileCount = 10;
constexpr int kBaseWidth = 8;  // file k is kBaseWidth + k pixels wide
constexpr uint32_t kQuestion = MB_YESNO | MB_ICONQUESTION;

class SlideShowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrepareStripApp(m_Folder, &m_Main, {10, 100, 0, 1});
        for (CCameraContext& camera : theApp.m_Camera)
            camera.m_CaptureMode = CAPTURE_STOPPED;
        theApp.m_Show.Timer = 300;
        theApp.m_Show.Skip = 10;
        theApp.m_Show.Controller = 0;
        theApp.m_Show.Measure = 0;
        for (int k = 0; k < kFileCount; ++k)
            ASSERT_TRUE(WriteImageFile(m_Folder, Name(k), kBaseWidth + k, 6, 0x102030u * uint32_t(k + 1)));
        theApp.m_FileList.ScanFolder(FolderPath(m_Folder));
        theApp.m_FileList.SortAndRenumber();
        ASSERT_EQ(theApp.m_FileList.GetCount(), kFileCount);
        m_Second.m_CameraIndex = 1;
    }
    void TearDown() override
    {
        theApp.m_Show.Direction = 0;
        ReleaseStripApp();
    }

    static std::string Name(int k) { return "f" + std::to_string(k) + ".bmp"; }
    // A running show at index.
    void Running(int32_t index, int32_t direction = 1)
    {
        theApp.m_Show.Index = index;
        theApp.m_Show.Direction = direction;
    }
    // The file a window shows, -1 for none.
    static int Shown(const CImageDlg& window)
    {
        const CDibImage& image = window.m_DisplayImage[window.m_DisplaySlot];
        return image.IsEmpty() ? -1 : image.m_Width - kBaseWidth;
    }
    // The indices the strip was told to mark, once the posted messages are in.
    std::vector<int> Marked()
    {
        QCoreApplication::sendPostedEvents();
        std::vector<int> marked;
        for (const auto& m : m_Main.Of(WM_THUMBNAIL_SELECT))
            marked.push_back(int(m.wParam));
        return marked;
    }
    uint32_t SlideTimer(const CImageDlg& window) const { return window.TimerPeriod(TIMER_SLIDESHOW); }
    // Whether the navigator's copy holds the picture the window shows.
    static ::testing::AssertionResult NavigatorHolds(const CImageDlg& window)
    {
        const CDibImage still = window.m_Still.Copy();
        std::lock_guard lock(theApp.m_NavigatorLock);
        const CDibImage* copy = theApp.m_NavigatorImage.get();
        if (!copy || copy->m_Width != still.m_Width || copy->m_Height != still.m_Height ||
            copy->m_BitCount != still.m_BitCount)
            return ::testing::AssertionFailure() << "the copy is not of the " << still.m_Width << " x " << still.m_Height
                                                 << " picture shown: " << (copy ? copy->m_Width : 0) << " wide";
        for (int32_t y = 0; y < still.m_Height; ++y)
            if (std::memcmp(copy->Row(y), still.Row(y), size_t(still.m_Width) * size_t(still.m_BitCount) / 8) != 0)
                return ::testing::AssertionFailure() << "row " << y << " of the copy differs";
        return ::testing::AssertionSuccess();
    }

    CTempFolder m_Folder;
    CMessageRecorder m_Main;
    CImageDlg m_Window;
    CImageDlg m_Second;
};

// Steps past either end: the question of that end, then the other end or a
// stopped show.
TEST_F(SlideShowTest, WrapQuestionsAtEitherEnd)
{
    struct CASE {
        int32_t start;
        int32_t delta;  // positive: SlideNext, negative: SlidePrevious
        int answer;
        uint32_t question;
        int32_t index;
        int32_t direction;
        int shown;
    } const cases[] = {
        {8, 10, IDYES, 3060, 0, 1, 0},
        {8, 10, IDNO, 3060, 0, 0, -1},
        {3, -10, IDYES, 3061, 9, 1, 9},
        {3, -10, IDNO, 3061, 9, 0, -1},
        {9, 1, IDYES, 3060, 0, 1, 0},
        {0, -1, IDYES, 3061, 9, 1, 9},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.start << " by " << c.delta << " answer " << c.answer);
        CImageDlg window;
        CMessageBoxRecorder boxes;
        boxes.QueueAnswer(c.answer);
        Running(c.start);
        if (c.delta > 0)
            window.SlideNext(c.delta);
        else
            window.SlidePrevious(-c.delta);
        ASSERT_EQ(boxes.Count(), 1u);
        EXPECT_EQ(boxes.Calls()[0].text, theApp.LoadText(c.question));
        EXPECT_EQ(boxes.Calls()[0].type, kQuestion);
        EXPECT_EQ(theApp.m_Show.Index, c.index);
        EXPECT_EQ(theApp.m_Show.Direction, c.direction);
        EXPECT_EQ(Shown(window), c.shown);
    }
}

TEST_F(SlideShowTest, StepsInsideTheListAskNothing)
{
    CMessageBoxRecorder boxes;
    Running(4);
    m_Window.SlideNext(3);
    EXPECT_EQ(Shown(m_Window), 7);
    m_Window.SlidePrevious(2);
    EXPECT_EQ(Shown(m_Window), 5);
    EXPECT_EQ(theApp.m_Show.Index, 5);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(Marked(), (std::vector<int>{7, 5}));
    // A stopped show does not step.
    theApp.m_Show.Direction = 0;
    m_Window.SlideNext(1);
    EXPECT_EQ(theApp.m_Show.Index, 5);
    EXPECT_EQ(Shown(m_Window), 5);
}

TEST_F(SlideShowTest, StartOpensTheCurrentFileAndSetsTheTimer)
{
    Running(4);
    m_Window.StartSlideShow();
    EXPECT_EQ(Shown(m_Window), 4);
    EXPECT_EQ(SlideTimer(m_Window), 300u);
    EXPECT_EQ(m_Window.m_SlideTimer, TIMER_SLIDESHOW);
    EXPECT_EQ(Marked(), std::vector<int>{4});
    EXPECT_EQ(m_Window.m_SlideShow, nullptr);  // no bar without "Show.Controller"

    m_Window.StopSlideShow();
    EXPECT_EQ(theApp.m_Show.Direction, 0);
    EXPECT_EQ(SlideTimer(m_Window), 0u);
    EXPECT_EQ(m_Window.m_SlideTimer, 0);
}

TEST_F(SlideShowTest, StartOutsideTheListStartsAtTheFirstFile)
{
    for (int32_t index : {kFileCount, -3, 1000}) {
        CImageDlg window;
        Running(index);
        window.StartSlideShow();
        EXPECT_EQ(theApp.m_Show.Index, 0);
        EXPECT_EQ(Shown(window), 0);
    }
}

// The step timer: a paused show steps by hand without arming it again; the
// arrows arm it; a set timer is set again with the current interval.
TEST_F(SlideShowTest, PauseAndAutomaticStepping)
{
    Running(2);
    m_Window.StartSlideShow();
    ASSERT_EQ(SlideTimer(m_Window), 300u);

    theApp.m_Show.Timer = 500;
    m_Window.SlideNext(1);
    EXPECT_EQ(Shown(m_Window), 3);
    EXPECT_EQ(SlideTimer(m_Window), 500u);

    m_Window.SlidePause();
    EXPECT_EQ(SlideTimer(m_Window), 0u);
    EXPECT_EQ(theApp.m_Show.Direction, 1);  // paused, not stopped
    m_Window.SlideNext(1);
    EXPECT_EQ(Shown(m_Window), 4);
    EXPECT_EQ(SlideTimer(m_Window), 0u);
    m_Window.SlidePrevious(1);
    EXPECT_EQ(Shown(m_Window), 3);
    EXPECT_EQ(SlideTimer(m_Window), 0u);

    m_Window.SlideAutoForward();
    EXPECT_EQ(SlideTimer(m_Window), 500u);
    EXPECT_EQ(theApp.m_Show.Direction, 1);
    m_Window.SlideAutoBackward();
    EXPECT_EQ(SlideTimer(m_Window), 500u);
    EXPECT_EQ(theApp.m_Show.Direction, -1);
    m_Window.SlidePause();
    EXPECT_EQ(theApp.m_Show.Direction, -1);
    EXPECT_EQ(m_Window.m_SlideTimer, 0);
}

// In two-camera mode the main window runs "next" in both windows: the shared
// index moves twice and the windows show consecutive files.
TEST_F(SlideShowTest, TwoWindowsShareTheIndex)
{
    Running(2);
    m_Window.SlideNext(1);
    m_Second.SlideNext(1);
    EXPECT_EQ(theApp.m_Show.Index, 4);
    EXPECT_EQ(Shown(m_Window), 3);
    EXPECT_EQ(Shown(m_Second), 4);
    EXPECT_EQ(Marked(), (std::vector<int>{3, 4}));
}

TEST_F(SlideShowTest, ClickActions)
{
    theApp.m_Show.Skip = 3;
    struct CASE {
        int32_t action;
        int32_t index;
        int32_t direction;
        int shown;
        bool checked;
    } const cases[] = {
        {0, 5, 1, -1, false}, {1, 6, 1, 6, false}, {2, 4, 1, 4, false}, {3, 8, 1, 8, false},
        {4, 2, 1, 2, false},  {5, 5, 0, -1, false}, {6, 5, 1, -1, true}, {7, 5, 1, -1, false},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action);
        CImageDlg window;
        theApp.m_FileList.ClearSelection();
        Running(5);
        window.SlideMouseAction(c.action);
        EXPECT_EQ(theApp.m_Show.Index, c.index);
        EXPECT_EQ(theApp.m_Show.Direction, c.direction);
        EXPECT_EQ(Shown(window), c.shown);
        std::lock_guard lock(theApp.m_FileList.m_Lock);
        for (int k = 0; k < kFileCount; ++k)
            EXPECT_EQ(theApp.m_FileList.GetAt(k)->m_Selected, c.checked && k == 5 ? 1 : 0) << k;
    }
}

// A rescan that empties the list stops the show without a question and
// opens nothing: before a step, before a start and during a wrap question.
TEST_F(SlideShowTest, EmptiedListStopsTheShow)
{
    CMessageBoxRecorder boxes(IDYES);
    Running(3);
    m_Window.StartSlideShow();
    ASSERT_EQ(Shown(m_Window), 3);
    theApp.m_FileList.Clear();
    m_Window.SlideNext(1);
    m_Window.SlidePrevious(10);
    EXPECT_EQ(boxes.Count(), 0u);
    EXPECT_EQ(theApp.m_Show.Direction, 0);
    EXPECT_EQ(SlideTimer(m_Window), 0u);
    EXPECT_EQ(Shown(m_Window), 3);

    Running(0);
    m_Second.StartSlideShow();
    EXPECT_EQ(theApp.m_Show.Direction, 0);
    EXPECT_EQ(SlideTimer(m_Second), 0u);
    EXPECT_EQ(Shown(m_Second), -1);
    EXPECT_EQ(Marked(), std::vector<int>{3});
}

TEST_F(SlideShowTest, ListEmptiedDuringTheWrapQuestion)
{
    int asked = 0;
    SetMessageBoxAnswerer([&](const MESSAGEBOXCALL&) {
        ++asked;
        theApp.m_FileList.Clear();
        return IDYES;
    });
    Running(9);
    m_Window.SlideAutoForward();
    m_Window.SlideNext(1);
    SetMessageBoxAnswerer({});
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(theApp.m_Show.Direction, 0);
    EXPECT_EQ(theApp.m_Show.Index, 0);
    EXPECT_EQ(SlideTimer(m_Window), 0u);
    EXPECT_EQ(Shown(m_Window), -1);
}

// An index the list no longer holds, or a negative skip, counts as leaving
// the list at that end.
TEST_F(SlideShowTest, IndexOutsideAShrunkList)
{
    CMessageBoxRecorder boxes(IDYES);
    Running(8);
    for (int k = 5; k < kFileCount; ++k)
        std::filesystem::remove(m_Folder / Name(k));
    theApp.m_FileList.RemoveVanished();
    ASSERT_EQ(theApp.m_FileList.GetCount(), 5);
    m_Window.SlidePrevious(1);  // to 7, still past the last file
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, theApp.LoadText(3060));
    EXPECT_EQ(Shown(m_Window), 0);

    theApp.m_Show.Skip = -3;
    Running(1);
    m_Window.SlideMouseAction(3);  // forward by -3
    ASSERT_EQ(boxes.Count(), 2u);
    EXPECT_EQ(boxes.Calls()[1].text, theApp.LoadText(3061));
    EXPECT_EQ(theApp.m_Show.Index, 4);
    EXPECT_EQ(Shown(m_Window), 4);
}

TEST_F(SlideShowTest, ControlBarComesAndGoesWithTheShow)
{
    theApp.m_Show.Controller = 1;
    m_Window.setGeometry(100, 50, 400, 300);
    Running(0);
    m_Window.StartSlideShow();
    ASSERT_NE(m_Window.m_SlideShow, nullptr);
    QPointer<CSlideShowCtrl> bar = m_Window.m_SlideShow;
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->parentWidget(), &m_Main);
    EXPECT_EQ(bar->ScreenPos(), QPoint(100 + 200, 50 + 300 - 80));

    // A second start keeps the one bar.
    m_Window.StartSlideShow();
    EXPECT_EQ(m_Window.m_SlideShow, bar.data());

    m_Window.SlideMouseAction(5);
    EXPECT_EQ(m_Window.m_SlideShow, nullptr);
    EXPECT_FALSE(bar.isNull() ? false : bar->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bar.isNull());
}

// With the control bar up a show reads no measurements and chooses no
// navigator source; in the source window the navigator's copy follows every
// file the show opens, a show in the other window leaves it.
TEST_F(SlideShowTest, NavigatorFollowsTheShowInItsSourceWindow)
{
    theApp.m_Show.Controller = 1;
    m_Window.SetNavigatorSource(1);
    Running(4);
    m_Window.StartSlideShow();
    ASSERT_NE(m_Window.m_SlideShow, nullptr);
    ASSERT_EQ(Shown(m_Window), 4);
    EXPECT_TRUE(NavigatorHolds(m_Window));
    m_Window.SlideNext(1);
    ASSERT_EQ(Shown(m_Window), 5);
    EXPECT_TRUE(NavigatorHolds(m_Window));

    m_Second.StartSlideShow();
    m_Second.SlideNext(1);
    ASSERT_EQ(Shown(m_Second), 6);
    EXPECT_TRUE(theApp.IsNavigatorSource(&m_Window));
    EXPECT_TRUE(NavigatorHolds(m_Window));
    m_Second.StopSlideShow();
    m_Window.StopSlideShow();
}

TEST_F(SlideShowTest, ControlBarGoesWithItsWindowOrOwner)
{
    theApp.m_Show.Controller = 1;
    QPointer<CSlideShowCtrl> bar;
    {
        CImageDlg window;
        Running(0);
        window.StartSlideShow();
        bar = window.m_SlideShow;
        ASSERT_FALSE(bar.isNull());
    }
    EXPECT_TRUE(bar.isNull());

    // The owner going first leaves the window without a bar, not with a
    // dangling one.
    auto owner = std::make_unique<CMessageRecorder>();
    theApp.m_pMainWnd = owner.get();
    m_Window.StartSlideShow();
    ASSERT_NE(m_Window.m_SlideShow, nullptr);
    owner.reset();
    EXPECT_EQ(m_Window.m_SlideShow, nullptr);
    m_Window.StopSlideShow();
}

}  // namespace
