/*
 * Judges from painted pixels whether the control panel's navigator shows an image window's picture
 * and frames its visible part. A pair of images, window and panel, comes either from painting both
 * widgets afresh or from reading the screen; PictureIn and FrameIn then judge such a pair without
 * caring which. Both place the picture in the navigator with the same fitted rectangle and scale
 * panel coordinates to the pixels of the capture. The two immediate checks paint afresh, while the
 * waiting one reads the screen repeatedly and wants both answers from one capture.
 */
#include "tests/e2e/E2eNavigator.h"

#include "tests/e2e/E2eInput.h"

#include "app/ZurazuzApp.h"
#include "dialogs/ControlDlg.h"
#include "dialogs/ControlLayout.h"
#include "dialogs/Navigator.h"
#include "shell/MainDlg.h"
#include "view/ImageDlg.h"

#include <QImage>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <numeric>
#include <sstream>

namespace zmtest {

namespace {

// The grid has 8 x 6 = 48 cells, and PictureIn's covered is counted in these cells.
constexpr int kNavigatorCellsX = 8;
constexpr int kNavigatorCellsY = 6;
// Left off each side of the visible part, as a share of its size.
constexpr double kNavigatorMargin = 0.06;
// A cell's mean may differ by this much per channel: the navigator's
// picture is the window's resampled to its size.
constexpr double kNavigatorTolerance = 24.0;
// A window whose picture's mean is below this shows nothing to compare.
constexpr double kNavigatorDarkest = 24.0;
// The frame's red, and the points read along each of its sides.
constexpr int kFrameRedLeast = 200;
// The limit on green and blue keeps white and other bright picture pixels, whose red is high too,
// from passing as the frame.
constexpr int kFrameOtherMost = 60;
constexpr int kFrameSamples = 8;

struct NAVIGATORMEAN {
    double Red = 0.0, Green = 0.0, Blue = 0.0;
    double Grey() const { return (Red + Green + Blue) / 3.0; }
};

// The mean colour of image over [x0, x1) x [y0, y1), rounded inwards, of
// at least one pixel.
NAVIGATORMEAN CellMean(const QImage& image, double x0, double y0, double x1, double y1)
{
    // The image must not be empty, or the clamp bounds would be reversed. From 10.2 to 14.8 the
    // columns 11, 12 and 13 are read; from 10.2 to 10.9 the right end is raised to 12, so column
    // 11 alone is read and the count below is never zero.
    const int left = std::clamp(int(std::ceil(x0)), 0, image.width() - 1);
    const int top = std::clamp(int(std::ceil(y0)), 0, image.height() - 1);
    const int right = std::clamp(int(std::floor(x1)), left + 1, image.width());
    const int bottom = std::clamp(int(std::floor(y1)), top + 1, image.height());
    NAVIGATORMEAN mean;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const QRgb pixel = image.pixel(x, y);
            mean.Red += qRed(pixel);
            mean.Green += qGreen(pixel);
            mean.Blue += qBlue(pixel);
        }
    }
    const double count = double(right - left) * double(bottom - top);
    return {mean.Red / count, mean.Green / count, mean.Blue / count};
}

std::string MeanText(const NAVIGATORMEAN& mean)
{
    std::ostringstream text;
    text << "rgb(" << std::lround(mean.Red) << ", " << std::lround(mean.Green) << ", " << std::lround(mean.Blue) << ")";
    return text.str();
}

// The navigator's copy as the panel holds it.
std::string NavigatorCopyText()
{
    std::lock_guard lock(theApp.m_NavigatorLock);
    const CDibImage* copy = theApp.m_NavigatorImage.get();
    if (!copy || copy->IsEmpty())
        return "no copy";
    // Its mean sample tells a copy never filled (0) from a panel not
    // painted again since it was.
    uint64_t sum = 0;
    // The bytes of the picture's own width are summed, without any padding at a row's end, and in
    // 64 bits, so large pictures do not overflow.
    const int32_t bytes = copy->m_Width * copy->BytesPerPixel();
    for (int32_t y = 0; y < copy->m_Height; ++y) {
        const uint8_t* row = copy->PictureRow(y);
        sum = std::accumulate(row, row + bytes, sum);
    }
    std::ostringstream text;
    text << copy->m_Width << " x " << copy->m_Height << " of " << copy->m_BitCount << " bits, mean sample "
         << sum / std::max<uint64_t>(uint64_t(bytes) * uint64_t(copy->m_Height), 1) << ", revision "
         << theApp.m_NavigatorRevision;
    return text.str();
}

