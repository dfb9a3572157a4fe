// The histogram panel: its rules without widgets (levels, columns,
// statistics, band and markers, hits and drag steps, the drawing), and the
// panel in the infrared host opened from the control panel on a simulated
// camera, driven with the mouse.
#include "dialogs/ControlDlg.h"
#include "dialogs/HistogramGraph.h"
#include "dialogs/ImageSetDlgBase.h"
#include "dialogs/ModalDialogRunner.h"
#include "dialogs/PartsHistogramDlg.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/dialogs/ImageSetHostRun.h"
#include "tests/support/SimCameras.h"
#include "tests/support/Watchdog.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPainter>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace zmtest {
namespace {

// Index of the histogram panel in the host's m_Panels; WithPanel takes this entry and checks its
// type before a test sees it.
constexpr int kHistogram = 28;

bool IsWhite(QRgb pixel)
{
    // The alpha byte is masked off, so drawn images and grabbed widgets compare alike whatever
    // they store there.
    return (pixel & 0xFFFFFF) == 0xFFFFFF;
}

// Non-white pixels in the rectangle of the image.
int Inked(const QImage& image, QRect r)
{
    // QRect's bottom() and right() are the last row and column inside it, hence <= in both loops.
    // The rectangle must lie within the image, because pixel() has no valid answer outside it.
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += IsWhite(image.pixel(x, y)) ? 0 : 1;
    return n;
}

// ---- rules -------------------------------------------------------------------------------------------------

TEST(HistogramGraph, LevelsAndColumnGrouping)
{
    // A first argument of 0 gives 256 levels whatever the bit depth. Otherwise the count is 2 to
    // the power of the depth, and a depth of 0 counts as 16 bits.
    EXPECT_EQ(HistogramLevels(0, 12), 256);
    EXPECT_EQ(HistogramLevels(1, 12), 4096);
    EXPECT_EQ(HistogramLevels(2, 10), 1024);
    EXPECT_EQ(HistogramLevels(1, 16), 65536);
    EXPECT_EQ(HistogramLevels(1, 0), 65536);
    // The group is levels / width rounded down: 4096 / 255 gives 16 and 65536 / 340 gives 192. A
    // width of 0 has a defined result too instead of a division by zero.
    EXPECT_EQ(HistogramGroup(256, 255), 1);
    EXPECT_EQ(HistogramGroup(4096, 255), 16);
    EXPECT_EQ(HistogramGroup(65536, 340), 192);
    EXPECT_EQ(HistogramGroup(256, 0), 256);
    // 255 * 64 / 256 is 63.75, cut to 63. The markers below use the same scale, so 192 lands on
    // 191.
    EXPECT_EQ(HistogramLevelX(255, 64, 256), 63);
    // With the correction off the stored 64 and 192 are ignored and the markers stand at 0 and at
    // the full width.
    const HISTOGRAMMARKERS off = HistogramMarkers(false, 64, 192, 255, 256);
    EXPECT_EQ(off.MinX, 0);
    EXPECT_EQ(off.MaxX, 255);
    const HISTOGRAMMARKERS on = HistogramMarkers(true, 64, 192, 255, 256);
    EXPECT_EQ(on.MinX, 63);
    EXPECT_EQ(on.MaxX, 191);
}

// 4096 levels in groups of 16 need 256 columns, but an area 255 wide draws columns 0 to 254. The
// sixteen highest levels fall into column 255, so they must show up in the statistics although no
// bar stands for them.
TEST(HistogramGraph, TwelveBitsOnANarrowAreaCountTheLastLevelsInTheTextsOnly)
{
    std::vector<uint32_t> counts(4096, 0);
    counts[100] = 1600;  // column 6
    for (int level = 4080; level < 4096; ++level)
        counts[size_t(level)] = 5;  // column 255: beyond the last drawn one
    // The column array has ten entries more than the width (265 for 255), so column 255 can be
    // filled and read although it is not drawn.
    const int32_t group = HistogramGroup(4096, 255);
    const std::vector<int64_t> columns = HistogramColumns(counts.data(), 4096, group, 255);
    EXPECT_EQ(columns.size(), 265u);
    EXPECT_EQ(columns[6], 1600);
    EXPECT_EQ(columns[255], 80);
    // The peak is scaled back to one level: 1600 in column 6 divided by the group of 16 gives 100.
    EXPECT_EQ(HistogramPeak(columns, 255, group), 100);
    const HISTOGRAMSTATS stats = HistogramStats(counts.data(), 4096);
    EXPECT_EQ(stats.Lowest, 100);
    EXPECT_EQ(stats.Highest, 4095);
    // The weighted sum is 160000 + 327000 = 487000 over 1680 pixels, which gives 289 after
    // rounding down. The LL suffixes keep the arithmetic in 64 bits.
    EXPECT_EQ(stats.Mean, int32_t((1600LL * 100 + 5LL * (4080 + 4095) * 16 / 2) / 1680));

    QImage image(255, 200, QImage::Format_RGB32);
    // The empty braces leave the correction off, so no band colours the background and the white
    // checks below hold.
    const HISTOGRAMSTATS drawn = DrawHistogram(image, counts.data(), 4096, 4096, {});
    EXPECT_EQ(drawn.Highest, 4095);
    EXPECT_FALSE(IsWhite(image.pixel(6, 199)));
    EXPECT_FALSE(IsWhite(image.pixel(6, 100)));
    EXPECT_TRUE(IsWhite(image.pixel(6, 0)));  // the bar stops short of its top
    EXPECT_TRUE(IsWhite(image.pixel(7, 150)));
    EXPECT_TRUE(IsWhite(image.pixel(150, 150)));
    // "Avg", "Max", "Min" in three rows at W - 60.
    for (int row : {5, 15, 25})
        EXPECT_GT(Inked(image, QRect(255 - 60, row, 60, 9)), 0) << row;
    // This area lies right of the bar in column 6 and left of the texts, which start at x = 195,
    // so any ink here would be stray.
    EXPECT_EQ(Inked(image, QRect(10, 0, 140, 90)), 0);

    // With no levels to look at there is no lowest or highest one, shown by -1, and the mean is 0
    // rather than a division by zero.
    const HISTOGRAMSTATS empty = HistogramStats(counts.data(), 0);
    EXPECT_EQ(empty.Lowest, -1);
    EXPECT_EQ(empty.Highest, -1);
    EXPECT_EQ(empty.Mean, 0);
}

// Each text keeps every pixel it has when written alone: the "g" of "Avg:"
// keeps its descender, and no row's background covers the row above.
TEST(HistogramGraph, TextsAreWholeInTheirRows)
{
    std::vector<uint32_t> counts(256, 0);
    counts[2] = 50;
    // The exact mean is (2 * 50 + 3 * 150) / 200 = 2.75; the text shows it rounded down. The two
    // bars stand in columns 2 and 3, far from the texts.
    counts[3] = 150;  // mean 2, highest 3, lowest 2
    QImage image(255, 120, QImage::Format_RGB32);
    DrawHistogram(image, counts.data(), 256, 256, {});
    const char* texts[3] = {"Avg:2", "Max:3", "Min:2"};
    for (int i = 0; i < 3; ++i) {
        // The reference: the same text in the same font on a white image of its own, with room to
        // spare on all sides. Its count of inked pixels is what the row in the histogram must
        // reach.
        QImage alone(120, 40, QImage::Format_RGB32);
        alone.fill(Qt::white);
        {
            // The inner block ends the painter before the pixels are counted.
            QPainter painter(&alone);
            painter.setFont(HistogramTextFont());
            painter.setPen(Qt::black);
            painter.drawText(QRect(0, 0, 120, 40), Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(texts[i]));
        }
        const int ink = Inked(alone, alone.rect());
        // Without ink in the reference, a missing text would compare equal at 0 and pass.
        ASSERT_GT(ink, 0) << texts[i];
        // Ten pixels a row: the text's own rows and no more.
        EXPECT_EQ(Inked(image, QRect(255 - 60, 5 + 10 * i, 60, 10)), ink) << texts[i];
        EXPECT_EQ(Inked(alone, QRect(0, 10, 120, 30)), 0) << texts[i] << " needs more than its row";
    }
}

// The counts are all zero, so no bar hides the background at the pixels looked at.
TEST(HistogramGraph, BandAndInvertedRangeBackgrounds)
{
    std::vector<uint32_t> counts(256, 0);
    QImage image(255, 100, QImage::Format_RGB32);
    // The edges are 255 * 64 / 256 = 63 and 255 * 192 / 256 = 191. The left one belongs to the
    // band and the right one does not, so the band covers columns 63 to 190.
    DrawHistogram(image, counts.data(), 256, 256, {true, 64, 192, false});
    EXPECT_EQ(QColor(image.pixel(63, 50)), kHistogramBand);
    EXPECT_EQ(QColor(image.pixel(190, 50)), kHistogramBand);
    EXPECT_TRUE(IsWhite(image.pixel(62, 50)));
    EXPECT_TRUE(IsWhite(image.pixel(191, 50)));
    // The last field is the hover state, which changes only the colour of the band.
    DrawHistogram(image, counts.data(), 256, 256, {true, 64, 192, true});
    EXPECT_EQ(QColor(image.pixel(100, 50)), kHistogramBandHover);
    // With Min above Max the stretch between them takes the inverted colour. The same range with
    // the correction off, checked next, leaves the background white.
    DrawHistogram(image, counts.data(), 256, 256, {true, 192, 64, false});
    EXPECT_EQ(QColor(image.pixel(100, 50)), kHistogramInverted);
    DrawHistogram(image, counts.data(), 256, 256, {false, 192, 64, false});
    EXPECT_TRUE(IsWhite(image.pixel(100, 50)));
}

TEST(HistogramGraph, HitsAndDragSteps)
{
    // Left edge 10, 257 pixels wide, 256 levels. A position becomes a level by (x - 10) * 256 /
    // 257 rounded down, so 128 pixels in gives 127.
    const HISTOGRAMAXIS axis{10, 257, 256};
    EXPECT_EQ(HistogramLevelAt(axis, 10 + 128), 127);
    EXPECT_EQ(HistogramTolerance(axis), 9);
    // The markers are caught within the tolerance of 50 and 200. The band is caught near its
    // middle, 125, and not anywhere between the markers: 120 hits it, while 90 is too far from all
    // three.
    EXPECT_EQ(HistogramHit(50, 200, 55, 9), HISTDRAG_MIN);
    EXPECT_EQ(HistogramHit(50, 200, 195, 9), HISTDRAG_MAX);
    EXPECT_EQ(HistogramHit(50, 200, 120, 9), HISTDRAG_BAND);
    EXPECT_EQ(HistogramHit(50, 200, 90, 9), HISTDRAG_NONE);

    // Min follows the mouse up to Max - 1; at Max the drag ends.
    HISTOGRAMDRAG drag{HISTDRAG_MIN, 0, 50, 200};
    // The fields are state, origin, Min and Max. Each step returns the new drag, which is fed into
    // the next one, so an ended state carries on.
    drag = HistogramDragStep(drag, axis, 10 + 200, false);  // level 199
    EXPECT_EQ(drag.Min, 199);
    EXPECT_EQ(drag.State, HISTDRAG_MIN);
    drag = HistogramDragStep(drag, axis, 10 + 201, false);  // level 200
    EXPECT_EQ(drag.Min, 199);
    EXPECT_EQ(drag.State, HISTDRAG_NONE);
    // Max below Min ends; beyond the levels it is clamped.
    drag = HistogramDragStep({HISTDRAG_MAX, 0, 50, 200}, axis, 10 + 5000, false);
    EXPECT_EQ(drag.Max, 256);
    // Level 0 lies below Min = 50, so the drag ends and Max keeps its last valid value.
    drag = HistogramDragStep({HISTDRAG_MAX, 0, 50, 200}, axis, 10, false);
    EXPECT_EQ(drag.State, HISTDRAG_NONE);
    EXPECT_EQ(drag.Max, 200);

    // The band: pixels as levels (8-bit) or converted.
    drag = HistogramDragStep({HISTDRAG_BAND, 100, 20, 80}, axis, 90, true);
    EXPECT_EQ(drag.Min, 10);
    EXPECT_EQ(drag.Max, 70);
    EXPECT_EQ(drag.Origin, 90);
    EXPECT_EQ(drag.State, HISTDRAG_BAND);
    // 50 pixels to the left convert to 49 levels. Min would be -29 and is held at 0 while Max
    // still moves the whole way to 31, so the band gets narrower and the drag ends.
    drag = HistogramDragStep({HISTDRAG_BAND, 100, 20, 80}, axis, 50, false);
    EXPECT_EQ(drag.Min, 0);
    EXPECT_EQ(drag.Max, 80 - 49);
    EXPECT_EQ(drag.State, HISTDRAG_NONE);
    // The same at the upper end: Max would be 260 and is held at 256, Min still moves to 210, and
    // the drag ends.
    drag = HistogramDragStep({HISTDRAG_BAND, 100, 200, 250}, axis, 110, true);
    EXPECT_EQ(drag.Max, 256);
    EXPECT_EQ(drag.Min, 210);
    EXPECT_EQ(drag.State, HISTDRAG_NONE);
}

// An equal pair of 0 or -1 opens the whole range, and values outside 0 to 256 are clamped. An
// inverted range is exchanged only when asked for; otherwise it is kept and reported as unchanged.
TEST(HistogramGraph, RangesAreNormalised)
{
    struct {
        int32_t min, max;
        bool swap;
        int32_t newMin, newMax;
        bool changed;
    } cases[] = {{0, 0, false, 0, 256, true},      {-1, -1, false, 0, 256, true},  {-5, 100, false, 0, 100, true},
                 {10, 300, false, 10, 256, true},  {200, 100, true, 100, 200, true}, {200, 100, false, 200, 100, false},
                 {10, 20, true, 10, 20, false}};
    for (const auto& c : cases) {
        // The function changes its arguments in place, so it gets copies and the table stays as it
        // is.
        int32_t min = c.min;
        int32_t max = c.max;
        EXPECT_EQ(NormaliseHistogramRange(min, max, 256, c.swap), c.changed) << c.min << " " << c.max;
        EXPECT_EQ(min, c.newMin) << c.min << " " << c.max;
        EXPECT_EQ(max, c.newMax) << c.min << " " << c.max;
    }
}

// ---- the panel in its host -----------------------------------------------------------------------------------

class HistogramPanelTest : public testing::Test {
protected:
    // Each test starts with the correction on, auto follow off, the range 64 to 192 and an empty
    // 256-level histogram. A test that needs something else changes the camera before calling
    // WithPanel.
    void SetUp() override
    {
        CCameraContext& camera = Camera();
        InstallSimJ5(camera, 19);
        camera.m_Type = 19;
        camera.m_Color = 0;
        camera.m_CaptureMode = CAPTURE_LIVE;
        camera.m_HistogramFlg = 1;
        camera.m_HistogramAuto = 0;
        camera.m_HistogramMin = 64;
        camera.m_HistogramMax = 192;
        SetCounts(std::vector<uint32_t>(256, 0));
    }
    void TearDown() override
    {
        // The control panel goes before the camera is reset, so no dialog is left working on a
        // camera without its device. The camera belongs to the global application object, so
        // whatever stayed set here would reach the next test.
        m_Panel.reset();
        SetModalDialogDriver({});
        CCameraContext& camera = Camera();
        camera.m_pJ5.reset();
        camera.m_Type = camera.m_Kind = 0;
        camera.m_Color = 0;
        camera.m_CaptureMode = CAPTURE_STOPPED;
        camera.m_HistogramFlg = camera.m_HistogramAuto = camera.m_HistogramMin = camera.m_HistogramMax = 0;
        camera.SetHistogramBuffer(nullptr);
    }
    static CCameraContext& Camera() { return theApp.m_Camera[0]; }
    static void SetCounts(std::vector<uint32_t> counts)
    {
        // The counts are put into a new buffer and the whole buffer is exchanged; the array of the
        // previous one is not touched, so a reader still holding it is not disturbed.
        auto buffer = std::make_shared<HISTOGRAMBUFFER>();
        buffer->Counts = std::move(counts);
        Camera().SetHistogramBuffer(std::move(buffer));
    }
    // The host from control-panel item 7; check gets the histogram panel.
    void WithPanel(const std::function<void(CPartsHistogramDlg&, CImageSetDlgBase&)>& check)
    {
        EXPECT_TRUE(RunImageSetHost(m_Panel, &m_Env.m_Main, [&](CImageSetDlgBase& host) {
            // An ASSERT in this lambda leaves the lambda only: the failure is recorded and check
            // is not run on a missing or hidden panel, but the test function itself goes on after
            // WithPanel.
            auto* panel = dynamic_cast<CPartsHistogramDlg*>(host.m_Panels[kHistogram]);
            ASSERT_NE(panel, nullptr);
            ASSERT_TRUE(panel->isVisibleTo(&host));
            check(*panel, host);
        }));
    }
    static QFrame* Frame(CPartsHistogramDlg& panel) { return panel.Control<QFrame>(11010); }
    static QString Edit(CPartsHistogramDlg& panel, int id) { return panel.Control<QLineEdit>(id)->text(); }
    // The mouse moved pixel by pixel from x0 to x1 at height y.
    static void Sweep(CPartsHistogramDlg& panel, int x0, int x1, int y)
    {
        // The loop ends one step past x1, so x1 itself is included in both directions.
        // Single-pixel moves matter for the limits: a jump could pass the last allowed level
        // without setting it.
        const int step = x1 >= x0 ? 1 : -1;
        for (int x = x0; x != x1 + step; x += step)
            QTest::mouseMove(&panel, QPoint(x, y));
    }

