// The video-capture object against simulated video devices: listing,
// choosing a device and a format, frames reaching the frame sink, stopping,
// and failures reported in the error history.
#include "media/Capture.h"
#include "dialogs/CaptureControlsDlg.h"
#include "dialogs/CaptureFormatDlg.h"
#include "platform/MediaRuntime.h"
#include "tests/support/Await.h"
#include "tests/support/FrameCounterSink.h"
#include "tests/support/TestVideoDevices.h"

#include <QApplication>
#include <QListWidget>
#include <QTimer>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

using zmtest::CFrameCounterSink;
using zmtest::InstallTestVideoDevices;
using zmtest::TESTVIDEODEVICE;

namespace {

std::vector<TESTVIDEODEVICE> NumberedDevices(int count)
{
    std::vector<TESTVIDEODEVICE> devices;
    for (int i = 0; i < count; ++i)
        devices.push_back({"Camera " + std::to_string(i)});
    return devices;
}

std::u16string Slot(const char16_t (&slot)[CAPTURE_NAME_LENGTH])
{
    return std::u16string(slot);
}

// The program's own dialogs behind the device and format pages.
void UseProgramPages()
{
    CCapture::SetPages(CCaptureControlsDlg::Run, CCaptureFormatDlg::Choose);
}

// Answers the next modal dialog by selecting the row with this text and
// accepting; a test fails on a dialog that does not show.
void AcceptFormatRow(const QString& text)
{
    QTimer::singleShot(0, [text] {
        auto* list = QApplication::activeModalWidget()
                         ? QApplication::activeModalWidget()->findChild<QListWidget*>("formats")
                         : nullptr;
        if (!list) {
            ADD_FAILURE() << "no format dialog";
            if (QApplication::activeModalWidget())
                QApplication::activeModalWidget()->close();
            return;
        }
        const auto found = list->findItems(text, Qt::MatchExactly);
        if (!found.isEmpty())
            list->setCurrentItem(found.first());
        static_cast<QDialog*>(QApplication::activeModalWidget())->accept();
    });
}

// A capture object asking for 64 x 48 frames, with a sink that counts them.
struct CSmallCapture {
    CCapture capture;
    CFrameCounterSink sink{&capture};
    CSmallCapture()
    {
        capture.m_pCallback = &sink;
        capture.m_Width = 64;
        capture.m_Height = 48;
    }
};

}  // namespace

TEST(CaptureDevices, ListsAtMostTenNamesInTheOrderOffered)
{
    InstallTestVideoDevices(NumberedDevices(12));
    CCapture capture;
    char16_t names[CAPTURE_MAX_DEVICES][CAPTURE_NAME_LENGTH] = {};
    ASSERT_EQ(capture.EnumDeviceNames(names), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Slot(names[i]), u"Camera " + std::u16string(1, char16_t(u'0' + i)));
}

TEST(CaptureDevices, LongNamesAreCutToTheirSlot)
{
    InstallTestVideoDevices({{std::string(300, 'n')}, {"ダミーカメラ"}});
    CCapture capture;
    char16_t names[CAPTURE_MAX_DEVICES][CAPTURE_NAME_LENGTH] = {};
    ASSERT_EQ(capture.EnumDeviceNames(names), 2);
    EXPECT_EQ(Slot(names[0]), std::u16string(255, u'n'));
    EXPECT_EQ(Slot(names[1]), u"ダミーカメラ");
}

TEST(CaptureDevices, NoDeviceListedIsAnError)
{
    InstallTestVideoDevices({});
    CCapture capture;
    char16_t names[CAPTURE_MAX_DEVICES][CAPTURE_NAME_LENGTH] = {};
    EXPECT_EQ(capture.EnumDeviceNames(names), -1);
    EXPECT_EQ(capture.m_ErrorHistory[0], CAPERR_GRAPH);
}

TEST(CaptureDevices, AnIndexPastTheDevicesIsRefused)
{
    InstallTestVideoDevices(NumberedDevices(2));
    CCapture capture;
    capture.m_DeviceIndex = 3;
    EXPECT_EQ(capture.BuildGraph(), -1);
    EXPECT_EQ(capture.m_ErrorHistory[0], CAPERR_DEVICE);
    EXPECT_EQ(capture.StartPreview(), 0);
    EXPECT_EQ(capture.m_Running, 0);
}

