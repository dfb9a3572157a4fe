// The line-profile window: grid steps and label places, the value-axis
// drag, the drawn pixels, the samples as text, pause and closing, the text
// export and the picture save through their dialogs.
#include "dialogs/ProfileDlg.h"

#include "dialogs/ImageDlgHooks.h"
#include "dialogs/MyFileDialog.h"
#include "platform/WideText.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "tests/support/FileDialogAnswer.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TempFolder.h"
#include "view/ImageDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTimer>
#include <QFontMetrics>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

using namespace zmtest;

namespace {

// Binary mode keeps \r\n as written, so line ends are compared too. A file that cannot be opened
// yields an empty string.
std::string ReadBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream data;
    data << file.rdbuf();
    return data.str();
}

// Replaces any earlier content. The temporary stream closes at the end of the statement, so the
// file is complete when this returns.
void WriteBytes(const std::string& path, const std::string& data)
{
    std::ofstream(path, std::ios::binary) << data;
}

// Fills a fixed UTF-16 buffer. capacity counts the terminator and must be at least 1; a longer
// text is cut, so 260 keeps at most 259 units.
void CopyWide(char16_t* target, size_t capacity, const std::string& text)
{
    const std::u16string wide = FromUtf8(text);
    const size_t length = std::min(wide.size(), capacity - 1);
    std::copy_n(wide.data(), length, target);
    target[length] = 0;
}

bool HasLabel(const PROFILEGRID& grid, const QString& text)
{
    return std::any_of(grid.Labels.begin(), grid.Labels.end(),
                       [&](const GRAPHLABEL& label) { return label.Text == text; });
}

// Drops the alpha byte, so colours compare as 0xRRGGBB: an opaque red of 0xFFFF0000 becomes
// 0xFF0000.
QRgb Pixel(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFFu;
}

// A mouse event delivered straight to the window.
void SendMouse(QWidget* window, QEvent::Type type, Qt::MouseButton button, QPoint at)
{
    // Qt's buttons state is the one after the event: a press includes its button, a release does
    // not. Moves report none held even in mid-drag, so the window has to follow a drag by its own
    // m_Dragging.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                      ? Qt::MouseButtons()
                                      : Qt::MouseButtons(button);
    QMouseEvent event(type, QPointF(at), window->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    // Delivered synchronously, so the event can live on the stack and the caller can check the
    // outcome at once.
    QApplication::sendEvent(window, &event);
}

// Says yes to the file dialog's question whether to replace a file.
void AnswerReplaceQuestion()
{
    // Must be started before the click that opens the dialog, because that click does not return
    // until the dialogs are done. The timer fires within their event loops and looks every 5 ms
    // for a message box.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Stopped before the click, so the question is answered once; deleteLater, because the
            // timer is still inside its own timeout signal here.
            poll->stop();
            poll->deleteLater();
            box->button(QMessageBox::Yes)->click();
        }
    });
    poll->start(5);
}

// A graph area whose plot is width x height pixels.
QRect AreaForPlot(int width, int height)
{
    // Adds the value strip on the left and the sample strip at the bottom, so the cases can state
    // the plot size itself.
    return QRect(0, 0, width + PROFILE_AXIS_LEFT, height + PROFILE_AXIS_BOTTOM);
}

