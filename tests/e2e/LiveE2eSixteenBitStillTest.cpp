// A 16-bit camera stopped into Still mode: the window keeps the camera's
// 16-bit samples as its still and paints, at 100 %, Fit and 200 %, the
// picture its live view showed of the same frames; the navigator shows that
// picture too, at once, not its copy of up to a second before. A USB2 QH32
// sends its 12-bit samples in the low bits of each word, a USB3-J5 IMX174
// head at the top of the word: each is drawn by its own data depth.
#include "camera/CameraKind.h"
#include "dialogs/ControlDlg.h"
#include "dialogs/ControlItems.h"
#include "drivers/usb2/ZCMSdkLib.h"
#include "shell/MainDlg.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/SimBayerMosaic.h"
#include "tests/support/Watchdog.h"
#include "view/ImageDlg.h"

#include <QElapsedTimer>
#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <iomanip>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

using namespace zmtest;

namespace {

constexpr int32_t kStill16Width = 640;
constexpr int32_t kStill16Height = 480;
// The USB2 camera's 12-bit mosaic (upper 8 bits 200, 100, 40).
constexpr uint32_t kStill16Red = 0xC85, kStill16Green = 0x643, kStill16Blue = 0x28A;
// The head's level, 12 bits at the top of the word: 0x8C4 shows as 140.
constexpr double kStill16HeadLevel = 0x8C40;
// Each row of a head's frame begins with the frame's number in two samples;
// picture columns up to this far from the picture's left edge differ from
// frame to frame and are not compared.
constexpr int kStill16StampColumns = 8;
// The navigator's grey of the still within this of the live picture's: the
// same picture (the QH32's test picture, which it sends before the scene,
// shows 7 greys lighter).
constexpr double kStill16NavigatorTolerance = 4.0;
// The zooms, as the status bar names them and in percent (0: Fit).
struct STILL16ZOOM {
    const char* Text;
    int32_t Percent;
};
const STILL16ZOOM kStill16Zooms[] = {{"100%", 100}, {"Fit", 0}, {"200%", 200}};

struct STILL16CASE {
    const char* Name;
    int32_t Kind;
    bool Head;  // a USB3-J5 head opened by the program's own driver
};

void PrintTo(const STILL16CASE& c, std::ostream* out)
{
    *out << c.Name;
}

LIVECAMERAS Still16Cameras(const STILL16CASE& c)
{
    LIVECAMERAS cameras{c.Kind, 1, kStill16Width, kStill16Height, c.Head ? 10 : 20};
    cameras.OwnJ5Driver = c.Head;
    return cameras;
}

// The camera sends its scene, or a black one: the QH32 its mosaic in the
// window it opened at, the head its level. False when the QH32 did not open
// at the window.
bool SendScene(CLiveE2eApp& app, const STILL16CASE& c, bool lit = true)
{
    if (c.Head) {
        app.Devices().Fx3Device(0)->Frames().SetExposure(lit ? kStill16HeadLevel : 0.0);
        return true;
    }
    const CZCMSdkLib* camera = CLiveE2eApp::Usb2Of(0);
    if (!camera || camera->m_ActiveWidth != kStill16Width || camera->m_ActiveLines != kStill16Height)
        return false;
    SIMBAYERMOSAIC mosaic;
    mosaic.red = lit ? kStill16Red : 0;
    mosaic.green = lit ? kStill16Green : 0;
    mosaic.blue = lit ? kStill16Blue : 0;
    mosaic.bits = 12;
    mosaic.lineSamples = uint32_t(camera->m_RawWidth);
    mosaic.firstSample = uint32_t(camera->m_OffsetX);
    const std::shared_ptr<CSimUsb2Device> device = app.Devices().Usb2Device(0);
    device->SetFramePainter(SimBayerMosaicPainter(*device, mosaic));
    return true;
}

// The first pixel where two paints of the window differ (outside the
// frame-number columns), as text; empty when they agree.
std::string Difference(const QImage& shown, const QImage& expected, const QRect& picture)
{
    if (shown.size() != expected.size())
        return "a paint of another size";
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            // In every row: fitted, the picture fills the rows kept for a
            // scroll bar below its control as well.
            if (x >= picture.left() && x < picture.left() + kStill16StampColumns)
                continue;
            const QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
            if (a != b)
                return "(" + std::to_string(qRed(a)) + "," + std::to_string(qGreen(a)) + "," +
                       std::to_string(qBlue(a)) + ") where live showed (" + std::to_string(qRed(b)) + "," +
                       std::to_string(qGreen(b)) + "," + std::to_string(qBlue(b)) + ") at " + std::to_string(x) +
                       "," + std::to_string(y);
        }
    return {};
}