// What a check reads: the window's picture and the panel as painted, in
// their device pixels.
struct NAVIGATORVIEW {
    QImage Shown;    // the window's picture control
    QImage Painted;  // the control panel
};

// Grabbing makes both widgets paint now, so a repaint still pending does not affect the answer.
NAVIGATORVIEW Painted(CMainDlg& main, CImageDlg& window)
{
    return {window.PictureControl()->grab().toImage(), main.m_ControlDlg.grab().toImage()};
}

// Nothing is painted here, so a panel that has not repainted since its copy changed still shows
// the old picture and fails the check.
NAVIGATORVIEW Screen(CMainDlg& main, CImageDlg& window)
{
    return {PictureOnScreen(window), WidgetOnScreen(main.m_ControlDlg)};
}

// The window's picture size (its still's) and visible part; false when it
// shows none.
bool WindowView(CImageDlg& window, int32_t& width, int32_t& height, RECT& visible)
{
    {
        const auto lock = window.m_Still.Lock();
        width = window.m_Still.Image(lock).m_Width;
        height = window.m_Still.Image(lock).m_Height;
    }
    window.GetVisibleRect(&visible);
    // Callers divide by these sizes, so an empty picture or visible part has to be refused here.
    return width > 0 && height > 0 && visible.right > visible.left && visible.bottom > visible.top;
}

::testing::AssertionResult PictureIn(CMainDlg& main, CImageDlg& window, const NAVIGATORVIEW& view, int covered = 0)
{
    CControlDlg& panel = main.m_ControlDlg;
    const RECT inner = panel.NavigatorInner();
    if (!panel.m_Open[SECTION_NAVIGATOR] || inner.right <= inner.left || inner.bottom <= inner.top)
        return ::testing::AssertionFailure() << "the navigator is not open";
    int32_t width = 0, height = 0;
    RECT visible = {};
    if (!WindowView(window, width, height, visible))
        return ::testing::AssertionFailure() << "the window shows no picture";
    const QImage& shown = view.Shown;
    const QImage& painted = view.Painted;
    // Panel pixels to the grab's pixels.
    const double panelScale = double(painted.width()) / std::max(panel.width(), 1);
    const RECT display = FitRectToImage(inner, width, height);
    const double visibleWidth = visible.right - visible.left;
    const double visibleHeight = visible.bottom - visible.top;
    // An image x or y to the window's picture and to the navigator.
    const auto windowX = [&](double x) { return (x - visible.left) * shown.width() / visibleWidth; };
    const auto windowY = [&](double y) { return (y - visible.top) * shown.height() / visibleHeight; };
    // With the picture fitted to columns 10 to 210 and 640 pixels wide, x = 320 lies at 10 + 320 *
    // 200 / 640 = 110 in the panel, and at 165 in a capture of scale 1.5.
    const auto navigatorX = [&](double x) {
        return (display.left + x * (display.right - display.left) / width) * panelScale;
    };
    const auto navigatorY = [&](double y) {
        return (display.top + y * (display.bottom - display.top) / height) * panelScale;
    };
    // For a visible part of 800 x 600 the grid starts 48 and 36 pixels in, and each cell is 88 x
    // 88 image pixels.
    const double x0 = visible.left + visibleWidth * kNavigatorMargin;
    const double y0 = visible.top + visibleHeight * kNavigatorMargin;
    const double cellWidth = visibleWidth * (1.0 - 2.0 * kNavigatorMargin) / kNavigatorCellsX;
    const double cellHeight = visibleHeight * (1.0 - 2.0 * kNavigatorMargin) / kNavigatorCellsY;
    double windowGrey = 0.0;
    std::ostringstream misses;
    int missed = 0;
    for (int row = 0; row < kNavigatorCellsY; ++row) {
        for (int column = 0; column < kNavigatorCellsX; ++column) {
            const double left = x0 + column * cellWidth, top = y0 + row * cellHeight;
            const double right = left + cellWidth, bottom = top + cellHeight;
            const NAVIGATORMEAN inWindow = CellMean(shown, windowX(left), windowY(top), windowX(right), windowY(bottom));
            const NAVIGATORMEAN inNavigator =
                CellMean(painted, navigatorX(left), navigatorY(top), navigatorX(right), navigatorY(bottom));
            windowGrey += inWindow.Grey();
            // The largest channel difference decides, not the grey: (200, 60, 60) and (60, 200,
            // 60) have the same grey but differ by 140.
            const double difference = std::max({std::abs(inWindow.Red - inNavigator.Red),
                                                std::abs(inWindow.Green - inNavigator.Green),
                                                std::abs(inWindow.Blue - inNavigator.Blue)});
            // The && counts a cell only when it is out of tolerance; every such cell is counted,
            // but just the first three are described.
            if (difference > kNavigatorTolerance && missed++ < 3)
                misses << "; the picture's pixels " << std::lround(left) << "-" << std::lround(right) << " x "
                       << std::lround(top) << "-" << std::lround(bottom) << " show " << MeanText(inNavigator)
                       << " in the navigator, " << MeanText(inWindow) << " in the window";
        }
    }
    windowGrey /= kNavigatorCellsX * kNavigatorCellsY;
    // Tested before the misses, because a black window and a black navigator would agree in every
    // cell.
    if (windowGrey < kNavigatorDarkest)
        return ::testing::AssertionFailure() << "the window's picture is black (mean grey " << windowGrey
                                             << "): nothing to compare";
    if (missed > covered)
        return ::testing::AssertionFailure()
               << missed << " of " << kNavigatorCellsX * kNavigatorCellsY << " parts of the navigator differ from the "
               << width << " x " << height << " picture the window shows (navigator copy: " << NavigatorCopyText()
               << ")" << misses.str();
    return ::testing::AssertionSuccess();
}

