// The ROIC head through the program's own controller: discovery counts the
// board behind its serial port, the picker lists it, the controller opens
// it and the image window shows its frames; unplugged, the picture stands;
// plugged in again, on another port, the head streams again by itself.
#include "camera/CameraKind.h"
#include "shell/MainDlg.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/SimRoicBoard.h"
#include "tests/support/Watchdog.h"
#include "view/ImageDlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace zmtest;

TEST(RoicHeadLivePathE2e, DiscoveredBoardStreamsIntoTheWindowAndEndsOnUnplug)
{
    CWatchdog watchdog(std::chrono::seconds(90));
    CSimRoicBoard board;
    CLiveE2eApp app("roic", LiveLanguage::English, {CAMKIND_QK75REDE_ROIC, 1, 64, 64, 20});
    app.Devices().SetRoicPorts({board.PortPath()});
    app.Run([&](CMainDlg& main) {
        ASSERT_EQ(app.PickerLines().size(), 1);
        CCameraContext& context = theApp.m_Camera[0];
        ASSERT_EQ(context.m_Kind, CAMKIND_QK75REDE_ROIC);
        ASSERT_NE(context.m_pRoic, nullptr);
        CImageDlg& window = main.m_ImageDlg[0];
        app.Shot("opened");
        app.ZoomTo("100%");
        EXPECT_TRUE(CLiveE2eApp::FramesGoThrough(window)) << "frames sent " << board.FramesSent();
        app.Shot("live");

        board.Unplug();
        const int32_t sent = board.FramesSent();
        app.Pump(500);
        EXPECT_EQ(board.FramesSent(), sent);
        app.Shot("unplugged");
    });
}

// Unplugged while it streams, the head's port goes away: the picture stands,
// the rates read 0.0 fps; plugged in again, the board comes back on another
// port (another device took the old name meanwhile) and the window opens it
// and streams again by itself.
TEST(RoicHeadReplugE2e, TheWindowOpensTheHeadOnItsNewPortByItself)
{
    constexpr int kStampRow = 1;
    CWatchdog watchdog(std::chrono::seconds(120));
    auto board = std::make_unique<CSimRoicBoard>();
    board->SetStampRow(kStampRow);
    std::unique_ptr<CSimRoicBoard> otherDevice;
    CLiveE2eApp app("roic-replug", LiveLanguage::English, {CAMKIND_QK75REDE_ROIC, 1, 64, 64, 20});
    app.Devices().SetRoicPorts({board->PortPath()});
    app.Run([&](CMainDlg& main) {
        ASSERT_NE(theApp.m_Camera[0].m_pRoic, nullptr);
        CImageDlg& window = main.m_ImageDlg[0];
        app.ZoomTo("100%");
        const int64_t first = CLiveE2eApp::WaitForNewerPicture(window, 0, kStampRow);
        ASSERT_GT(first, 0);
        const std::string oldPort = board->PortPath();
        app.UnplugAndReplug(
            window,
            [&] {
                board->Unplug();
                app.Devices().SetRoicPorts({});
            },
            [&] {
                otherDevice = std::make_unique<CSimRoicBoard>();
                board = std::make_unique<CSimRoicBoard>();
                board->SetStampRow(kStampRow);
                // Still starting up, the head leaves its first request
                // unanswered: the first reopen fails and the window keeps
                // looking.
                board->SetRequestHook([&board = *board](int32_t request) { board.SetSilent(request == 1); });
                ASSERT_NE(board->PortPath(), oldPort);
                app.Devices().SetRoicPorts({board->PortPath()});
            },
            kStampRow);
        // Opened at the second try: the unanswered request, then the one
        // the head answered before its register frame.
        const std::vector<std::string> events = board->Events();
        ASSERT_GE(events.size(), 3u);
        EXPECT_EQ(events[0], "request");
        EXPECT_EQ(events[1], "request");
        EXPECT_EQ(events[2].rfind("register ", 0), 0u) << events[2];
    });
}
