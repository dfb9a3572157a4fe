// A plain USB2 camera from start to unplug: stored as the camera to open
// (plain models are not in the picker), found on the bus by its udev tags,
// opened on the real USB2 base and transport, streaming into the image
// window with the camera's measured rate in the status bar, stopped and
// live again, and ended by an unplug.
#include "camera/CameraKind.h"
#include "dialogs/ControlItems.h"
#include "dialogs/ImageSetDlgVisibleLight.h"
#include "dialogs/ModalDialogRunner.h"
#include "drivers/usb2/RadUvaHN78Sdk.h"
#include "drivers/usb2/RadUvaPK65Sdk.h"
#include "drivers/usb2/RadUvaQH32Sdk.h"
#include "drivers/usb2/RadUvaRP35Sdk.h"
#include "drivers/usb2/ZCMSdkLib.h"
#include "shell/MainDlg.h"
#include "shell/MainStatusBar.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/SimBayerMosaic.h"
#include "tests/support/Watchdog.h"
#include "view/ImageDlg.h"

#include <QCheckBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace zmtest;

namespace {

// A window of the sensor (the camera's geometry follows the stored size).
constexpr int32_t kLiveE2eUsb2CameraWidth = 640;
constexpr int32_t kLiveE2eUsb2CameraHeight = 480;

bool ShowsRate(CMainDlg& main, int32_t pane)
{
    const QString rate = main.m_StatusBar->PaneText(pane);
    return rate.endsWith(" fps") && rate != "0.0 fps";
}


// A colour QH32's scene: 12-bit red, green and blue levels, each with its
// own low bits.
struct SCENE {
    uint32_t red, green, blue;
};
constexpr SCENE kWarm{0xC85, 0x643, 0x28A};  // upper 8 bits 200, 100, 40
constexpr SCENE kCool{0x283, 0x64A, 0xC8C};  // 40, 100, 200

// One QH32 at the window's size.
LIVECAMERAS Qh32Cameras()
{
    LIVECAMERAS cameras;
    cameras.Kind = CAMKIND_QH32;
    cameras.Width = kLiveE2eUsb2CameraWidth;
    cameras.Height = kLiveE2eUsb2CameraHeight;
    return cameras;
}

// The QH32 opens at start at the window's size with "Color" color.
void StoreQh32(CLiveE2eApp& app, const char* color)
{
    app.StoreCameraWindow(CAMKIND_QH32, kLiveE2eUsb2CameraWidth, kLiveE2eUsb2CameraHeight);
    app.WriteSetting(u"Camera1", u"Color", color);
}

// The camera paints the scene's mosaic into the window it was opened at.
void PaintMosaic(CSimUsb2Device& device, const CZCMSdkLib& camera, const SCENE& scene)
{
    SIMBAYERMOSAIC mosaic;
    mosaic.red = scene.red;
    mosaic.green = scene.green;
    mosaic.blue = scene.blue;
    mosaic.bits = 12;
    mosaic.lineSamples = uint32_t(camera.m_RawWidth);
    mosaic.firstSample = uint32_t(camera.m_OffsetX);
    device.SetFramePainter(SimBayerMosaicPainter(device, mosaic));
}

// The QH32 the program opened at the window's size, painting the scene,
// with the picture at 100 %; null when it did not open so.
const CZCMSdkLib* PaintedQh32(CLiveE2eApp& app, CSimUsb2Device& device, const SCENE& scene)
{
    const CZCMSdkLib* camera = CLiveE2eApp::Usb2Of(0);
    if (!dynamic_cast<const CRadUvaQH32Sdk*>(camera) || camera->m_ActiveWidth != kLiveE2eUsb2CameraWidth ||
        camera->m_ActiveLines != kLiveE2eUsb2CameraHeight)
        return nullptr;
    PaintMosaic(device, *camera, scene);
    app.ZoomTo("100%");
    return camera;
}

// Empty when the picture shows the scene's colour (its upper 8 bits)
// inside its two-pixel border; else the first pixel that does not.
std::string WrongColour(const CImageDlg& window, const SCENE& scene)
{
    const QImage picture = window.GetBackBuffer();
    if (picture.width() < kLiveE2eUsb2CameraWidth || picture.height() < kLiveE2eUsb2CameraHeight)
        return "no picture";
    const auto off = [](int shown, uint32_t level) { return std::abs(shown - int(level >> 4)) > 2; };
    for (const QPoint at : {QPoint(2, 2), QPoint(3, 3), QPoint(kLiveE2eUsb2CameraWidth / 2, kLiveE2eUsb2CameraHeight / 2 + 1), QPoint(kLiveE2eUsb2CameraWidth - 3, 2),
                            QPoint(2, kLiveE2eUsb2CameraHeight - 3), QPoint(kLiveE2eUsb2CameraWidth - 4, kLiveE2eUsb2CameraHeight - 4)}) {
        const QRgb pixel = picture.pixel(at);
        if (off(qRed(pixel), scene.red) || off(qGreen(pixel), scene.green) || off(qBlue(pixel), scene.blue))
            return "(" + std::to_string(qRed(pixel)) + ", " + std::to_string(qGreen(pixel)) + ", " +
                   std::to_string(qBlue(pixel)) + ") at " + std::to_string(at.x()) + "," + std::to_string(at.y());
    }
    return {};
}

// Waits until the picture shows the scene in colour; what it showed last.
std::string WaitForColour(const CImageDlg& window, const SCENE& scene)
{
    std::string wrong;
    CLiveE2eApp::WaitFor([&] {
        wrong = WrongColour(window, scene);
        return wrong.empty();
    });
    return wrong;
}

// The picture's top left 2 x 2 pixels show the warm scene's three levels
// in grey (their upper 8 bits).
bool ShowsMosaicGrey(const CImageDlg& window)
{
    const QImage picture = window.GetBackBuffer();
    if (picture.width() < 2 || picture.height() < 2)
        return false;
    std::vector<int> levels;
    for (const QPoint at : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
        levels.push_back(qGray(picture.pixel(at)));
    std::sort(levels.begin(), levels.end());
    return levels == std::vector<int>{int(kWarm.blue >> 4), int(kWarm.green >> 4), int(kWarm.green >> 4),
                                      int(kWarm.red >> 4)};
}

// Turns the vertical mirror round in the image settings (OK); whether the
// visible-light settings opened with the mirror box.
bool ToggleVerticalMirror(CLiveE2eApp& app)
{
    bool toggled = false;
    SetModalDialogDriver([&](int32_t id, QDialog& dialog) {
        dialog.show();
        CLiveE2eApp::Pump(50);
        const QList<QCheckBox*> boxes = dialog.findChildren<QCheckBox*>(QStringLiteral("14049"));
        const auto shown = std::find_if(boxes.begin(), boxes.end(),
                                        [&](QCheckBox* box) { return box->isVisibleTo(&dialog); });
        if (id == IDD_IMAGESET_VISIBLE && dynamic_cast<CImageSetDlgVisibleLight*>(&dialog) && shown != boxes.end()) {
            (*shown)->click();
            toggled = true;
        }
        dialog.findChild<QPushButton*>(QStringLiteral("1"))->click();
    });
    app.ClickItem(kItemFilterSettings);
    SetModalDialogDriver({});
    return toggled;
}

}  // namespace

TEST(Usb2LivePathE2e, StoredCameraStreamsShowsItsRateStopsRestartsAndEndsOnUnplug)
{
    CWatchdog watchdog(std::chrono::seconds(120));
    CLiveE2eApp app("usb2", LiveLanguage::English, {CAMKIND_HN78, 1, kLiveE2eUsb2CameraWidth, kLiveE2eUsb2CameraHeight, 20});
    app.StoreCameraWindow(CAMKIND_HN78, kLiveE2eUsb2CameraWidth, kLiveE2eUsb2CameraHeight);
    const std::shared_ptr<CSimUsb2Device> device = app.Devices().Usb2Device(0);
    ASSERT_NE(device, nullptr);
    app.Run([&](CMainDlg& main) {
        EXPECT_TRUE(app.PickerLines().isEmpty());  // opened without the picker
        CCameraContext& context = theApp.m_Camera[0];
        EXPECT_EQ(context.m_Kind, CAMKIND_HN78);
        const CZCMSdkLib* camera = CLiveE2eApp::Usb2Of(0);
        ASSERT_NE(camera, nullptr);
        EXPECT_NE(dynamic_cast<const CRadUvaHN78Sdk*>(camera), nullptr);  // the program's own model
        EXPECT_EQ(camera->m_ActiveWidth, kLiveE2eUsb2CameraWidth);
        EXPECT_EQ(camera->m_ActiveLines, kLiveE2eUsb2CameraHeight);
        CImageDlg& window = main.m_ImageDlg[0];
        app.Shot("opened");

        // At 100 % the picture shows the frames' numbers rising, and the
        // status bar the display rate and the rate the camera measures.
        app.ZoomTo("100%");
        const int64_t first = CLiveE2eApp::WaitForNewerPicture(window, 0);
        ASSERT_GT(first, 0) << "frames sent " << device->FramesSent();
        EXPECT_GT(CLiveE2eApp::WaitForNewerPicture(window, first + 2), first + 2);
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return ShowsRate(main, PANE_DISPLAY_FPS); }));
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return ShowsRate(main, PANE_CAMERA_FPS); }))
            << qPrintable(main.m_StatusBar->PaneText(PANE_CAMERA_FPS));
        app.Shot("live");

        // Stop (still mode): the picture stands; live again: it moves.
        app.ClickItem(ITEM_STILL);
        EXPECT_EQ(context.m_CaptureMode.load(), CAPTURE_STOPPED);
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return CLiveE2eApp::PipelineStopped(window); }));
        const int64_t stopped = CLiveE2eApp::ShownSequence(window);
        const uint32_t sent = device->FramesSent();
        app.Pump(300);
        EXPECT_EQ(CLiveE2eApp::ShownSequence(window), stopped);
        EXPECT_EQ(device->FramesSent(), sent);  // the camera's run ended too
        app.ClickItem(ITEM_LIVE);
        EXPECT_EQ(context.m_CaptureMode.load(), CAPTURE_LIVE);
        EXPECT_GT(CLiveE2eApp::WaitForNewerPicture(window, stopped + 2), stopped + 2);

        // Unplugged: the capture loop ends and the picture stands still.
        app.Devices().SetPresentOnBus(false);
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return CLiveE2eApp::ThreadsEnded(window); }));
        const int64_t lost = CLiveE2eApp::ShownSequence(window);
        app.Pump(300);
        EXPECT_EQ(CLiveE2eApp::ShownSequence(window), lost);
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return !ShowsRate(main, PANE_DISPLAY_FPS); }, 3000))
            << qPrintable(main.m_StatusBar->PaneText(PANE_DISPLAY_FPS));
        app.Shot("unplugged");
    });
    EXPECT_EQ(device->LiveHandles(), 0);  // the program let the camera go
}