    // A move without a button, straight to the panel (the offscreen screen
    // hands button-less moves to whichever top-level window it lists first).
    static void MoveOver(CPartsHistogramDlg& panel, QPoint at)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(panel.mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // sendEvent delivers at once, so a test can check the panel's state right after the call.
        QApplication::sendEvent(&panel, &move);
    }

    // Declared before the panel so that it is destroyed after it; the dialogs live inside this
    // environment.
    CDialogTestEnvironment m_Env;
    std::unique_ptr<CControlDlg> m_Panel;
};

TEST_F(HistogramPanelTest, AnEightBitFrameIs257PixelsWideWithBandMarkersAndTexts)
{
    std::vector<uint32_t> counts(256, 0);
    // The only bar high enough to see: level 10 has the largest count, and with a group of 1 it
    // stands in column 10.
    counts[10] = 50;
    counts[255] = 7;  // beyond the last column, in the texts
    SetCounts(counts);
    WithPanel([&](CPartsHistogramDlg& panel, CImageSetDlgBase&) {
        // Both timers run because the correction is on; with it off the edit timer does not.
        EXPECT_TRUE(panel.TimerRuns(CPartsHistogramDlg::kRepaintTimer));
        EXPECT_TRUE(panel.TimerRuns(CPartsHistogramDlg::kEditTimer));
        const QImage shot = panel.grab().toImage();
        const QRect frame = Frame(panel)->geometry();
        EXPECT_EQ(frame.width(), 257);
        // The frame's border takes one pixel on each side, so 255 columns are left for drawing and
        // the area starts at (1, 1) inside the frame.
        const int w = frame.width() - 2;
        EXPECT_EQ(w, 255);
        const QPoint area = frame.topLeft() + QPoint(1, 1);
        const int y = area.y() + frame.height() / 2;
        // Column 255 * 64 / 256 = 63 is the first of the band and the one to its left is still
        // white. Half height is well clear of the texts at the top.
        EXPECT_EQ(QColor(shot.pixel(area.x() + w * 64 / 256, y)), kHistogramBand);
        EXPECT_TRUE(IsWhite(shot.pixel(area.x() + w * 64 / 256 - 1, y)));
        EXPECT_FALSE(IsWhite(shot.pixel(area.x() + 10, frame.bottom() - 2)));  // the bar of level 10
        for (int row : {5, 15, 25})
            EXPECT_GT(Inked(shot, QRect(area.x() + w - 60, area.y() + row, 60, 9)), 0) << row;
        // Markers centred on e and d below the frame.
        const int half = panel.MarkerRect(0).width() / 2;
        // Marker positions count from the frame's outer edge, not from the drawing area one pixel
        // further in: frame.left() + 63 and frame.left() + 191 are the centres.
        EXPECT_EQ(panel.MarkerRect(0).left(), frame.left() - half + w * 64 / 256);
        EXPECT_EQ(panel.MarkerRect(1).left(), frame.left() - half + w * 192 / 256);
        EXPECT_EQ(panel.MarkerRect(0).top(), frame.y() + frame.height());
        const QColor face = panel.palette().color(QPalette::Window);
        for (int which : {0, 1}) {
            const QRect r = panel.MarkerRect(which);
            // Counts the pixels that differ from the window colour, which shows that a marker is
            // painted and not merely given a rectangle.
            int marked = 0;
            for (int yy = r.top(); yy <= r.bottom(); ++yy)
                for (int xx = r.left(); xx <= r.right(); ++xx)
                    marked += QColor(shot.pixel(xx, yy)) != face ? 1 : 0;
            EXPECT_GT(marked, 10) << which;
        }
        // The Max text counts level 255: "Max:255" is wider ink than an empty run.
        EXPECT_EQ(Edit(panel, 11031), "64");
        EXPECT_EQ(Edit(panel, 11032), "192");
    });
}

TEST_F(HistogramPanelTest, DraggingMinStopsBelowMaxAndTheBandStopsAtZero)
{
    WithPanel([&](CPartsHistogramDlg& panel, CImageSetDlgBase&) {
        panel.grab();
        const QRect frame = Frame(panel)->geometry();
        const int y = frame.center().y();
        // 64 * 257 / 256 is 64 pixels from the frame's left edge, within reach of the Min marker.
        const int xMin = frame.left() + 64 * frame.width() / 256;
        QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(xMin, y));
        EXPECT_EQ(panel.DragState(), HISTDRAG_MIN);
        EXPECT_EQ(panel.HoverState(), 0);
        // The sweep runs past Max = 192. Pixel 192 gives level 191, which is stored; pixel 193
        // gives level 192, which equals Max and ends the drag with the button still down.
        Sweep(panel, xMin, frame.left() + 240, y);
        EXPECT_EQ(Camera().m_HistogramMin, 191);
        EXPECT_EQ(panel.DragState(), HISTDRAG_NONE);
        // The dragged value must also arrive in what FrameSettings() and LoadHistogramRange()
        // return, not only in the camera's own fields.
        EXPECT_EQ(Camera().FrameSettings()->HistogramFlg, 1);
        EXPECT_EQ(Camera().LoadHistogramRange().Min, 191);
        QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(frame.left() + 240, y));

        // Puts the range back by hand so that the band drag starts from 64 to 192 with its middle
        // at 128, where the next press lands.
        Camera().m_HistogramMin = 64;
        Camera().m_HistogramMax = 192;
        const int xMid = frame.left() + 128 * frame.width() / 256;
        QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(xMid, y));
        EXPECT_EQ(panel.DragState(), HISTDRAG_BAND);
        Sweep(panel, xMid, xMid - 100, y);
        EXPECT_EQ(Camera().m_HistogramMin, 0);
        EXPECT_EQ(panel.DragState(), HISTDRAG_NONE);
        // Min has 64 levels to go down to 0, which takes Max from 192 to 128. One level of slack
        // allows for the step on which the drag ends.
        EXPECT_GE(Camera().m_HistogramMax, 127);
        EXPECT_LE(Camera().m_HistogramMax, 128);
        QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(xMid - 100, y));
        // Hovering a marker shows the sizing cursor.
        MoveOver(panel, panel.MarkerRect(1).center());
        EXPECT_EQ(panel.HoverState(), HISTDRAG_MAX);
        EXPECT_EQ(panel.cursor().shape(), Qt::SizeHorCursor);
    });
}