TEST(ProfileGraph, StepsAndDivisionsFollowThePlotSize)
{
    const QFont font;
    struct CASE {
        int Width, Height, Samples, Ymax;
        int SampleStep, Columns, ValueStep, Rows;
    };
    // Divisions are the range over the step, rounded down: 600 / 50 = 12, 6600 / 250 = 26, 1024 /
    // 100 = 10 and 65536 / 4000 = 16. Without samples the step stays at 2 and there are no
    // columns.
    const CASE cases[] = {
        {400, 253, 600, 256, 50, 12, 100, 2},
        {400, 400, 600, 1024, 50, 12, 100, 10},
        {400, 253, 0, 256, 2, 0, 100, 2},
        {1230, 770, 6600, 65536, 250, 26, 4000, 16},
    };
    for (const CASE& c : cases) {
        const PROFILEGRID grid = ComputeProfileGrid(AreaForPlot(c.Width, c.Height), c.Samples, c.Ymax, font);
        EXPECT_EQ(grid.SampleStep, c.SampleStep) << c.Samples;
        EXPECT_EQ(grid.SampleDivisions, c.Columns) << c.Samples;
        EXPECT_EQ(grid.ValueStep, c.ValueStep) << c.Ymax;
        EXPECT_EQ(grid.ValueDivisions, c.Rows) << c.Ymax;
        // Lines stand between divisions, so 12 columns have 11. The max covers 0 columns, where -1
        // would turn into a huge size_t.
        EXPECT_EQ(grid.ColumnX.size(), size_t(std::max(0, c.Columns - 1)));
        EXPECT_EQ(grid.RowY.size(), size_t(std::max(0, c.Rows - 1)));
    }
    // 2 is the result both for few samples on a wide plot and for many on a very narrow one.
    EXPECT_EQ(ProfileSampleStep(400, 10), 2);
    EXPECT_EQ(ProfileSampleStep(40, 600), 2);
}

TEST(ProfileGraph, GridLinesAndLabelsStandWhereTheAxesDivide)
{
    const QFont font;
    const QRect area = AreaForPlot(400, 400);
    const PROFILEGRID grid = ComputeProfileGrid(area, 600, 1024, font);
    // Rows split the height evenly: 400 / 10 = 40 for the topmost line, with the others following
    // down to 360. The first column is at 50 + 33 = 83, 50 being the left strip.
    EXPECT_EQ(grid.RowY.front(), 40);
    EXPECT_EQ(grid.ColumnX.front(), 50 + 400 / 12);
    // Value labels from the bottom up: 100 one division above the sample axis.
    const auto hundred = std::find_if(grid.Labels.begin(), grid.Labels.end(),
                                      [](const GRAPHLABEL& label) { return label.Text == "100"; });
    ASSERT_NE(hundred, grid.Labels.end());
    EXPECT_NEAR(hundred->Box.center().y(), 360, 1);
    // The value labels end two pixels short of the axis at x 50.
    EXPECT_EQ(hundred->Box.right(), 48);
    // The ends of both axes, and the last inner steps: 900 on the ninth row line, 550 on the
    // eleventh column line.
    for (const char* text : {"1024", "0", "600", "900", "550"})
        EXPECT_TRUE(HasLabel(grid, text)) << text;

    // Without samples: axes, horizontal lines with their labels, "0", ymax
    // and the count 0; no vertical line.
    const PROFILEGRID empty = ComputeProfileGrid(area, 0, 1024, font);
    EXPECT_TRUE(empty.ColumnX.empty());
    EXPECT_EQ(empty.RowY.size(), 9u);
    EXPECT_EQ(std::count_if(empty.Labels.begin(), empty.Labels.end(),
                            [](const GRAPHLABEL& label) { return label.Text == "0"; }),
              2);
    EXPECT_TRUE(HasLabel(empty, "1024"));
    EXPECT_TRUE(HasLabel(empty, "500"));
}

TEST(ProfileGraph, DragKeepsTheGrabbedValueUnderTheCursorWithinItsBounds)
{
    const QRect area(0, 0, 600, 400);
    struct CASE {
        int CursorY;
        int Upper;
    };
    // The value 128 grabbed at y 200 of a 0..256 axis.
    const CASE cases[] = {
        {200, 256},       // not moved
        {300, 512},       // towards the bottom: the axis stretches
        {-1000, 36},      // above the top: the axis shrinks
        {-30000, 2},      // far above: lower end + 2
        {399, 4096},      // next to the bottom: the full scale
        {400, 4096},      // at the bottom: finite, the full scale
        {460, 4096},      // below the area
    };
    for (const CASE& c : cases)
        EXPECT_EQ(ProfileDragUpper(area, 200, 0, 256, c.CursorY, 4096), c.Upper) << c.CursorY;
    // An area without height gives the least upper end, 2, rather than a division by zero.
    EXPECT_EQ(ProfileDragUpper(QRect(0, 0, 600, 0), 0, 0, 256, 0, 4096), 2);
}