// The RP35's whole window: each of its 640-pixel active lines begins at
// column 146 of a 781-sample raw line and runs on into the next raw line.
// The simulated camera stamps every raw line at column 146 with the frame
// number and fills the rest with 7 x line + 3 x column + 1, so the picture's
// last five columns show the next raw line's first five samples.
TEST(Usb2LivePathE2e, StoredRp35ShowsItsWholeWindowReadOnPastTheLineEnd)
{
    CWatchdog watchdog(std::chrono::seconds(120));
    constexpr int32_t kLine = 781;
    constexpr int32_t kOffsetX = 146;
    LIVECAMERAS cameras{CAMKIND_RP35, 1, 640, 480, 20};
    cameras.Usb2Model = SIMUSB2MODEL{"RUvoRP35", SIMUSB2_REG8, false, true};
    CLiveE2eApp app("usb2rp35", LiveLanguage::English, cameras);
    app.StoreCameraWindow(CAMKIND_RP35, 640, 480);
    app.WriteSetting(u"Camera1", u"Color", "0");
    const std::shared_ptr<CSimUsb2Device> device = app.Devices().Usb2Device(0);
    ASSERT_NE(device, nullptr);
    device->SetLineBytes(kLine);
    device->SetNumberColumn(kOffsetX);
    app.Run([&](CMainDlg& main) {
        const CZCMSdkLib* camera = CLiveE2eApp::Usb2Of(0);
        ASSERT_NE(camera, nullptr);
        EXPECT_NE(dynamic_cast<const CRadUvaRP35Sdk*>(camera), nullptr);
        EXPECT_EQ(camera->m_RawWidth, kLine);
        EXPECT_EQ(camera->m_OffsetX, kOffsetX);
        EXPECT_EQ(camera->m_ActiveWidth, 640);
        EXPECT_EQ(camera->m_ActiveLines, 480);
        CImageDlg& window = main.m_ImageDlg[0];
        app.ZoomTo("100%");
        const int64_t first = CLiveE2eApp::WaitForNewerPicture(window, 0);
        ASSERT_GT(first, 0) << "frames sent " << device->FramesSent();
        EXPECT_GT(CLiveE2eApp::WaitForNewerPicture(window, first + 2), first + 2);
        const QImage picture = window.GetBackBuffer();
        ASSERT_EQ(picture.width(), 640);
        ASSERT_EQ(picture.height(), 480);
        // Against column 4 of the same row (raw column 150 of raw line L):
        // column 634 is raw column 780 of L, columns 635 and 639 are raw
        // columns 0 and 4 of line L + 1, whatever L the row shows.
        const auto level = [&](int x, int row) { return int(qGray(picture.pixel(x, row))); };
        for (int row = 0; row < 480; ++row) {
            const int base = level(4, row);
            ASSERT_EQ(uint8_t(level(634, row) - base), (780 - 150) * 3 % 256) << "row " << row;
            ASSERT_EQ(uint8_t(level(635, row) - base), uint8_t(7 + (0 - 150) * 3)) << "row " << row;
            ASSERT_EQ(uint8_t(level(639, row) - base), uint8_t(7 + (4 - 150) * 3)) << "row " << row;
        }
        app.Shot("live");
    });
    EXPECT_EQ(device->LiveHandles(), 0);
}

