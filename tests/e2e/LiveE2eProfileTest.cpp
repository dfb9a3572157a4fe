// A line profile on a live camera, as a user meets it: the profile item and
// two clicks on the picture open the graph window whose samples follow the
// frames; pause holds them; the samples and the graph are saved through
// their dialogs; the close box removes the window and its entry.
#include "dialogs/ControlItems.h"
#include "dialogs/MyFileDialog.h"
#include "dialogs/ProfileDlg.h"
#include "shell/MainDlg.h"
#include "tests/e2e/LiveE2eApp.h"
#include "tests/support/FileDialogAnswer.h"
#include "tests/support/Watchdog.h"
#include "view/ImageDlg.h"

#include <QFileInfo>
#include <QPushButton>
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <shared_mutex>

using namespace zmtest;

namespace {

constexpr int32_t kLiveE2eProfileJ5Kind = 9;
constexpr int32_t kLiveE2eProfileWidth = 640;
constexpr int32_t kLiveE2eProfileHeight = 512;

std::vector<uint16_t> Luminance(PROFILEENTRY& entry)
{
    std::lock_guard lock(entry.Lock);
    std::vector<uint16_t> values;
    for (const PROFILESAMPLE& sample : entry.Samples)
        values.push_back(sample.Value);
    return values;
}

PROFILEENTRY* FirstEntry()
{
    std::shared_lock list(theApp.m_ProfileList.m_Lock);
    return theApp.m_ProfileList.At(0);
}

// Whether the workers' sampling of the profile lines that was under way has
// ended: they sample under the list's lock, shared.
bool SamplingEnded()
{
    std::unique_lock list(theApp.m_ProfileList.m_Lock, std::try_to_lock);
    return list.owns_lock();
}

size_t LineCount(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    size_t lines = 0;
    for (std::string line; std::getline(file, line);)
        ++lines;
    return lines;
}

TEST(LiveE2eProfile, LineProfileFollowsPausesSavesAndCloses)
{
    CWatchdog watchdog(std::chrono::seconds(60));
    CLiveE2eApp app("profile", LiveLanguage::Japanese, {kLiveE2eProfileJ5Kind, 1, kLiveE2eProfileWidth, kLiveE2eProfileHeight, 20});
    app.WriteSetting(u"Camera1", u"Size.EH", QString::number(kLiveE2eProfileWidth));
    app.WriteSetting(u"Camera1", u"Size.EV", QString::number(kLiveE2eProfileHeight));
    app.Run([&](CMainDlg& main) {
        CImageDlg& window = main.m_ImageDlg[0];
        CLiveE2eApp::WaitForNewerPicture(window, 0);
        const int32_t filterIndex = theApp.m_Save.FilterIndex;

        app.ClickItem(ITEM_PROFILE);
        app.ClickImage(window, 0, 100);
        app.ClickImage(window, 200, 100);
        PROFILEENTRY* entry = FirstEntry();
        ASSERT_NE(entry, nullptr);
        auto* graph = qobject_cast<CProfileDlg*>(entry->Window.data());
        ASSERT_NE(graph, nullptr);
        EXPECT_TRUE(graph->isVisible());

        // The curve moves with the frames.
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return !Luminance(*entry).empty(); }));
        const std::vector<uint16_t> first = Luminance(*entry);
        ASSERT_TRUE(CLiveE2eApp::WaitFor([&] { return Luminance(*entry) != first; }));
        app.Shot("profile");

        // Pause holds the samples over frames; a second press resumes.
        auto* pause = graph->findChild<QPushButton*>("1192");
        pause->click();
        ASSERT_TRUE(CLiveE2eApp::WaitFor(SamplingEnded)) << "a worker kept sampling the profiles";
        const std::vector<uint16_t> held = Luminance(*entry);
        CLiveE2eApp::WaitForNewerPicture(window, CLiveE2eApp::ShownSequence(window) + 3);
        EXPECT_EQ(Luminance(*entry), held);
        pause->click();
        EXPECT_TRUE(CLiveE2eApp::WaitFor([&] { return Luminance(*entry) != held; }));

        // The samples and the graph through their dialogs.
        FILEDIALOGSEEN seen;
        // Bare names typed: the samples' text and the graph as the PNG
        // type picked.
        SaveAsUserWhenShown(0, "line", &seen);
        graph->findChild<QPushButton*>("1185")->click();
        EXPECT_TRUE(seen.shown);
        const std::string csv = QFileInfo(seen.proposed).path().toStdString() + "/line.csv";
        EXPECT_GE(LineCount(csv), 200u);
        std::filesystem::remove(csv);
        const std::string picture = app.Work() / "graph.png";
        FILEDIALOGSEEN pictureSeen;
        SaveAsUserWhenShown(4, "graph", &pictureSeen);
        graph->findChild<QPushButton*>("1186")->click();
        EXPECT_TRUE(pictureSeen.shown);
        EXPECT_EQ(ReadFileBytes(picture).substr(0, 4), "\x89PNG");
        EXPECT_EQ(theApp.m_Save.FilterIndex, filterIndex);

        // The close box: the housekeeping removes the window and its entry.
        graph->close();
        EXPECT_TRUE(CLiveE2eApp::WaitFor([] {
            std::shared_lock list(theApp.m_ProfileList.m_Lock);
            return theApp.m_ProfileList.Count() == 0;
        }));
        EXPECT_EQ(app.Boxes().Count(), 0u);
    });
}

}  // namespace
