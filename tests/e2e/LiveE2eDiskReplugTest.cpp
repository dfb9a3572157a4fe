// A camera that shows up as a USB disk, unplugged while it streams into the
// image window and plugged in again: the picture stands still and the rates
// read 0.0 fps, then the window finds the camera's disks again by itself,
// opens them anew and the picture moves. Once with a one-disk camera and
// once with the camera that shows two disks.
#include "camera/CameraKind.h"
#include "drivers/disk/DiskCameraModels.h"
#include "shell/MainDlg.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/Watchdog.h"
#include "view/ImageDlg.h"

#include <gtest/gtest.h>

using namespace zmtest;

namespace {

struct DISKREPLUGCASE {
    const char* Name;
    const char* Path;  // of the case's screenshots
    int32_t Kind;
    size_t Disks;  // the camera's disks, from disk 1 on
};

void PrintTo(const DISKREPLUGCASE& c, std::ostream* out)
{
    *out << c.Name;
}

class LiveDiskReplugE2e : public ::testing::TestWithParam<DISKREPLUGCASE> {};

// Stamps read on the second row, as for every disk model.
constexpr int kStampRow = 1;

}  // namespace

TEST_P(LiveDiskReplugE2e, TheWindowFindsTheCameraAgainAfterAReplug)
{
    const DISKREPLUGCASE& c = GetParam();
    const DISKCAMERAMODEL& row = *DiskCameraModelOf(c.Kind);
    CWatchdog watchdog(std::chrono::seconds(90));
    CLiveE2eApp app(c.Path, LiveLanguage::English, {c.Kind, 1, row.width, row.height, 10});
    app.WriteSetting(u"Camera1", u"Size.EH", QString::number(row.width));
    app.WriteSetting(u"Camera1", u"Size.EV", QString::number(row.height));
    app.WriteSetting(u"Camera1", u"Color", "0");
    CSimDiskLister& disks = *app.Devices().DiskCameras();
    app.Run([&](CMainDlg& main) {
        ASSERT_EQ(theApp.m_Camera[0].m_Kind, c.Kind);
        CImageDlg& window = main.m_ImageDlg[0];
        app.ZoomTo("100%");
        const int64_t first = CLiveE2eApp::WaitForNewerPicture(window, 0, kStampRow);
        ASSERT_GT(first, 0);
        EXPECT_GT(CLiveE2eApp::WaitForNewerPicture(window, first + 2, kStampRow), first + 2);
        app.Shot("live");
        // Plugged in again, the camera is a fresh one: its frames count from 1.
        app.UnplugAndReplug(
            window,
            [&] {
                for (size_t disk = 1; disk <= c.Disks; ++disk)
                    disks.Disk(disk).Unplug();
            },
            [&] {
                for (size_t disk = 1; disk <= c.Disks; ++disk)
                    disks.Replug(disk);
            },
            kStampRow);
    });
}

INSTANTIATE_TEST_SUITE_P(Cameras, LiveDiskReplugE2e,
                         ::testing::Values(DISKREPLUGCASE{"OneDisk", "disk-replug-one", CAMKIND_QN76_USB3, 1},
                                           DISKREPLUGCASE{"TwoDisks", "disk-replug-two", CAMKIND_NH97_USB3, 2}),
                         [](const ::testing::TestParamInfo<DISKREPLUGCASE>& info) { return info.param.Name; });