TEST(ProfileGraph, DrawsAxesCurvesAndBackgrounds)
{
    // Each sample has luminance 64 and red 128. On the 253-pixel plot with ymax 256 these lie 253
    // * 64 / 256 = 63 and 253 * 128 / 256 = 126 pixels above the sample axis.
    std::vector<PROFILESAMPLE> samples(400);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = {uint16_t(64), uint16_t(128), uint16_t(0), uint16_t(0)};
    // A plot of 400 x 253 plus 50 pixels for the left strip and 30 for the bottom one.
    QImage image(450, 283, QImage::Format_RGB32);
    PROFILESWITCHES switches;
    switches.Luminance = 0;
    switches.Red = 1;
    DrawProfileGraph(image, samples, 256, switches, false, QFont());
    EXPECT_EQ(Pixel(image, 50, 100), 0xFFFFFFu);     // value axis
    EXPECT_EQ(Pixel(image, 300, 253), 0xFFFFFFu);    // sample axis
    EXPECT_EQ(Pixel(image, 225, 253 - 126), 0xFF0000u);  // red curve at 128 of 256
    EXPECT_EQ(Pixel(image, 225, 253 - 63), 0x000000u);   // luminance off
    EXPECT_EQ(Pixel(image, 20, 100), 0x000000u);

    // The white background turns the axes and the luminance curve black, while the red curve keeps
    // its colour.
    switches.WhiteBack = 1;
    switches.Luminance = 1;
    DrawProfileGraph(image, samples, 256, switches, true, QFont());
    EXPECT_EQ(Pixel(image, 50, 100), 0x000000u);
    EXPECT_EQ(Pixel(image, 225, 253 - 63), 0x000000u);   // luminance black on white
    EXPECT_EQ(Pixel(image, 225, 253 - 126), 0xFF0000u);
    EXPECT_EQ(Pixel(image, 449, 20), 0xFFFFFFu);
    EXPECT_EQ(Pixel(image, 5, 100), 0xE1E1E1u);         // the lit strip

    // No samples: no curve anywhere in the plot.
    DrawProfileGraph(image, {}, 256, switches, false, QFont());
    // The image still holds the curves of the previous call, so white here also shows that drawing
    // starts by clearing the plot.
    EXPECT_EQ(Pixel(image, 225, 253 - 63), 0xFFFFFFu);
    EXPECT_EQ(Pixel(image, 225, 253 - 126), 0xFFFFFFu);
}

// More samples than pixel columns: every point is drawn, and each column
// is closed between its lowest and highest point.
TEST(ProfileGraph, DenseCurveCoversEveryColumnBetweenItsPoints)
{
    // Five samples fall on each pixel column. The first five red values are 0, 37, 74, 111 and
    // 148, so column 50 must be red from y 253 up to 253 - 146 = 107.
    const int width = 400, height = 253, n = 2000, ymax = 256;
    std::vector<PROFILESAMPLE> samples(n);
    for (int i = 0; i < n; ++i)
        samples[size_t(i)].R = uint16_t(i * 37 % 300);  // beyond ymax as well
    QImage image(width + 50, height + 30, QImage::Format_RGB32);
    PROFILESWITCHES switches{0, 1, 0, 0, 0};
    DrawProfileGraph(image, samples, ymax, switches, false, QFont());
    // Maps each x to the smallest and largest y of its points.
    std::map<int, std::pair<int, int>> columns;
    for (int i = 0; i < n; ++i) {
        const int x = 50 + i * width / n;
        const int y = height - height * samples[size_t(i)].R / ymax;
        // For an x already present try_emplace changes nothing and returns the old range, which
        // the next line widens; for a new x the range is the point itself.
        auto [it, added] = columns.try_emplace(x, y, y);
        it->second = {std::min(it->second.first, y), std::max(it->second.second, y)};
    }
    // Values above ymax give a negative y: 299 yields 253 - 295 = -42. The range is therefore cut
    // at the top row of the image, while the part below it must still be filled.
    for (const auto& [x, range] : columns)
        for (int y = std::max(range.first, 0); y <= range.second; ++y)
            ASSERT_EQ(Pixel(image, x, y), 0xFF0000u) << x << "," << y;

    // A level curve leaves no height to fill, so the columns must join on a single row, 253 - 63 =
    // 190.
    for (PROFILESAMPLE& sample : samples)
        sample.R = 64;
    DrawProfileGraph(image, samples, ymax, switches, false, QFont());
    for (int x = 50; x < width + 50; ++x)
        ASSERT_EQ(Pixel(image, x, height - height * 64 / ymax), 0xFF0000u) << x;
    // The row above stays black, so filling the columns does not thicken a level curve upwards.
    EXPECT_EQ(Pixel(image, 125, height - height * 64 / ymax - 1), 0x000000u);
}