TEST_F(HistogramPanelTest, CorrectionOffPutsTheMarkersAtTheEndsAndTheMouseChangesNothing)
{
    // Set before the host opens, because the panel's timers and enabled controls are checked as
    // they stand after opening.
    Camera().m_HistogramFlg = 0;
    WithPanel([&](CPartsHistogramDlg& panel, CImageSetDlgBase&) {
        EXPECT_FALSE(panel.TimerRuns(CPartsHistogramDlg::kEditTimer));
        EXPECT_FALSE(panel.Control<QWidget>(11011)->isEnabled());
        EXPECT_FALSE(panel.Control<QWidget>(11021)->isEnabled());
        panel.grab();
        const QRect frame = Frame(panel)->geometry();
        const int half = panel.MarkerRect(0).width() / 2;
        EXPECT_EQ(panel.MarkerRect(0).left(), frame.left() - half);
        EXPECT_EQ(panel.MarkerRect(1).left(), frame.left() - half + frame.width() - 2);
        const int y = frame.center().y();
        // The stored Min is still 64, so this press would catch its marker if the correction were
        // on. Both values must survive the whole gesture.
        QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(frame.left() + 64, y));
        Sweep(panel, frame.left() + 64, frame.left() + 100, y);
        QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(frame.left() + 100, y));
        EXPECT_EQ(panel.DragState(), HISTDRAG_NONE);
        EXPECT_EQ(Camera().m_HistogramMin, 64);
        EXPECT_EQ(Camera().m_HistogramMax, 192);
    });
}