bool Red(QRgb pixel)
{
    return qRed(pixel) >= kFrameRedLeast && qGreen(pixel) <= kFrameOtherMost && qBlue(pixel) <= kFrameOtherMost;
}

::testing::AssertionResult FrameIn(CMainDlg& main, CImageDlg& window, const QImage& painted)
{
    CControlDlg& panel = main.m_ControlDlg;
    const RECT inner = panel.NavigatorInner();
    if (!panel.m_Open[SECTION_NAVIGATOR] || inner.right <= inner.left || inner.bottom <= inner.top)
        return ::testing::AssertionFailure() << "the navigator is not open";
    int32_t width = 0, height = 0;
    RECT visible = {};
    if (!WindowView(window, width, height, visible))
        return ::testing::AssertionFailure() << "the window shows no picture";
    const double panelScale = double(painted.width()) / std::max(panel.width(), 1);
    const RECT display = FitRectToImage(inner, width, height);
    const RECT frame = NavigatorFrameRect(visible, display, inner, width, height, false);
    // The outline's columns and rows in the panel, as the panel draws it.
    const int left = display.left + frame.left, right = display.left + frame.right - 1;
    // The frame is relative to the fitted picture, and its right and bottom are exclusive: with
    // the picture's top at 20 and a frame from 5 to 45, the outline's rows are 25 and 64.
    const int top = display.top + frame.top, bottom = display.top + frame.bottom - 1;
    // Takes panel coordinates; the clamp keeps a frame on the very edge within the capture.
    const auto at = [&](int x, int y) {
        return painted.pixel(std::clamp(int(x * panelScale), 0, painted.width() - 1),
                             std::clamp(int(y * panelScale), 0, painted.height() - 1));
    };
    struct SIDE {
        const char* Name;
        QPoint From, To;
    };
    const SIDE sides[] = {{"left", {left, top}, {left, bottom}},
                          {"right", {right, top}, {right, bottom}},
                          {"top", {left, top}, {right, top}},
                          {"bottom", {left, bottom}, {right, bottom}}};
    std::ostringstream misses;
    for (const SIDE& side : sides) {
        // i runs from 1 to 7, which leaves out the corners, where two sides meet and one could
        // pass for the other. A side 80 long is read at 10, 20 and so on to 70.
        for (int i = 1; i < kFrameSamples; ++i) {
            const QPoint p = side.From + (side.To - side.From) * i / kFrameSamples;
            const QRgb pixel = at(p.x(), p.y());
            if (!Red(pixel)) {
                misses << "; its " << side.Name << " side at (" << p.x() << ", " << p.y() << ") is "
                       << MeanText({double(qRed(pixel)), double(qGreen(pixel)), double(qBlue(pixel))});
                // One wrong point settles a side; the other sides are still read, so the message
                // names each side that fails.
                break;
            }
        }
    }
    if (!misses.str().empty())
        return ::testing::AssertionFailure() << "the navigator's frame is not around the window's view " << visible.left
                                             << "-" << visible.right << " x " << visible.top << "-" << visible.bottom
                                             << " of its " << width << " x " << height << " picture" << misses.str();
    return ::testing::AssertionSuccess();
}

}  // namespace