TEST(ProfileGraph, CsvHoldsTheIndexAndTheSwitchedCurves)
{
    const std::vector<PROFILESAMPLE> samples = {{10, 1, 2, 30}, {11, 3, 4, 31}};
    PROFILESWITCHES switches;
    switches.Blue = 1;
    // Luminance is on by default. A row is the index and then the switched values in sample order,
    // and the last row ends in \r\n as well.
    EXPECT_EQ(ProfileCsvText(samples, switches), "0,10,30\r\n1,11,31\r\n");
    switches = {0, 0, 0, 0, 0};
    // With no curve switched on, the rows remain and hold their index alone.
    EXPECT_EQ(ProfileCsvText(samples, switches), "0\r\n1\r\n");
    switches = {1, 1, 1, 1, 1};
    // Five switches are on, yet four values follow the index: the background switch adds no
    // column.
    EXPECT_EQ(ProfileCsvText(samples, switches), "0,10,1,2,30\r\n1,11,3,4,31\r\n");
}

// Gives the window a temporary folder tree, a fixed clock and its own list entries. These live in
// globals and static hooks, so TearDown has to undo them for the next test.
class ProfileDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Open depends on this, as it creates the window through CImageDlg::s_CreateProfileWindow.
        InstallImageDlgHooks();
        m_OldClock = g_SaveClock;
        // File names are built from this time, so the tests can expect exact ones: 20250102030405
        // for the text export, with 678 added for pictures.
        g_SaveClock = [] { return QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 678)); };
        std::filesystem::create_directories(m_Folder / "docs");
        std::filesystem::create_directories(m_Folder / "cam1");
        std::filesystem::create_directories(m_Folder / "cam2");
        CopyWide(theApp.m_DocumentsFolder, 512, m_Folder / "docs/");
        CopyWide(theApp.m_CurDir[0], 260, m_Folder / "cam1/");
        CopyWide(theApp.m_CurDir[1], 260, m_Folder / "cam2/");
        // Tests change the save options freely, so the whole structure is copied here and put back
        // in TearDown.
        m_Save = theApp.m_Save;
    }
    void TearDown() override
    {
        // The window goes before the list is emptied below, because it works on an entry of that
        // list.
        m_Window.reset();
        CImageDlg::s_AskText = nullptr;
        CImageDlg::s_CreateProfileWindow = nullptr;
        // The tests' answers capture local variables by reference, which no longer exist at this
        // point.
        CSaveFileDialog::s_TestAnswer = nullptr;
        while (theApp.m_ProfileList.Count() > 0)
            theApp.m_ProfileList.RemoveLast();
        g_SaveClock = m_OldClock;
        theApp.m_Save = m_Save;
        theApp.m_ActiveCamera = 0;
        // A zero in the first place makes each of these strings empty.
        theApp.m_DocumentsFolder[0] = theApp.m_CurDir[0][0] = theApp.m_CurDir[1][0] = 0;
    }

    // An entry of the given samples and data bits, with its window open.
    PROFILEENTRY& Open(std::vector<PROFILESAMPLE> samples, int32_t dataBits)
    {
        // Appends a new entry on each call; earlier ones stay in the list until the test or
        // TearDown removes them. The returned reference is valid while the entry is in the list.
        const int32_t index = theApp.m_ProfileList.Append();
        PROFILEENTRY& entry = *theApp.m_ProfileList.At(index);
        entry.Samples = std::move(samples);
        // Set before the window is created, which takes its full scale from it.
        entry.DataBits = dataBits;
        m_Owner.show();
        // The new window is built before reset destroys the previous one. The cast relies on the
        // hook installed in SetUp creating a CProfileDlg.
        m_Window.reset(static_cast<CProfileDlg*>(CImageDlg::s_CreateProfileWindow(&m_Owner, index)));
        return entry;
    }
    template <class T>
    T* Control(int id)
    {
        // Controls carry their numeric id as object name. An unknown id or a wrong type gives
        // null, which the tests do not check for.
        return m_Window->findChild<T*>(QString::number(id));
    }

    // First member, so it is built before the widgets and destroyed after them.
    CDialogTestEnvironment m_Env;
    CTempFolder m_Folder;
    QWidget m_Owner;
    // Declared after m_Owner, so it is destroyed first. The other way round the parent would
    // delete its child and this pointer would delete it again.
    std::unique_ptr<CProfileDlg> m_Window;
    std::function<QDateTime()> m_OldClock;
    SAVEOPTIONS m_Save = {};
};