TEST(CaptureDevices, ADeviceOfManyFormatsFillsTheTableInOrder)
{
    InstallTestVideoDevices({{"Many", zmtest::ManyFormatsCaps(300)}});
    CCapture capture;
    ASSERT_EQ(capture.BuildGraph(), 0);
    ASSERT_EQ(capture.m_FormatCount, CAPTURE_MAX_FORMATS);
    for (int i = 0; i < CAPTURE_MAX_FORMATS; ++i)
        ASSERT_EQ(capture.m_Formats[i].Width, 16 + 2 * i);
}

// Frames reach the sink from a device whose first frame comes at once, and
// from one whose first frame comes after the start has stopped waiting for
// it (a slow camera, or any on a busy machine): that one runs all the same.
TEST(CaptureDevices, FramesReachTheSinkAsBgrRowsUntilStop)
{
    const struct {
        const char* name;
        std::string source;
    } devices[] = {
        {"at once", TESTVIDEODEVICE().Source},
        {"late", "videotestsrc is-live=true pattern=ball ! queue min-threshold-time=2500000000 max-size-time=0 "
                 "max-size-buffers=0 max-size-bytes=0"},
    };
    for (const auto& device : devices) {
        SCOPED_TRACE(device.name);
        InstallTestVideoDevices({{"Live", "video/x-raw,format=YUY2,width=64,height=48,framerate=30/1", device.source}});
        CSmallCapture small;
        CCapture& capture = small.capture;
        CFrameCounterSink& sink = small.sink;
        ASSERT_EQ(capture.StartPreview(), 1);
        EXPECT_EQ(capture.m_Running, 1);
        ASSERT_TRUE(sink.WaitForFrames(3));
        const auto frame = sink.Last();
        EXPECT_EQ(frame.Width, 64);
        EXPECT_EQ(frame.Height, 48);
        EXPECT_EQ(frame.Stride, 64 * 3);
        EXPECT_GE(frame.Length, frame.Stride * frame.Height);

        EXPECT_EQ(capture.Stop(), 1);
        EXPECT_EQ(capture.m_Running, 0);
        const int stopped = sink.Frames();
        EXPECT_FALSE(sink.WaitForFrames(stopped + 1, std::chrono::milliseconds(300)));
        EXPECT_EQ(capture.DestroyGraph(), 1);
    }
}

// A device that stops sending, and one that fails while sending (as an
// unplugged one does), end the stream: the frame sink is told once, after
// the frames that came, and the error is in the history; a stop by the
// program is no end of the stream.
TEST(CaptureDevices, TheSinkIsToldWhenTheDevicesStreamEnds)
{
    struct CASE {
        const char* name;
        const char* source;
        int frames;
        int32_t error;  // newest in the history after the stop
    } cases[] = {
        {"stops sending", "videotestsrc is-live=true num-buffers=5", 5, 0},
        {"fails", "videotestsrc is-live=true ! identity error-after=5", 4, CAPERR_GRAPH},
        // The error is posted while the start still looks at the bus.
        {"fails at once", "videotestsrc is-live=true ! identity error-after=1", 0, CAPERR_GRAPH},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        InstallTestVideoDevices({{"Ending", "video/x-raw,format=BGR,width=64,height=48,framerate=30/1", c.source}});
        CSmallCapture small;
        CCapture& capture = small.capture;
        CFrameCounterSink& sink = small.sink;
        ASSERT_EQ(capture.StartPreview(), 1);
        EXPECT_TRUE(sink.WaitForEnd(std::chrono::seconds(5)));
        EXPECT_EQ(sink.Frames(), c.frames);
        EXPECT_EQ(capture.Stop(), 1);
        EXPECT_EQ(sink.Ends(), 1);
        EXPECT_EQ(capture.m_ErrorHistory[0], c.error);
        capture.DestroyGraph();
    }
    InstallTestVideoDevices({{"Live", "video/x-raw,format=BGR,width=64,height=48,framerate=30/1"}});
    CCapture capture;
    CFrameCounterSink sink(&capture);
    capture.m_pCallback = &sink;
    ASSERT_EQ(capture.StartPreview(), 1);
    ASSERT_TRUE(sink.WaitForFrames(2));
    EXPECT_EQ(capture.Stop(), 1);
    EXPECT_EQ(sink.Ends(), 0);
    capture.DestroyGraph();
}