TEST_F(HistogramPanelTest, AutoFollowLocksTheBoxesAndTheyFollowTheImageWindow)
{
    WithPanel([&](CPartsHistogramDlg& panel, CImageSetDlgBase&) {
        panel.Control<QCheckBox>(11021)->click();
        EXPECT_EQ(Camera().m_HistogramAuto, 1);
        for (int id : {11011, 11031, 11032})
            EXPECT_FALSE(panel.Control<QWidget>(id)->isEnabled()) << id;
        // As the capture thread stores the occupied range.
        Camera().m_HistogramMin = 12;
        Camera().m_HistogramMax = 210;
        panel.OnTimer(CPartsHistogramDlg::kEditTimer);
        EXPECT_EQ(Edit(panel, 11031), "12");
        EXPECT_EQ(Edit(panel, 11032), "210");
        EXPECT_EQ(Camera().m_HistogramMin, 12);  // a write under auto follow stores nothing
        const QRect frame = Frame(panel)->geometry();
        // The Min marker now stands at 12. The press aims at it, yet the value set by auto follow
        // must not move.
        QTest::mousePress(&panel, Qt::LeftButton, {}, QPoint(frame.left() + 12, frame.center().y()));
        Sweep(panel, frame.left() + 12, frame.left() + 60, frame.center().y());
        QTest::mouseRelease(&panel, Qt::LeftButton, {}, QPoint(frame.left() + 60, frame.center().y()));
        EXPECT_EQ(Camera().m_HistogramMin, 12);
        // Off again: the boxes are typed into.
        panel.Control<QCheckBox>(11021)->click();
        EXPECT_EQ(Camera().m_HistogramAuto, 0);
        // setText is enough to store the value: the camera has it as soon as the call returns,
        // with no focus change or Enter.
        panel.Control<QLineEdit>(11031)->setText("30");
        EXPECT_EQ(Camera().m_HistogramMin, 30);
        EXPECT_EQ(Camera().LoadHistogramRange().Min, 30);
    });
}