TEST_F(ProfileDlgTest, AxisStartsAtTheFullScaleOfTheDataBits)
{
    for (const int32_t bits : {8, 12}) {
        Open({}, bits);
        // The axis ends at two to the power of the data bits: 256 for 8 bits, 4096 for 12.
        EXPECT_EQ(m_Window->m_FullScale, 1 << bits);
        EXPECT_EQ(m_Window->m_Upper, 1 << bits);
        EXPECT_TRUE(Control<QCheckBox>(1187)->isChecked());
        EXPECT_FALSE(Control<QCheckBox>(1191)->isChecked());
        // Called directly, so the test need not wait for the window's timer to redraw.
        m_Window->DrawGraph();
        EXPECT_EQ(m_Window->m_GraphImage.size(), m_Window->GraphRect().size());
    }
}

// A line drawn before its first samples (which leaves the entry's 8 bits),
// or kept over another picture, graphs its samples at their own depth; an
// axis dragged over samples of one depth stays as dragged.
TEST_F(ProfileDlgTest, AxisFollowsTheDepthOfTheSamples)
{
    struct CASE {
        const char* Name;
        int32_t OpenedBits, SampledBits;
        uint16_t Sample;
        int32_t Dragged;  // upper end set before the samples came, 0: none
        int32_t Upper;    // of the axis the curve is drawn on
    };
    // In the first row the axis opens at 256 and must move to 65536 with the samples. In the last
    // the depth stays at 12 bits, so the dragged 1000 must survive the redraw.
    const CASE cases[] = {
        {"line before its samples", 8, 16, 60000, 0, 65536},
        {"twelve-bit picture after a sixteen-bit one", 16, 12, 3000, 0, 4096},
        {"dragged at one depth", 12, 12, 600, 1000, 1000},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.Name);
        PROFILEENTRY& entry = Open({}, c.OpenedBits);
        if (c.Dragged)
            m_Window->m_Upper = c.Dragged;
        {
            // Depth and samples change under one lock, so that a redraw cannot pair new samples
            // with the old depth. The block releases it before DrawGraph is called.
            std::lock_guard lock(entry.Lock);
            entry.DataBits = c.SampledBits;
            entry.Samples.assign(100, PROFILESAMPLE{c.Sample, 0, 0, 0});
        }
        m_Window->DrawGraph();
        EXPECT_EQ(m_Window->m_FullScale, 1 << c.SampledBits);
        EXPECT_EQ(m_Window->m_Upper, c.Upper);
        // The luminance curve, white on black, at the sample's height.
        const QRect g = m_Window->GraphRect();
        // The plot height: the graph less its bottom strip of 30 pixels.
        const int h = g.height() - 30;
        // Looks at sample 37 of 100. On a plot 400 high, 60000 of 65536 lies 366 pixels above the
        // sample axis; on the old axis of 256 it would be far above the top.
        EXPECT_EQ(Pixel(m_Window->m_GraphImage, 50 + 37 * (g.width() - 50) / 100, h - int(int64_t(h) * c.Sample / c.Upper)),
                  0xFFFFFFu);
    }
}