// The PK65 in colour: its sensor sends YCbCr 4:2:2 in 16-bit samples (Y in
// the low byte, Cb on even and Cr on odd samples in the high byte) over
// lines of width + 524 samples, whatever the transfer-mode command says.
// Every raw line starts with four neutral pixels whose Y bytes are the
// frame number, then pixels of Y 100 with Cb 255 and Cr 128.
TEST(Usb2LivePathE2e, StoredPk65StreamsItsYCbCrFramesInColour)
{
    CWatchdog watchdog(std::chrono::seconds(120));
    constexpr int32_t kLiveE2eUsb2CameraWidth = 1600;
    constexpr int32_t kLiveE2eUsb2CameraHeight = 1200;
    constexpr size_t kLine = kLiveE2eUsb2CameraWidth + 524;
    LIVECAMERAS cameras{CAMKIND_PK65, 1, kLiveE2eUsb2CameraWidth, kLiveE2eUsb2CameraHeight, 10};
    cameras.Usb2Model.deviceBase = "RUvoPK65";
    cameras.Usb2Model.paged = true;
    cameras.Usb2Model.alwaysWide = true;
    CLiveE2eApp app("usb2pk65", LiveLanguage::English, cameras);
    app.StoreCameraWindow(CAMKIND_PK65, kLiveE2eUsb2CameraWidth, kLiveE2eUsb2CameraHeight);
    app.WriteSetting(u"Camera1", u"Color", "2");
    const std::shared_ptr<CSimUsb2Device> device = app.Devices().Usb2Device(0);
    ASSERT_NE(device, nullptr);
    device->SetFramePainter([](uint32_t number, std::vector<uint8_t>& frame, bool wide) {
        if (!wide)
            return;  // a sensor that sends bytes would show black
        std::vector<uint8_t> line(2 * kLine);
        for (size_t column = 0; column < kLine; ++column) {
            const bool stamp = column < 4;
            line[2 * column] = stamp ? uint8_t(number >> (8 * column)) : 100;
            line[2 * column + 1] = stamp || (column & 1) ? 128 : 255;
        }
        for (size_t at = 0; at < frame.size(); at += line.size())
            std::memcpy(frame.data() + at, line.data(), std::min(line.size(), frame.size() - at));
    });
    app.Run([&](CMainDlg& main) {
        const CZCMSdkLib* camera = CLiveE2eApp::Usb2Of(0);
        ASSERT_NE(camera, nullptr);
        EXPECT_NE(dynamic_cast<const CRadUvaPK65Sdk*>(camera), nullptr);
        EXPECT_EQ(camera->m_RawWidth, int32_t(kLine));
        EXPECT_EQ(camera->m_ActiveWidth, kLiveE2eUsb2CameraWidth);
        EXPECT_EQ(camera->m_ActiveLines, kLiveE2eUsb2CameraHeight);
        CImageDlg& window = main.m_ImageDlg[0];
        app.ZoomTo("100%");
        const int64_t first = CLiveE2eApp::WaitForNewerPicture(window, 0);
        ASSERT_GT(first, 0) << "frames sent " << device->FramesSent();
        EXPECT_EQ(camera->m_Transfer16Bit, 1);
        EXPECT_GT(CLiveE2eApp::WaitForNewerPicture(window, first + 2), first + 2);
        // The window shows the frame's top left corner at 100 %.
        const QImage picture = window.GetBackBuffer();
        ASSERT_GE(picture.width(), 8);
        ASSERT_GE(picture.height(), 8);
        // Every row begins with the frame number in grey and goes on blue:
        // B = 100 + 2.032 x 127 (held to 255), G = 100 - 0.395 x 127, R = 100.
        const auto stamp = [&](int row) {
            uint32_t number = 0;
            for (int i = 0; i < 4; ++i)
                number |= uint32_t(qGray(picture.pixel(i, row))) << (8 * i);
            return number;
        };
        const uint32_t shown = stamp(0);
        EXPECT_GE(shown, uint32_t(first));
        for (int row = 0; row < picture.height(); row += 7) {
            ASSERT_EQ(stamp(row), shown) << "row " << row;
            for (const int x : {4, 5, picture.width() / 2, picture.width() - 1}) {
                const QRgb pixel = picture.pixel(x, row);
                ASSERT_EQ(qBlue(pixel), 255) << x << "," << row;
                ASSERT_EQ(qGreen(pixel), 49) << x << "," << row;
                ASSERT_EQ(qRed(pixel), 100) << x << "," << row;
            }
        }
        app.Shot("live");
    });
    EXPECT_EQ(device->LiveHandles(), 0);
}