TEST(CaptureDevices, AStreamFormatIsReadBackWhileRunning)
{
    InstallTestVideoDevices({{"Two sizes", "video/x-raw,format=YUY2,width=64,height=48,framerate=30/1; "
                                           "video/x-raw,format=I420,width=96,height=64,framerate=15/1"}});
    CCapture capture;
    CFrameCounterSink sink(&capture);
    capture.m_pCallback = &sink;
    capture.m_Width = 96;
    capture.m_Height = 64;
    ASSERT_EQ(capture.StartPreview(), 1);
    ASSERT_TRUE(sink.WaitForFrames(1));
    capture.m_Width = capture.m_Height = 0;
    EXPECT_EQ(capture.ReadStreamFormat(), 1);
    EXPECT_EQ(capture.m_Width, 96);
    EXPECT_EQ(capture.m_Height, 64);
    EXPECT_EQ(FourccFromSubtype(capture.m_Subtype), GST_MAKE_FOURCC('I', '4', '2', '0'));
    EXPECT_EQ(capture.m_FrameTime, 666666);
    capture.DestroyGraph();
}

TEST(CaptureDevices, TheFormatChosenInTheDialogIsTakenByTheNextStart)
{
    InstallTestVideoDevices({{"Formats", "video/x-raw,format=YUY2,width=64,height=48,framerate=30/1; "
                                         "video/x-raw,format=YUY2,width=128,height=72,framerate=30/1; "
                                         "video/x-raw,format=BGR,width=128,height=72,framerate=30/1"}});
    CCapture capture;
    CFrameCounterSink sink(&capture);
    capture.m_pCallback = &sink;
    capture.m_Width = 64;
    capture.m_Height = 48;
    UseProgramPages();

    // Without a pipeline the dialog works on a temporary one.
    AcceptFormatRow(QStringLiteral("128 × 72  BGR"));
    EXPECT_EQ(capture.ShowFormatPage(nullptr), 1);
    EXPECT_EQ(capture.m_Width, 128);
    EXPECT_EQ(FourccFromSubtype(capture.m_Subtype), GST_MAKE_FOURCC('B', 'G', 'R', ' '));
    EXPECT_EQ(capture.m_Running, 0);

    ASSERT_EQ(capture.StartPreview(), 1);
    ASSERT_TRUE(sink.WaitForFrames(1));
    EXPECT_EQ(sink.Last().Width, 128);

    // With a running pipeline the dialog stops it and runs it again in the new format.
    AcceptFormatRow(QStringLiteral("64 × 48  YUY2"));
    EXPECT_EQ(capture.ShowFormatPage(nullptr), 1);
    EXPECT_EQ(capture.m_Running, 1);
    const int before = sink.Frames();
    ASSERT_TRUE(sink.WaitForFrames(before + 2));
    EXPECT_EQ(sink.Last().Width, 64);
    capture.DestroyGraph();
}

TEST(CaptureDevices, ASourceThatFailsClearsTheRunningFlag)
{
    // The device is listed but cannot be read.
    InstallTestVideoDevices({{"Broken", "video/x-raw,format=BGR,width=64,height=48,framerate=30/1",
                              "filesrc location=/nonexistent/device"}});
    CCapture capture;
    capture.m_Width = 64;
    capture.m_Height = 48;
    EXPECT_EQ(capture.StartPreview(), 1);
    // The failure shows at once or on a later look at the pipeline.
    EXPECT_TRUE(zmtest::Await([&] { return capture.m_Running == 0; }, "the source's failure on the bus", [&] {
        g_usleep(20000);
        capture.CheckBus();
    }));
    EXPECT_EQ(capture.ReadStreamFormat(), 1);
    EXPECT_EQ(capture.m_ErrorHistory[0], CAPERR_GRAPH);
    capture.DestroyGraph();
}

TEST(CaptureDevices, ControlsNeedAChosenDevice)
{
    InstallTestVideoDevices(NumberedDevices(1));
    CCapture capture;
    UseProgramPages();
    EXPECT_EQ(capture.ShowDevicePage(nullptr), 0);
    EXPECT_EQ(capture.m_ErrorHistory[0], CAPERR_STOP);
    // The listed device stands for no device node: it has no controls.
    ASSERT_EQ(capture.BuildGraph(), 0);
    EXPECT_EQ(capture.ShowDevicePage(nullptr), 0);
    EXPECT_EQ(capture.m_ErrorHistory[0], CAPERR_GRAPH);
}