TEST_F(ProfileDlgTest, LayoutKeepsTheBottomControlsAtTheirDistance)
{
    Open({}, 8);
    auto* pause = Control<QPushButton>(1192);
    // Measured before resizing, so the test holds for whatever size the window opens with.
    const int fromBottom = m_Window->height() - pause->y();
    const int x = pause->x();
    m_Window->resize(m_Window->width() + 120, m_Window->height() + 90);
    EXPECT_EQ(m_Window->height() - pause->y(), fromBottom);
    EXPECT_EQ(pause->x(), x);
    // The graph takes the full width and leaves 50 pixels at the bottom for the controls.
    EXPECT_EQ(m_Window->GraphRect(), QRect(0, 0, m_Window->width(), m_Window->height() - 50));
}

TEST_F(ProfileDlgTest, SwitchesRedrawAndPauseTogglesTheEntry)
{
    PROFILEENTRY& entry = Open(std::vector<PROFILESAMPLE>(100, {64, 128, 0, 0}), 8);
    // Turns the red curve on and the luminance curve off. With luminance gone, the red pixel below
    // can come from the red samples alone.
    QTest::mouseClick(Control<QCheckBox>(1188), Qt::LeftButton);
    QTest::mouseClick(Control<QCheckBox>(1187), Qt::LeftButton);
    EXPECT_EQ(m_Window->m_Switches.Red, 1);
    EXPECT_EQ(m_Window->m_Switches.Luminance, 0);
    m_Window->DrawGraph();
    const QRect g = m_Window->GraphRect();
    const int h = g.height() - 30;
    // Red is 128 on an axis of 256, so the curve runs at half the plot height.
    EXPECT_EQ(Pixel(m_Window->m_GraphImage, 50 + 37 * (g.width() - 50) / 100, h - h * 128 / 256), 0xFF0000u);

    // The button flips the entry's Frozen flag, so a second click lets the entry run again.
    Control<QPushButton>(1192)->click();
    EXPECT_EQ(entry.Frozen.load(), 1);
    Control<QPushButton>(1192)->click();
    EXPECT_EQ(entry.Frozen.load(), 0);
}

TEST_F(ProfileDlgTest, DraggingTheStripRescalesTheAxis)
{
    Open({}, 8);
    const QRect g = m_Window->GraphRect();
    // x 20 lies in the 50-pixel strip beside the value axis, where a drag can begin; y is the
    // middle of the graph.
    const QPoint grab(20, g.height() / 2);
    const auto move = [&](QPoint at) { SendMouse(m_Window.get(), QEvent::MouseMove, Qt::NoButton, at); };
    move(grab);
    EXPECT_EQ(m_Window->cursor().shape(), Qt::SizeVerCursor);
    SendMouse(m_Window.get(), QEvent::MouseButtonPress, Qt::LeftButton, grab);
    EXPECT_TRUE(m_Window->m_Dragging);
    move(QPoint(20, g.height() * 3 / 4));
    // Dragging down stretches the axis, but with 8 bits it already stands at its full scale of
    // 256.
    EXPECT_EQ(m_Window->m_Upper, 256);  // full scale at most
    // Near the top the grabbed value takes almost the whole height, so the upper end falls to
    // roughly half. The exact figure depends on the window's height, hence the two bounds.
    move(QPoint(20, 5));
    EXPECT_LT(m_Window->m_Upper, 256);
    EXPECT_GE(m_Window->m_Upper, 2);
    SendMouse(m_Window.get(), QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(20, 5));
    EXPECT_FALSE(m_Window->m_Dragging);
    move(QPoint(300, 100));
    EXPECT_NE(m_Window->cursor().shape(), Qt::SizeVerCursor);

    // Leaving the strip while dragging ends the drag after that update.
    SendMouse(m_Window.get(), QEvent::MouseButtonPress, Qt::LeftButton, grab);
    // The first drag left the axis below 256, which this check needs: from the full scale a pull
    // towards the bottom would be capped and change nothing.
    const int32_t before = m_Window->m_Upper;
    // At x 300 the pointer is outside the strip, yet this move must still rescale the axis before
    // the drag ends.
    move(QPoint(300, g.height() - 10));
    EXPECT_FALSE(m_Window->m_Dragging);
    EXPECT_NE(m_Window->m_Upper, before);
}