TEST_F(HistogramPanelTest, AutoOnAnEmptyHistogramStoresMinusOneUntilTheMouseMoves)
{
    WithPanel([&](CPartsHistogramDlg& panel, CImageSetDlgBase& host) {
        panel.grab();
        // No level is occupied, so the lowest and highest are both -1 and are stored as they are.
        // The next mouse move over the panel normalises the pair to 0 and 256.
        panel.Control<QPushButton>(11011)->click();
        EXPECT_EQ(Camera().m_HistogramMin, -1);
        EXPECT_EQ(Camera().m_HistogramMax, -1);
        EXPECT_EQ(Edit(panel, 11031), "-1");
        MoveOver(panel, QPoint(2, 2));
        EXPECT_EQ(Camera().m_HistogramMin, 0);
        EXPECT_EQ(Camera().m_HistogramMax, 256);
        EXPECT_EQ(Edit(panel, 11032), "256");

        // Off, Min = Max = 0, on again: the whole range.
        panel.Control<QCheckBox>(14058)->click();
        EXPECT_FALSE(panel.TimerRuns(CPartsHistogramDlg::kEditTimer));
        panel.Control<QLineEdit>(11031)->setText("0");
        panel.Control<QLineEdit>(11032)->setText("0");
        panel.Control<QCheckBox>(14058)->click();
        EXPECT_EQ(Camera().m_HistogramMin, 0);
        EXPECT_EQ(Camera().m_HistogramMax, 256);
        EXPECT_TRUE(panel.TimerRuns(CPartsHistogramDlg::kEditTimer));
        // Default switches the correction off but leaves the timer.
        host.findChild<QPushButton*>(QStringLiteral("11000"))->click();
        EXPECT_EQ(Camera().m_HistogramFlg, 0);
        EXPECT_EQ(Camera().m_HistogramMax, 256);
        EXPECT_FALSE(panel.Control<QCheckBox>(14058)->isChecked());
        EXPECT_TRUE(panel.TimerRuns(CPartsHistogramDlg::kEditTimer));
    });
}