::testing::AssertionResult NavigatorShowsPicture(CMainDlg& main, CImageDlg& window)
{
    return PictureIn(main, window, Painted(main, window));
}

::testing::AssertionResult NavigatorFramesView(CMainDlg& main, CImageDlg& window)
{
    return FrameIn(main, window, Painted(main, window).Painted);
}

::testing::AssertionResult WaitForNavigatorPicture(CMainDlg& main, CImageDlg& window, int ms, int covered)
{
    ::testing::AssertionResult last = ::testing::AssertionFailure();
    // Both checks use the same capture, so they cannot pass on two different moments. The frame is
    // checked only once the picture agrees, and last keeps the reason of the latest try for the
    // caller.
    const auto shows = [&] {
        const NAVIGATORVIEW view = Screen(main, window);
        last = PictureIn(main, window, view, covered);
        if (last)
            last = FrameIn(main, window, view.Painted);
        return bool(last);
    };
    // The wait handles events between tries, which lets the window's and the panel's timers renew
    // the navigator.
    if (QTest::qWaitFor(shows, ms))
        return ::testing::AssertionSuccess();
    return last;
}

CDibImage MakeNavigatorPicture(int bits, int width, int height)
{
    // Background, then the two rectangles: a sample of each depth, and the
    // blue, green and red of a colour.
    constexpr uint16_t kSamples8[] = {200, 60, 130};
    constexpr uint16_t kSamples16[] = {0xC840, 0x3CE0, 0x8810};
    constexpr uint8_t kColours[][3] = {{40, 120, 220}, {200, 90, 30}, {90, 230, 140}};
    // At 640 x 480 the rectangles are 160 x 240 at (80, 120) and 160 x 160 at (400, 60). They do
    // not overlap, and their unequal heights and positions tell a mirrored or upside-down picture
    // from the right one.
    const QRect spots[] = {QRect(width / 8, height / 4, width / 4, height / 2),
                           QRect(width * 5 / 8, height / 8, width / 4, height / 3)};
    CDibImage picture;
    // When the memory cannot be had, the picture goes back unfilled, so a caller should check it
    // before use.
    if (!picture.CreateMemory(width, height, bits))
        return picture;
    for (int y = 0; y < height; ++y) {
        uint8_t* row = picture.PictureRow(y);
        for (int x = 0; x < width; ++x) {
            int part = 0;
            for (int s = 0; s < 2; ++s)
                part = spots[s].contains(x, y) ? s + 1 : part;
            // Any depth but 8 and 16 is written as three bytes a pixel, so bits must be 8, 16 or
            // 24. memcpy writes the 16-bit sample without casting the byte row.
            if (bits == 8)
                row[x] = uint8_t(kSamples8[part]);
            else if (bits == 16)
                std::memcpy(row + x * 2, &kSamples16[part], 2);
            else
                std::memcpy(row + x * 3, kColours[part], 3);
        }
    }
    return picture;
}

}  // namespace zmtest