TEST_F(ProfileDlgTest, EveryWayOfClosingMarksTheEntryClosed)
{
    const std::function<void(CProfileDlg&)> ways[] = {
        [](CProfileDlg& w) { QTest::keyClick(&w, Qt::Key_Return); },
        [](CProfileDlg& w) { QTest::keyClick(&w, Qt::Key_Escape); },
        [](CProfileDlg& w) { SendMouse(&w, QEvent::MouseButtonPress, Qt::RightButton, QPoint(200, 100)); },
        [](CProfileDlg& w) { w.close(); },
    };
    // Each way gets its own entry and window, as a closed window cannot show that the next way
    // works.
    for (size_t i = 0; i < std::size(ways); ++i) {
        PROFILEENTRY& entry = Open({}, 8);
        ASSERT_TRUE(m_Window->isVisible());
        ways[i](*m_Window);
        EXPECT_FALSE(m_Window->isVisible()) << i;
        EXPECT_EQ(entry.Closed.load(), 1) << i;
        // The window object lives on, hidden, after its entry is removed below, so its timer must
        // no longer run.
        EXPECT_FALSE(m_Window->m_Timer.isActive()) << i;
        theApp.m_ProfileList.RemoveLast();
    }
}

TEST_F(ProfileDlgTest, CsvIsSavedWhereTheUserSaysAndAFailureIsReported)
{
    Open({{10, 1, 2, 30}, {11, 3, 4, 31}}, 8);
    // Adds the blue column to the luminance one, which is on from the start.
    QTest::mouseClick(Control<QCheckBox>(1190), Qt::LeftButton);
    FILEDIALOGSEEN seen;
    const std::string file = m_Folder / "docs/line.csv";
    // Prepared before the click, because the click does not return until the file dialog is
    // finished.
    AnswerFileDialogWhenShown(QString::fromStdString(file), &seen);
    Control<QPushButton>(1185)->click();
    EXPECT_EQ(seen.title, theApp.LoadText(3247));
    // The proposed name lies in the documents folder and has no milliseconds, unlike the picture
    // names.
    EXPECT_EQ(seen.proposed, QString::fromStdString(m_Folder / "docs/20250102030405.csv"));
    EXPECT_EQ(ReadBytes(file), "0,10,30\r\n1,11,31\r\n");

    CMessageBoxRecorder boxes;
    AnswerFileDialogWhenShown(QString(), &seen);
    Control<QPushButton>(1185)->click();
    // Leaving the dialog without a file is not a failure, so no message appears.
    EXPECT_EQ(boxes.Count(), 0u);

    WriteBytes(file, "old");
    {
        // The text is 18 bytes long, so a limit of 4 makes the write fail. The block lifts the
        // limit before the results are read.
        const CFileSizeLimit full(4);
        AnswerFileDialogWhenShown(QString::fromStdString(file), &seen);
        AnswerReplaceQuestion();
        Control<QPushButton>(1185)->click();
    }
    // Exactly one: the failure message is recorded, the question about replacing the file is not.
    ASSERT_EQ(boxes.Count(), 1u);
    EXPECT_EQ(boxes.Calls()[0].text, theApp.LoadText(3264));
    // A failed export must leave the earlier file whole, so the target may not be emptied before
    // the new text is complete.
    EXPECT_EQ(ReadBytes(file), "old");
}