TEST(CaptureDevices, PagesWithoutTheirDialogsFailAndKeepTheFormat)
{
    InstallTestVideoDevices({{"Formats", "video/x-raw,format=YUY2,width=64,height=48,framerate=30/1; "
                                         "video/x-raw,format=YUY2,width=128,height=72,framerate=30/1"}});
    CCapture::SetPages(nullptr, nullptr);
    CCapture capture;
    capture.m_Width = 64;
    capture.m_Height = 48;
    ASSERT_EQ(capture.BuildGraph(), 0);
    EXPECT_EQ(capture.ShowFormatPage(nullptr), 0);
    EXPECT_EQ(capture.m_ErrorHistory[0], CAPERR_DEVICE);
    EXPECT_EQ(capture.m_Width, 64);
    EXPECT_EQ(capture.ShowDevicePage(nullptr), 0);
    EXPECT_EQ(capture.m_ErrorHistory[0], CAPERR_GRAPH);
    capture.DestroyGraph();
}

namespace {

// Every operation of a capture object, in this order, without the media
// framework started: its answer and the error history it leaves. Runs in a
// process that starts nothing else, and ends it: 0 when each answer was
// the expected one, else 1 with the wrong ones on standard error.
[[noreturn]] void RunEveryOperationWithoutMedia()
{
    std::string wrong;
    const auto expect = [&wrong](const char* what, int64_t answer, int64_t expected) {
        if (answer != expected)
            wrong += std::string(what) + ": " + std::to_string(answer) + ", not " + std::to_string(expected) + "\n";
    };
    expect("the media framework started before the test", MediaAvailable(), false);
    {
        CCapture capture;
        char16_t names[CAPTURE_MAX_DEVICES][CAPTURE_NAME_LENGTH] = {};
        expect("EnumDeviceNames", capture.EnumDeviceNames(names), -1);
        expect("BuildGraph", capture.BuildGraph(), -1);
        expect("EnsureGraph", capture.EnsureGraph(), -1);
        expect("StartPreview", capture.StartPreview(), 0);
        expect("Stop", capture.Stop(), 0);
        expect("ShowFormatPage", capture.ShowFormatPage(nullptr), 0);
        expect("ReadStreamFormat", capture.ReadStreamFormat(), 0);
        expect("ShowDevicePage", capture.ShowDevicePage(nullptr), 0);
        expect("DestroyGraph", capture.DestroyGraph(), 1);
        expect("the newest error", capture.m_ErrorHistory[0], CAPERR_GRAPH);
        expect("the fourth newest error", capture.m_ErrorHistory[3], CAPERR_STOP);
    }
    expect("the media framework started by an operation", MediaAvailable(), false);
    std::fputs(wrong.c_str(), stderr);
    std::_Exit(wrong.empty() ? 0 : 1);
}

}  // namespace

// The media framework, once another test of this program started it, stays
// started: the operations run in this program started again for this test
// alone (a death test of the "threadsafe" style), whatever ran before.
TEST(CaptureWithoutMedia, EveryOperationFailsWithItsCode)
{
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunEveryOperationWithoutMedia(), ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(CaptureDevices, JpegDevicesAndUnofferedSizesStillDeliverBgrFrames)
{
    InstallTestVideoDevices({{"Jpeg", "image/jpeg,width=64,height=48,framerate=30/1",
                              "videotestsrc is-live=true ! video/x-raw,width=64,height=48 ! jpegenc"},
                             {"Small", "video/x-raw,format=YUY2,width=32,height=24,framerate=30/1"}});
    struct Case {
        int32_t device, width, height;
        int32_t expectedWidth;
    } cases[] = {{0, 64, 48, 64}, {0, 640, 480, 64}, {1, 640, 480, 32}};
    for (const Case& c : cases) {
        CCapture capture;
        CFrameCounterSink sink(&capture);
        capture.m_pCallback = &sink;
        capture.m_DeviceIndex = c.device;
        capture.m_Width = c.width;
        capture.m_Height = c.height;
        if (c.width == 64)
            SubtypeFromFourcc(GST_MAKE_FOURCC('M', 'J', 'P', 'G'), capture.m_Subtype);
        ASSERT_EQ(capture.StartPreview(), 1) << c.device << " " << c.width;
        ASSERT_TRUE(sink.WaitForFrames(2)) << c.device << " " << c.width;
        EXPECT_EQ(sink.Last().Width, c.expectedWidth);
        EXPECT_EQ(sink.Last().Stride % 4, 0);
        EXPECT_GE(sink.Last().Stride, sink.Last().Width * 3);
        // Stopped while the sink still exists: it goes first.
        capture.DestroyGraph();
    }
}