// A colour QH32 shows its mosaic in colour: the window takes colour frames
// in 8-bit samples (a 16-bit transfer is the monochrome 16-bit choice) and
// demosaics them with the stored colour phase. The vertical mirror of the
// image settings turns the sensor's rows round, and the phase with them, so
// the colours stay the scene's.
TEST(Usb2LivePathE2e, StoredColourQh32KeepsItsColoursThroughTheVerticalMirror)
{
    CWatchdog watchdog(std::chrono::seconds(120));
    CLiveE2eApp app("usb2qh32", LiveLanguage::English, Qh32Cameras());
    StoreQh32(app, "2");
    const std::shared_ptr<CSimUsb2Device> device = app.Devices().Usb2Device(0);
    ASSERT_NE(device, nullptr);
    app.Run([&](CMainDlg& main) {
        CCameraContext& context = theApp.m_Camera[0];
        CImageDlg& window = main.m_ImageDlg[0];
        const CZCMSdkLib* camera = PaintedQh32(app, *device, kWarm);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->m_Transfer16Bit, 0);
        EXPECT_EQ(WaitForColour(window, kWarm), "")
            << "phase " << context.m_BayerMode << ", mirror " << context.m_MirrorV << ", frames sent "
            << device->FramesSent();
        app.Shot("colour");

        // Mirrored, the camera shows another scene: once that is in the
        // picture, the frames come mirrored.
        const int32_t mirror = context.m_MirrorV;
        const int32_t phase = context.m_BayerMode;
        ASSERT_TRUE(ToggleVerticalMirror(app));
        EXPECT_EQ(context.m_MirrorV, 1 - mirror);
        EXPECT_EQ(context.m_BayerMode, phase ^ 1);
        EXPECT_EQ(camera->m_MirrorV, 1 - mirror);  // as the sensor reads it back
        EXPECT_EQ(camera->m_BayerPhase, 1 - mirror);
        PaintMosaic(*device, *camera, kCool);
        EXPECT_EQ(WaitForColour(window, kCool), "")
            << "phase " << context.m_BayerMode << ", mirror " << context.m_MirrorV;
        app.Shot("mirrored");
    });
    EXPECT_EQ(device->LiveHandles(), 0);
}