// The scene's samples as the camera sends them.
std::vector<uint32_t> SceneSamples(const STILL16CASE& c)
{
    if (c.Head)
        return {uint32_t(kStill16HeadLevel)};
    return {kStill16Red, kStill16Green, kStill16Blue};
}

// A sample of the camera as the window shows it, in 8 bits.
uint32_t ShownLevel(const STILL16CASE& c, uint32_t sample)
{
    return c.Head ? sample >> 8 : sample >> 4;
}

// A picture's size and depth, as text.
std::string OtherPicture(const CDibImage& image)
{
    return "a picture of " + std::to_string(image.m_Width) + " x " + std::to_string(image.m_Height) + " at " +
           std::to_string(image.m_BitCount) + " bits";
}

// What keeps the window's still from holding the scene's samples at the
// picture's middle, as the camera sent them, as text; empty when it holds
// them.
std::string StillMissesScene(const CImageDlg& window, const STILL16CASE& c)
{
    const CDibImage still = window.m_Still.Copy();
    if (still.m_BitCount != 16 || still.m_Width != kStill16Width || still.m_Height != kStill16Height)
        return OtherPicture(still);
    const uint16_t sample = reinterpret_cast<const uint16_t*>(still.PictureRow(kStill16Height / 2))[kStill16Width / 2];
    const std::vector<uint32_t> scene = SceneSamples(c);
    if (std::find(scene.begin(), scene.end(), sample) == scene.end())
        return "sample " + std::to_string(sample) + " at its middle";
    return {};
}

// Waits until misses() answers nothing (as WaitFor); a failure names what
// it waited for and the last answer.
::testing::AssertionResult WaitForNothingMissing(const std::function<std::string()>& misses, const char* what)
{
    std::string missed;
    if (CLiveE2eApp::WaitFor([&] { return (missed = misses()).empty(); }))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << " never came: " << missed;
}

// What keeps the navigator's copy of the window's picture from holding the
// scene as the window shows it (every sample of its middle row, beyond the
// frame-number columns, at a level of the scene), as text; empty when it
// holds it. The display thread renews the copy once a second: until then it
// holds the camera's picture of before.
std::string NavigatorMissesScene(const STILL16CASE& c)
{
    std::lock_guard lock(theApp.m_NavigatorLock);
    const CDibImage* copy = theApp.m_NavigatorImage.get();
    if (!copy || copy->IsEmpty())
        return "no copy";
    if (copy->m_BitCount != 8 || copy->m_Width != kStill16Width || copy->m_Height != kStill16Height)
        return OtherPicture(*copy);
    const uint8_t* row = copy->PictureRow(kStill16Height / 2);
    const std::vector<uint32_t> scene = SceneSamples(c);
    for (int x = kStill16StampColumns; x < kStill16Width; ++x)
        if (std::none_of(scene.begin(), scene.end(), [&](uint32_t s) { return ShownLevel(c, s) == row[x]; }))
            return "level " + std::to_string(row[x]) + " at column " + std::to_string(x) + " of its middle row";
    return {};
}

// Zooms the window and waits until its view has taken the zoom.
void ZoomWindow(CLiveE2eApp& app, const CImageDlg& window, const STILL16ZOOM& zoom)
{
    app.ZoomTo(zoom.Text);
    ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return window.GetViewState().ZoomPercent == zoom.Percent; }))
        << zoom.Text;
}

// What the live window paints once a frame has been drawn from start to end
// after now: the scene and view as they are now. A null image when no frame
// came within the wait.
QImage FreshPaint(CImageDlg& window)
{
    if (!CLiveE2eApp::WaitForFreshDraw(window))
        return QImage();
    return window.grab().toImage();
}

// The mean grey of an area of a picture.
double MeanGrey(const QImage& image, const QRect& area)
{
    double sum = 0.0;
    int64_t count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x, ++count)
            sum += qGray(image.pixel(x, y));
    return count ? sum / double(count) : 0.0;
}

// The mean grey of the middle of the navigator's picture, as the control
// panel paints it.
double NavigatorGrey(CMainDlg& main)
{
    const RECT inner = main.m_ControlDlg.NavigatorInner();
    const QRect area(inner.left, inner.top, inner.right - inner.left, inner.bottom - inner.top);
    const QImage panel = main.m_ControlDlg.grab().toImage();
    const QRect middle(area.center() - QPoint(area.width() / 6, area.height() / 6),
                       QSize(area.width() / 3, area.height() / 3));
    return MeanGrey(panel, middle);
}