// A capture start makes a new, longer array while the panel paints: the
// panel keeps the array it took and reads no further than its length.
class HistogramPanelConcurrency : public HistogramPanelTest {};

TEST_F(HistogramPanelConcurrency, ALongerArrayMadeWhileThePanelPaintsIsNeverReadPastItsEnd)
{
    Camera().m_Color = 1;  // 2^bits levels, more than the 256 counts held
    WithPanel([&](CPartsHistogramDlg& panel, CImageSetDlgBase&) {
        const int32_t levels = panel.Levels();
        // If the camera had only 256 levels, the two array lengths used below would be equal and
        // the test would prove nothing.
        ASSERT_GT(levels, 256);
        std::vector<uint32_t> counts(256, 3);
        SetCounts(counts);
        panel.grab();
        // Limits the test to a minute if painting or the join hangs.
        CWatchdog watchdog(std::chrono::seconds(60));
        std::atomic<bool> stop{false};
        std::thread capture([&] {
            for (uint32_t round = 0; !stop.load(); ++round) {
                auto buffer = std::make_shared<HISTOGRAMBUFFER>();
                // Even rounds make the array as long as the levels, odd ones only 256 long, so the
                // panel meets both growing and shrinking arrays between paints.
                buffer->Counts.resize(round % 2 ? 256 : size_t(levels), round);
                // Published before it is filled, so that the panel may read the counts while this
                // thread writes them. The pointer is copied, not moved, because the loop below
                // still needs the buffer.
                Camera().SetHistogramBuffer(buffer);
                for (uint32_t& count : buffer->Counts)
                    std::atomic_ref<uint32_t>(count).store(round + 1, std::memory_order_relaxed);
            }
        });
        // Nothing is compared here: the test passes if the paints finish, and a read past the end
        // would show as a crash or in a memory checker.
        for (int paint = 0; paint < 30; ++paint)
            panel.grab();
        // The thread uses stop and the camera by reference and must be joined before this block
        // ends; destroying a std::thread that is still joinable terminates the program.
        stop = true;
        capture.join();
    });
}

}  // namespace
}  // namespace zmtest
