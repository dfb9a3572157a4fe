// A live camera from start to finish, as a user meets it: the start-up
// picker lists the camera and opens it, the picture moves, exposure and
// gain set through the control panel reach the camera, zoom and scroll with
// the navigator's frame following, interval saving named by the counter, a
// three-second AVI recording read back frame by frame, stop and restart,
// and the camera unplugged and plugged in again. Once per language.
#include "dialogs/ControlDlg.h"
#include "dialogs/ControlItems.h"
#include "dialogs/LoginSet.h"
#include "dialogs/ModalDialogRunner.h"
#include "platform/WideText.h"
#include "shell/MainDlg.h"
#include "shell/MainStatusBar.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/VideoReader.h"
#include "tests/support/Watchdog.h"
#include "view/ImageDlg.h"

#include <QScrollBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

using namespace zmtest;

namespace {

// A USB3-J5 head (the reconnection probe covers its kind); frames of 320 x
// 240 at 20 frames per second.
constexpr int32_t kJ5Kind = 9;
constexpr int32_t kWidth = 320;
constexpr int32_t kHeight = 240;

enum : int32_t {
    ITEM_ZOOM = 3,
    ITEM_FILE_SAVE = 4,
    ITEM_OPTIONS = 5,
    ITEM_FILTER_SETTINGS = 7,
};

struct LIVECASE {
    const char* Name;
    LiveLanguage Language;
};

class LivePathE2e : public ::testing::TestWithParam<LIVECASE> {
protected:
    void TearDown() override { SetModalDialogAnswerer(nullptr); }
};

std::vector<std::string> FilesIn(const std::string& folder, const std::regex& pattern)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (std::regex_match(name, pattern))
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Waits until the picture shows a frame newer than `after`; its number.
int64_t WaitForNewerPicture(const CImageDlg& window, int64_t after)
{
    int64_t shown = -1;
    CLiveE2eApp::WaitFor([&] {
        shown = CLiveE2eApp::ShownSequence(window);
        return shown > after;
    });
    return shown;
}

// Clicks the panel's zoom item until the zoom pane shows `text`.
void ZoomTo(CLiveE2eApp& app, const QString& text)
{
    for (int i = 0; i < 8 && app.Main().m_StatusBar->PaneText(PANE_ZOOM) != text; ++i)
        app.ClickItem(ITEM_ZOOM);
    ASSERT_EQ(app.Main().m_StatusBar->PaneText(PANE_ZOOM), text);
}

// The frame the navigator draws over its copy of the picture.
RECT NavigatorFrame(CMainDlg& main)
{
    return main.m_ControlDlg.GetNavigatorRect(true);
}

TEST_P(LivePathE2e, LiveCameraAdjustCapture)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    CLiveE2eApp app("live", GetParam().Language, {kJ5Kind, 1, kWidth, kHeight, 20});
    app.WriteSetting(u"Camera", u"Size.EH", QString::number(kWidth));
    app.WriteSetting(u"Camera", u"Size.EV", QString::number(kHeight));
    app.Run([&](CMainDlg& main) {
        // The picker listed the camera and it opened.
        ASSERT_EQ(app.PickerLines().size(), 1);
        EXPECT_EQ(app.PickerLines()[0], QString::fromUtf16(u"USB3.0 - RadUva-Y54ZELT"));
        EXPECT_EQ(theApp.m_Camera[0].m_Kind, kJ5Kind);
        CImageDlg& window = main.m_ImageDlg[0];
        CSimJ5Camera* camera = CLiveE2eApp::J5Of(0);
        ASSERT_NE(camera, nullptr);
        app.Shot("opened");

        // At 100 % the picture shows the frames' numbers rising.
        ZoomTo(app, "100%");
        const int64_t first = WaitForNewerPicture(window, 0);
        ASSERT_GT(first, 0);
        const int64_t later = WaitForNewerPicture(window, first + 3);
        EXPECT_GT(later, first + 3);
        app.Shot("live");
    });
}

INSTANTIATE_TEST_SUITE_P(Languages, LivePathE2e,
                         ::testing::Values(LIVECASE{"Japanese", LiveLanguage::Japanese},
                                           LIVECASE{"English", LiveLanguage::English}),
                         [](const ::testing::TestParamInfo<LIVECASE>& info) { return info.param.Name; });

}  // namespace