// Waits until the navigator's grey passes `holds` (at most ms, as WaitFor).
// `seen` then lists the greys it read, each with when it was first read
// (milliseconds into the wait), for the message of a wait that gave up.
bool WaitForNavigatorGrey(CMainDlg& main, const std::function<bool(double)>& holds, std::string& seen, int ms)
{
    QElapsedTimer clock;
    clock.start();
    std::ostringstream trail;
    trail << std::fixed << std::setprecision(2);
    double last = -1.0;
    const bool held = CLiveE2eApp::WaitFor(
        [&] {
            const double grey = NavigatorGrey(main);
            if (grey != last)
                trail << (last < 0.0 ? "" : ", ") << grey << " at " << clock.elapsed() << " ms";
            last = grey;
            return holds(grey);
        },
        ms);
    seen = trail.str();
    return held;
}

class SixteenBitStillE2e : public ::testing::TestWithParam<STILL16CASE> {};

}  // namespace

TEST_P(SixteenBitStillE2e, StillModePaintsTheLivePictureAtEveryZoomAndInTheNavigator)
{
    CWatchdog watchdog(std::chrono::seconds(180));
    const STILL16CASE& c = GetParam();
    CLiveE2eApp app(std::string("still16-") + c.Name, LiveLanguage::English, Still16Cameras(c));
    app.StoreCameraWindow(c.Kind, kStill16Width, kStill16Height);
    if (c.Head)  // the sensor on the head's bus
        app.Devices().Fx3Device(0)->AddI2cDevice(0x48, std::make_shared<CSimSensorChip>(2, 1));
    app.WriteSetting(u"Camera1", u"Color", "1");
    app.Run([&](CMainDlg& main) {
        CImageDlg& window = main.m_ImageDlg[0];
        ASSERT_TRUE(SendScene(app, c));
        ASSERT_TRUE(WaitForNothingMissing([&] { return StillMissesScene(window, c); }, "the scene in the still"));
        // The navigator's copy holds the scene too: the window draws no
        // frame from before the scene any more.
        ASSERT_TRUE(WaitForNothingMissing([&] { return NavigatorMissesScene(c); }, "the scene in the navigator's copy"))
            << "; the navigator's grey " << NavigatorGrey(main);
        std::vector<QImage> live;
        for (const STILL16ZOOM& zoom : kStill16Zooms) {
            ZoomWindow(app, window, zoom);
            live.push_back(FreshPaint(window));
            ASSERT_FALSE(live.back().isNull()) << zoom.Text << ": no live picture";
        }
        // At the last zoom, as after the stop: its frame crosses the middle.
        const double liveNavigator = NavigatorGrey(main);
        ASSERT_GT(liveNavigator, 20.0) << "the navigator does not show the live picture";

        // Black for a while (the navigator's copy too), then the scene again
        // and Still mode as soon as the window holds it: the navigator's copy
        // of once a second is then mostly still black.
        ASSERT_TRUE(SendScene(app, c, false));
        std::string seen;
        ASSERT_TRUE(WaitForNavigatorGrey(main, [](double grey) { return grey < 5.0; }, seen, 20000))
            << "the navigator never showed the black picture; its greys: " << seen;
        ASSERT_TRUE(SendScene(app, c));
        ASSERT_TRUE(WaitForNothingMissing([&] { return StillMissesScene(window, c); }, "the scene in the still"));
        app.ClickItem(ITEM_STILL);
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return CLiveE2eApp::ThreadsEnded(window); }));
        ASSERT_EQ(StillMissesScene(window, c), "");  // the samples themselves are kept
        const QRect picture = window.PictureControl()->geometry();
        for (size_t i = 0; i < std::size(kStill16Zooms); ++i) {
            ZoomWindow(app, window, kStill16Zooms[i]);
            EXPECT_EQ(Difference(window.grab().toImage(), live[i], picture), "") << "at " << kStill16Zooms[i].Text;
        }
        // The panel paints the still's picture: at once, or once its
        // navigator timer has run.
        EXPECT_TRUE(WaitForNavigatorGrey(
            main, [&](double grey) { return std::abs(grey - liveNavigator) <= kStill16NavigatorTolerance; }, seen,
            2000))
            << "the navigator does not show the still: the live picture's grey " << liveNavigator
            << ", the navigator's after the stop " << seen;
        ZoomWindow(app, window, kStill16Zooms[0]);
        app.Shot("still16");
    });
}

INSTANTIATE_TEST_SUITE_P(Cameras, SixteenBitStillE2e,
                         ::testing::Values(STILL16CASE{"Qh32", CAMKIND_QH32, false},
                                           STILL16CASE{"Imx174", CAMKIND_QK86_J5, true}),
                         [](const ::testing::TestParamInfo<STILL16CASE>& info) { return std::string(info.param.Name); });
