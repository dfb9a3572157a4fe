// The counter run of an image window: what it stores in theApp, what it
// writes into an open counter dialog, the count-points objects it adds, and
// a run whose buffers cannot be had.
#include "view/ImageDlg.h"

#include "app/ZurazuzApp.h"
#include "measure/CountPoints.h"
#include "measure/CounterResultView.h"
#include "tests/support/SpotFrames.h"

#include <QEvent>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace zmtest;

namespace {

// The counter dialog as the window sees it.
class CFakeCounterView : public QWidget, public CCounterResultView {
public:
    // A newly created preview reads as black throughout, which the tests use as the sign that no
    // run has drawn into it.
    CFakeCounterView() { m_Preview.Create(280, 210, 32); }
    CDibImage* PreviewImage() override { return &m_Preview; }
    void SetResultText(const std::u16string& text) override { m_Text = text; }

    CDibImage m_Preview;
    // A run that reports nothing must leave this starting text alone.
    std::u16string m_Text = u"before";
};

// Each spot is x, y, width and height, so the areas are 5 x 6 = 30, 2 x 5 = 10 and 6 x 5 = 30
// pixels. The largest area occurs twice, which lets the tests see which spot gets the marker.
const std::vector<SPOT> kTenThirtyThirty = {{20, 15, 5, 6}, {60, 35, 2, 5}, {90, 55, 6, 5}};

// Bytes B, G, R of a preview pixel as 0xRRGGBB.
uint32_t PreviewRgb(const CDibImage& preview, int x, int y)
{
    const uint8_t* p = preview.PictureRow(y) + x * 4;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

int CountRgb(const CDibImage& preview, uint32_t rgb)
{
    // The whole preview is scanned, so a result of 280 * 210 = 58800 means that every pixel has
    // this colour.
    int n = 0;
    for (int y = 0; y < preview.m_Height; ++y)
        for (int x = 0; x < preview.m_Width; ++x)
            n += PreviewRgb(preview, x, y) == rgb;
    return n;
}

// Stands in for a counter that gets no memory: its buffers are always refused. The window receives
// it through m_CounterFactory.
class CFailingCounter : public CAutoCounter {
protected:
    std::unique_ptr<uint32_t[]> Allocate(size_t) override { return nullptr; }
};

// The window under test belongs to camera 1, so the frame size, zoom and mode it depends on are
// set at that index. Results go into the global theApp, which TearDown has to clean for the next
// test.
class ImageDlgCounterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (CCameraContext& camera : theApp.m_Camera)
            camera.m_CaptureMode = CAPTURE_STOPPED;
        // A stopped window lays its picture out at the camera's frame size.
        theApp.m_Camera[1].m_SizeEH = 120;
        theApp.m_Camera[1].m_SizeEV = 80;
        theApp.m_Zoom[1] = ZOOM_FIT;
        // All three channels of the colour are equal, so the order of red and blue does not
        // matter.
        theApp.m_Counter = {0, int32_t(RGB(kSpotValue, kSpotValue, kSpotValue)), 1, 1000000, 20, 20, 0};
        // Green sits in the middle byte, so it has the same value as a COLORREF and in the
        // 0xRRGGBB form of PreviewRgb.
        theApp.m_CounterStyle.m_PenColor = 0x00FF00;
        theApp.m_CounterSetDlg = nullptr;
        m_List.setColumnCount(2);
        theApp.m_CounterList = &m_List;
        m_Window.m_CameraIndex = 1;
        m_Window.Create(&m_Host);
        SetFrame(24, kTenThirtyThirty);
    }

    void TearDown() override
    {
        // theApp outlives the fixture, so its pointers to m_View and m_List must be cleared before
        // those members are destroyed.
        theApp.m_CounterSetDlg = nullptr;
        theApp.m_CounterList = nullptr;
        theApp.m_MeasureChain.RemoveAll();
        theApp.m_Blobs.clear();
        theApp.m_BlobCount = 0;
    }

    void SetFrame(int bits, const std::vector<SPOT>& spots)
    {
        // The counter takes the image of the slot named by m_DisplaySlot, so the slot number and
        // the image filled must agree.
        m_Window.m_DisplaySlot = 5;
        FillSpotFrame(m_Window.m_DisplayImage[5], bits, 120, 80, spots);
    }

    std::vector<CMeasureBase*> Objects() const
    {
        // The pointers are borrowed from the chain and hold only until RemoveAll in TearDown.
        std::vector<CMeasureBase*> objects;
        for (CMeasureBase* o = theApp.m_MeasureChain.m_Head; o; o = o->m_Next)
            objects.push_back(o);
        return objects;
    }

    // Members are destroyed in reverse order, so m_Window goes before the host it was created on.
    // A Qt parent that went first would delete its children, and m_Window is not on the heap.
    QWidget m_Host;
    QTreeWidget m_List;
    CImageDlg m_Window;
    CFakeCounterView m_View;
};

