// A camera that shows up as a USB disk, from discovery to unplug: the
// picker lists it among the user's disks, it opens and streams into the
// image window, stop and live again, and an unplug ends the stream while
// no user disk is ever written. Every CMOS and CCD disk model streams its
// own camera's frames into the window, and so do a KAI model (rows sent as
// two outputs), the NH47 (each frame in two marked halves) and the NH97
// (two disks, two streams).
#include "camera/CameraKind.h"
#include "dialogs/ControlItems.h"
#include "drivers/disk/DiskCameraLink.h"
#include "drivers/disk/DiskCameraModels.h"
#include "shell/MainDlg.h"
#include "shell/MainStatusBar.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/Sanitized.h"
#include "tests/support/Watchdog.h"
#include "view/ImageDlg.h"

#include <gtest/gtest.h>

#include <vector>

using namespace zmtest;

TEST(LiveDiskCameraE2e, DiscoveredAmongUserDisksItStreamsStopsRestartsAndEndsOnUnplug)
{
    CWatchdog watchdog(std::chrono::seconds(90));
    CLiveE2eApp app("disk", LiveLanguage::English, {CAMKIND_QP32_USB3, 1, 3488, 2616, 10});
    // The whole sensor; under ThreadSanitizer a window of it, whose frames
    // take the same way through the same threads (a ring of six workers
    // below ten megapixels) at a thirtieth of the cost.
    if (kUnderThreadSanitizer) {
        app.StoreWindow(CAMKIND_QP32_USB3, 640, 480);
    } else {
        app.WriteSetting(u"Camera1", u"Size.EH", "3488");
        app.WriteSetting(u"Camera1", u"Size.EV", "2616");
    }
    app.WriteSetting(u"Camera1", u"Color", "0");  // shown as it comes, without colour decoding
    CSimDiskLister& disks = *app.Devices().DiskCameras();
    CSimDiskCamera& camera = disks.Disk(1);
    app.Run([&](CMainDlg& main) {
        // Discovery goes by the disks' identities: the user disk that reads
        // like a camera is listed too, as unit 1; unit 0 is the camera.
        EXPECT_EQ(app.PickerLines(), QStringList({"USB3.0 - RADUVA-QP32", "USB3.0 - RADUVA-QP32"}));
        EXPECT_EQ(theApp.m_Camera[0].m_Kind, CAMKIND_QP32_USB3);
        CImageDlg& window = main.m_ImageDlg[0];
        CCameraContext& context = theApp.m_Camera[0];

        app.Shot("opened");
        app.ZoomTo("100%");
        app.Shot("zoomed");
        const int64_t first = CLiveE2eApp::WaitForNewerPicture(window, 0);
        ASSERT_GT(first, 0) << "frames made " << camera.FramesMade() << ", read " << camera.ImageReads();
        EXPECT_GT(CLiveE2eApp::WaitForNewerPicture(window, first + 2), first + 2);
        EXPECT_EQ(camera.FrameWidth(), kUnderThreadSanitizer ? 640 : 3488);
        EXPECT_EQ(camera.FrameHeight(), kUnderThreadSanitizer ? 480 : 2616);
        app.Shot("live");

        app.ClickItem(ITEM_STILL);
        EXPECT_EQ(context.m_CaptureMode.load(), CAPTURE_STOPPED);
        const int64_t stopped = CLiveE2eApp::ShownSequence(window);
        app.ClickItem(ITEM_LIVE);
        EXPECT_EQ(context.m_CaptureMode.load(), CAPTURE_LIVE);
        EXPECT_GT(CLiveE2eApp::WaitForNewerPicture(window, stopped + 2), stopped + 2);

        camera.Unplug();
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return CLiveE2eApp::ThreadsEnded(window); }));
        const int64_t lost = CLiveE2eApp::ShownSequence(window);
        app.Pump(300);
        EXPECT_EQ(CLiveE2eApp::ShownSequence(window), lost);
        app.Shot("unplugged");
    });
    for (size_t i : {size_t(0), size_t(2)}) {
        for (const SIMDISKIO& io : disks.Disk(i).Log())
            EXPECT_FALSE(io.write) << "user disk " << i;
        for (const SIMDISKOPEN& open : disks.Disk(i).Opens())
            EXPECT_EQ(open.access, BLOCKACCESS::ReadShared) << "user disk " << i;
    }
}