TEST_F(ProfileDlgTest, PictureSavePathFollowsTheTypeTheCameraAndTheCounter)
{
    struct CASE {
        int32_t FilterIndex;
        int32_t Camera;
        const char* Expected;
    };
    // The filter index picks the extension, with 0 giving none, and the active camera picks the
    // folder from m_CurDir.
    const CASE cases[] = {
        {2, 0, "cam1/20250102030405678.jpg"},
        {5, 0, "cam1/20250102030405678.csv"},
        {0, 0, "cam1/20250102030405678"},
        {4, 1, "cam2/20250102030405678.png"},
    };
    for (const CASE& c : cases) {
        theApp.m_Save.FilterIndex = c.FilterIndex;
        theApp.m_ActiveCamera = c.Camera;
        EXPECT_EQ(ToUtf8(PictureSavePath(nullptr)), m_Folder / c.Expected) << c.FilterIndex;
    }
    theApp.m_ActiveCamera = 0;
    theApp.m_Save.FilterIndex = 1;
    theApp.m_Save.AutoMode = 1;
    CopyWide(theApp.m_Save.Base, 260, "focus");
    int32_t counter = 1;
    // In automatic mode with a counter the name is the base text and the counter in four digits.
    // The counter is then advanced, so the next picture becomes focus0002.
    EXPECT_EQ(ToUtf8(PictureSavePath(&counter)), m_Folder / "cam1/focus0001.bmp");
    EXPECT_EQ(counter, 2);
    // Without a counter the time names the file, even in automatic mode.
    EXPECT_EQ(ToUtf8(PictureSavePath(nullptr)), m_Folder / "cam1/20250102030405678.bmp");
}

TEST_F(ProfileDlgTest, GraphPictureIsSavedThroughTheSaveDialog)
{
    Open(std::vector<PROFILESAMPLE>(50, {100, 0, 0, 0}), 8);
    m_Window->DrawGraph();
    theApp.m_Save.FilterIndex = 5;
    int32_t shownType = -1;
    QString shownName;
    const std::string file = m_Folder / "cam1/graph.png";
    // Stands in for the user: it records what the dialog proposes, picks another name and returns
    // true to confirm.
    CSaveFileDialog::s_TestAnswer = [&](CSaveFileDialog& dialog) {
        shownType = dialog.ChosenType();
        shownName = dialog.FileNameText();
        dialog.selectFile(QString::fromStdString(file));
        return true;
    };
    Control<QPushButton>(1186)->click();
    EXPECT_EQ(shownType, 5);
    EXPECT_EQ(shownName, "20250102030405678.csv");
    QImage saved(QString::fromStdString(file));
    // The dialog opened with the csv type, but the confirmed name ends in .png and the file must
    // load as a picture.
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), m_Window->m_GraphImage.size());
    EXPECT_EQ(Pixel(saved, 50, 10), 0xFFFFFFu);
    // Confirming a .png name leaves the remembered type at 5.
    EXPECT_EQ(theApp.m_Save.FilterIndex, 5);

    // A folder that is not there: the user hears of it.
    CMessageBoxRecorder boxes;
    CSaveFileDialog::s_TestAnswer = [&](CSaveFileDialog& dialog) {
        dialog.selectFile(QString::fromStdString(m_Folder / "missing/graph.png"));
        return true;
    };
    Control<QPushButton>(1186)->click();
    ASSERT_EQ(boxes.Count(), 1u);
    // Compares the first five characters, which leaves the rest of the message open.
    EXPECT_TRUE(boxes.Calls()[0].text.startsWith(theApp.LoadText(3270).left(5)));
}

TEST_F(ProfileDlgTest, ConfirmedNameWithoutTypeGetsTheBitmapExtension)
{
    // Type 0 proposes a name without an extension, and the name confirmed below has none either.
    theApp.m_Save.FilterIndex = 0;
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QString shownName;
    CSaveFileDialog::s_TestAnswer = [&](CSaveFileDialog& dialog) {
        shownName = dialog.FileNameText();
        dialog.selectFile(QString::fromStdString(m_Folder / "cam1/plain"));
        return true;
    };
    // Returns 1 once the picture is saved; neither a parent window nor a counter is needed.
    EXPECT_EQ(SavePictureWithDialog(nullptr, picture, nullptr), 1);
    EXPECT_EQ(shownName, "20250102030405678");
    EXPECT_TRUE(std::filesystem::exists(m_Folder / "cam1/plain.bmp"));
}

}  // namespace