TEST_F(ImageDlgCounterTest, DialogClosedStillFillsTheBlobsAndDrawsNothing)
{
    m_Window.AutoCountByColor(0);
    ASSERT_EQ(theApp.m_Blobs.size(), 3u);
    EXPECT_EQ(theApp.m_BlobCount.load(), 3);
    EXPECT_EQ(theApp.m_Blobs[0].area, 30);
    EXPECT_EQ(m_View.m_Text, u"before");
    EXPECT_EQ(CountRgb(m_View.m_Preview, 0), 280 * 210);
    EXPECT_TRUE(Objects().empty());
}

TEST_F(ImageDlgCounterTest, OpenDialogGetsTextPictureAndBothMarkers)
{
    theApp.m_CounterSetDlg = &m_View;
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        // A fresh preview for each method keeps the markers of the colour run from satisfying the
        // checks of the level run.
        m_View.m_Preview.Create(280, 210, 32);
        type ? m_Window.AutoCountByLevel(0) : m_Window.AutoCountByColor(0);
        // The average is (30 + 10 + 30) / 3 = 23.33, shown with one decimal.
        EXPECT_EQ(m_View.m_Text, u"Count:\t3\r\nMax:\t30px\r\nMin:\t10px\r\nAvg:\t23.3px");
        // Image positions are scaled by 280/120 across and 210/80 down: 22 becomes 51 and 17
        // becomes 44. The pixels probed lie two beside or above and below the centres, on the
        // markers: green for the largest spot, red for the smallest. Of the two 30-pixel spots the
        // first is marked and the third stays white.
        const CDibImage& p = m_View.m_Preview;
        // The first 30-pixel spot's centre (22, 17) is (51, 44) in the
        // preview; the 10-pixel spot's (60, 37) is (140, 97).
        EXPECT_EQ(PreviewRgb(p, 51 - 2, 44), 0x00FF00u);
        EXPECT_EQ(PreviewRgb(p, 51, 44 + 2), 0x00FF00u);
        EXPECT_EQ(PreviewRgb(p, 140 - 2, 97), 0xFF0000u);
        EXPECT_EQ(PreviewRgb(p, 140, 97 - 2), 0xFF0000u);
        // The third spot white, the background black.
        EXPECT_EQ(PreviewRgb(p, 92 * 280 / 120, 57 * 210 / 80), 0xFFFFFFu);
        EXPECT_EQ(PreviewRgb(p, 5, 200), 0u);
        // The spots cover 70 image pixels, each about 2.33 x 2.63 = 6 preview pixels, so some 430
        // are white before the markers cover part of them. The limit of 210 leaves room for that.
        EXPECT_GT(CountRgb(p, 0xFFFFFF), 3 * 70);
    }
}

TEST_F(ImageDlgCounterTest, OneSpotDrawsOnlyTheGreenMarker)
{
    theApp.m_CounterSetDlg = &m_View;
    // A single spot of 4 x 4 = 16 pixels is both largest and smallest; the red marker must then be
    // left out, not drawn over the green one.
    SetFrame(8, {{40, 30, 4, 4}});
    m_Window.AutoCountByLevel(0);
    EXPECT_EQ(m_View.m_Text, u"Count:\t1\r\nMax:\t16px\r\nMin:\t16px\r\nAvg:\t16.0px");
    EXPECT_GT(CountRgb(m_View.m_Preview, 0x00FF00), 0);
    EXPECT_EQ(CountRgb(m_View.m_Preview, 0xFF0000), 0);
}

TEST_F(ImageDlgCounterTest, NoSpotLeavesTextAndAddsNothingButShowsTheNewMarks)
{
    theApp.m_CounterSetDlg = &m_View;
    // The preview is filled with a colour that is not black, so finding it black afterwards proves
    // that the run redrew it.
    m_View.m_Preview.Fill(nullptr, 0x123456);
    // A leftover count must be replaced by 0 even though the run finds nothing.
    theApp.m_BlobCount = 7;
    SetFrame(24, {});
    m_Window.AutoCountByColor(1);
    EXPECT_EQ(theApp.m_BlobCount.load(), 0);
    EXPECT_EQ(m_View.m_Text, u"before");
    EXPECT_EQ(CountRgb(m_View.m_Preview, 0), 280 * 210);
    EXPECT_TRUE(Objects().empty());
    EXPECT_EQ(m_List.topLevelItemCount(), 0);
}