TEST(LiveDiskCameraE2e, EachDiskModelStreamsRisingStampsIntoTheImageWindow)
{
    std::vector<int32_t> kinds;
    for (int32_t kind = CAMKIND_QH32_USB3; kind <= CAMKIND_HN79_USB3; ++kind)
        kinds.push_back(kind);
    kinds.push_back(CAMKIND_PN35_USB3);  // rows sent as two outputs
    kinds.push_back(CAMKIND_NH47_USB3);  // each frame in two marked halves
    kinds.push_back(CAMKIND_NH97_USB3);  // two disks, two streams
    // ThreadSanitizer looks at how the threads meet, which the models of
    // the range above share: there the smallest of them stands for all.
    // The NH47 joins its halves on its capture thread alone (its starts and
    // stops run under ThreadSanitizer in the driver's own tests); what its
    // frame of 28.8 megapixels brings to the window, the ring of a frame
    // above ten megapixels (one worker helped by the band pool, three
    // slots), the RK64's whole sensor of 10.7 megapixels brings at a third
    // of the cost.
    if (kUnderThreadSanitizer)
        kinds = {CAMKIND_QN76_USB3, CAMKIND_RK64_USB3, CAMKIND_PN35_USB3, CAMKIND_NH97_USB3};
    for (const int32_t kind : kinds) {
        const DISKCAMERAMODEL& row = *DiskCameraModelOf(kind);
        SCOPED_TRACE(row.className);
        CWatchdog watchdog(std::chrono::seconds(60));
        CLiveE2eApp app(std::string("disk-") + row.className, LiveLanguage::English, {kind, 1, row.width, row.height, 10});
        app.WriteSetting(u"Camera1", u"Size.EH", QString::number(row.width));
        app.WriteSetting(u"Camera1", u"Size.EV", QString::number(row.height));
        app.WriteSetting(u"Camera1", u"Color", "0");
        const CSimDiskCamera& camera = app.Devices().DiskCameras()->Disk(1);
        app.Run([&](CMainDlg& main) {
            EXPECT_EQ(theApp.m_Camera[0].m_Kind, kind);
            CImageDlg& window = main.m_ImageDlg[0];
            app.ZoomTo("100%");
            // Stamps read on the second row: the NH47's mark takes the first byte.
            const int64_t first = CLiveE2eApp::WaitForNewerPicture(window, 0, 1);
            ASSERT_GT(first, 0) << "frames made " << camera.FramesMade() << ", read " << camera.ImageReads();
            // A frame of 28 megapixels takes seconds through the pipeline
            // under ThreadSanitizer on a loaded machine.
            const int frameWait = int64_t(row.width) * row.height > 10'000'000 ? 60000 : 20000;
            EXPECT_GT(CLiveE2eApp::WaitForNewerPicture(window, first + 2, 1, frameWait), first + 2)
                << "frames made " << camera.FramesMade() << ", read " << camera.ImageReads() << ", captured "
                << window.m_CaptureCount.load() << ", processed " << window.m_ProcessedCount.load();
            // Pixel 4 onwards is the level: a KAI row is shown rebuilt, not
            // as the two outputs' bytes.
            EXPECT_EQ(qGray(window.GetBackBuffer().pixel(4, 1)), 0x40);
            // The NH97's second disk streams beside its first.
            if (kind == CAMKIND_NH97_USB3) {
                const CSimDiskCamera& second = app.Devices().DiskCameras()->Disk(2);
                EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return camera.ImageReads() > 2 && second.ImageReads() > 2; }));
            }
            app.Shot("live");
        });
    }
}