// The QH32 in 16-bit grey: a 16-bit transfer whose words the model unpacks
// into its 12-bit samples; the window keeps them whole in its still and
// shows their upper 8 bits.
TEST(Usb2LivePathE2e, StoredQh32In16BitGreyKeepsItsTwelveBitSamples)
{
    CWatchdog watchdog(std::chrono::seconds(120));
    CLiveE2eApp app("usb2qh32grey", LiveLanguage::English, Qh32Cameras());
    StoreQh32(app, "1");
    const std::shared_ptr<CSimUsb2Device> device = app.Devices().Usb2Device(0);
    ASSERT_NE(device, nullptr);
    app.Run([&](CMainDlg& main) {
        CImageDlg& window = main.m_ImageDlg[0];
        const CZCMSdkLib* camera = PaintedQh32(app, *device, kWarm);
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->m_Transfer16Bit, 1);
        // The picture shows the mosaic's grey (its first rows, whichever
        // way the sensor reads them, hold each of the three levels).
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return ShowsMosaicGrey(window); }))
            << "frames sent " << device->FramesSent();
        app.ClickItem(ITEM_STILL);
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return CLiveE2eApp::PipelineStopped(window); }));
        // The sensor's rows of green, red and of blue, green from the
        // window's corner. The window shows the first row it receives at the
        // bottom, so the picture stands upright when the vertical mirror
        // (the model's default) sends the last row first.
        const uint32_t expected[2][2] = {{kWarm.green, kWarm.red}, {kWarm.blue, kWarm.green}};
        const int32_t upright = theApp.m_Camera[0].m_MirrorV != 0 ? 1 : 0;
        EXPECT_EQ(camera->m_MirrorV, upright);
        const CDibImage still = window.m_Still.Copy();
        ASSERT_EQ(still.m_BitCount, 16);
        ASSERT_EQ(still.m_Width, kLiveE2eUsb2CameraWidth);
        ASSERT_EQ(still.m_Height, kLiveE2eUsb2CameraHeight);
        const QImage picture = window.GetBackBuffer();
        for (int32_t row = 0; row < kLiveE2eUsb2CameraHeight; row += 37) {
            const auto* samples = reinterpret_cast<const uint16_t*>(still.PictureRow(row));
            for (int32_t column = 0; column < kLiveE2eUsb2CameraWidth; column += 29) {
                const uint32_t level = expected[(row ^ (1 - upright)) & 1][column & 1];
                ASSERT_EQ(samples[column], level) << column << "," << row;
                ASSERT_EQ(qGray(picture.pixel(column, row)), int(level >> 4)) << column << "," << row;
            }
        }
        app.Shot("grey16");
    });
    EXPECT_EQ(device->LiveHandles(), 0);
}