TEST_F(ImageDlgCounterTest, EachRunWithTheFlagAddsOneCountPointsObject)
{
    m_Window.AutoCountByColor(0);  // a test run adds nothing
    EXPECT_TRUE(Objects().empty());
    m_Window.AutoCountByColor(1);
    m_Window.AutoCountByLevel(1);
    const std::vector<CMeasureBase*> objects = Objects();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(m_List.topLevelItemCount(), 2);
    for (CMeasureBase* o : objects) {
        EXPECT_NE(dynamic_cast<CCountPoints*>(o), nullptr);
        EXPECT_EQ(o->m_Kind, MK_COUNTPOINTS);
        EXPECT_NE(o->m_Id, 0u);
        EXPECT_EQ(o->m_PenColor, COLORREF(0x00FF00));
        EXPECT_EQ(o->m_CameraIndex, 1);
        ASSERT_EQ(o->m_PointCount, 3);
        EXPECT_EQ(o->Result(0), 3.0);
        for (int i = 0; i < 3; ++i) {
            // m_Blobs holds the spots of the last run only. The object of the colour run matches
            // them too, because both methods find the same spots in the same frame.
            EXPECT_EQ(o->Point(i).x, theApp.m_Blobs[size_t(i)].centerX);
            EXPECT_EQ(o->Point(i).y, theApp.m_Blobs[size_t(i)].centerY);
        }
    }
    EXPECT_NE(objects[0]->m_Id, objects[1]->m_Id);
    EXPECT_EQ(m_List.topLevelItem(1)->text(1), "3");
}

TEST_F(ImageDlgCounterTest, OtherDepthsFindNothing)
{
    for (int bits : {16, 32}) {
        SetFrame(bits, kTenThirtyThirty);
        // The count is read after both runs; spots found by the colour run would show as an object
        // in the chain, which is checked after the loop.
        m_Window.AutoCountByColor(1);
        m_Window.AutoCountByLevel(1);
        EXPECT_EQ(theApp.m_BlobCount.load(), 0) << bits;
    }
    EXPECT_TRUE(Objects().empty());
}

TEST_F(ImageDlgCounterTest, BuffersThatCannotBeHadEndTheRunWithoutACount)
{
    theApp.m_CounterSetDlg = &m_View;
    // A good run comes first, so there are three blobs, a text and a picture that the failing runs
    // could disturb. The blobs must be cleared, while text and picture must stay.
    m_Window.AutoCountByColor(0);
    ASSERT_EQ(theApp.m_BlobCount.load(), 3);
    const std::u16string text = m_View.m_Text;
    const CDibImage before(m_View.m_Preview);
    m_Window.m_CounterFactory = [] { return std::make_unique<CFailingCounter>(); };
    for (int type : {0, 1}) {
        type ? m_Window.AutoCountByLevel(1) : m_Window.AutoCountByColor(1);
        EXPECT_EQ(theApp.m_BlobCount.load(), 0);
        EXPECT_TRUE(theApp.m_Blobs.empty());
        EXPECT_EQ(m_View.m_Text, text);
        EXPECT_EQ(std::memcmp(before.m_pBits, m_View.m_Preview.m_pBits, before.ImageSize()), 0);
        EXPECT_TRUE(Objects().empty());
    }
}

TEST_F(ImageDlgCounterTest, AnEmptyDisplayImageCountsNothing)
{
    // m_DisplaySlot still points to slot 5, so the run meets an image without pixels.
    m_Window.m_DisplayImage[5].Destroy();
    m_Window.AutoCountByColor(1);
    EXPECT_EQ(theApp.m_BlobCount.load(), 0);
    EXPECT_TRUE(Objects().empty());
}

// Counts paint events of the picture control.
class CPaintCounter : public QObject {
public:
    int m_Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        m_Paints += event->type() == QEvent::Paint;
        // Returning false passes the event on, so the control still paints as usual.
        return false;
    }
};

TEST_F(ImageDlgCounterTest, BothMethodsRepaintAStoppedOrStillWindowAtOnce)
{
    m_Host.resize(400, 300);
    m_Window.resize(400, 300);
    m_Host.show();
    // A widget that is not exposed gets no paint events, so the window has to be on screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_Host));
    CPaintCounter paints;
    m_Window.PictureControl()->installEventFilter(&paints);
    for (int32_t mode : {CAPTURE_STOPPED, CAPTURE_STILL}) {
        theApp.m_Camera[1].m_CaptureMode = mode;
        for (int type : {0, 1}) {
            // Paints still pending from the step before are delivered first and then dropped from
            // the count, so only those caused by the run are seen.
            QCoreApplication::processEvents();
            paints.m_Paints = 0;
            type ? m_Window.AutoCountByLevel(1) : m_Window.AutoCountByColor(1);
            // Waits at most 200 x 10 ms = 2 s and ends at the first paint.
            for (int wait = 0; wait < 200 && paints.m_Paints == 0; ++wait)
                QTest::qWait(10);
            EXPECT_GT(paints.m_Paints, 0) << mode << " " << type;
        }
    }
}

}  // namespace
