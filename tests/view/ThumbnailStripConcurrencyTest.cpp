// The strip's worker against the user-interface thread: closing in the
// middle of a pass, and painting, clicking and selecting while the worker
// builds thumbnails and follows files that come and go.
#include "app/FileList.h"
#include "app/ZurazuzApp.h"
#include "platform/WideText.h"
#include "tests/view/ThumbnailTestSupport.h"
#include "view/ThumbnailDlg.h"

#include <QTest>
#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

using namespace zmtest;

namespace {

void PrepareApp(const CTempFolder& folder, QWidget* main)
{
    theApp.m_Language = 0;
    theApp.m_DpiX = theApp.m_DpiY = 96;
    theApp.m_FileList.m_ThumbWidth = 140;
    theApp.m_FileList.m_ThumbHeight = 105;
    theApp.m_ThumbNail = {0, 5, 0, 1};
    theApp.m_pMainWnd = main;
    CopyText(theApp.m_CurDir[0], FolderPath(folder));
}

int32_t BuiltCount()
{
    std::lock_guard<std::mutex> guard(theApp.m_FileList.m_Lock);
    int32_t built = 0;
    for (int32_t i = 0; i < theApp.m_FileList.GetCount(); ++i)
        built += theApp.m_FileList.GetAt(i)->m_Done;
    return built;
}

}  // namespace

TEST(ThumbnailStripConcurrency, ClosingMidPassStopsTheWorker)
{
    CWatchdog watchdog(120);
    CTempFolder folder;
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(WriteImageFile(folder, "p" + std::to_string(100 + i) + ".jpg", 800, 600, 0x304050));
    CMessageRecorder main;
    PrepareApp(folder, &main);
    for (int round = 0; round < 3; ++round) {
        auto strip = std::make_unique<CThumbnailDlg>();
        strip->resize(800, 140);
        strip->Create(nullptr);
        strip->show();
        EXPECT_TRUE(QTest::qWaitFor([] { return BuiltCount() > 0; }, 20000));
        strip.reset();  // the worker may be decoding
    }
    EXPECT_LT(BuiltCount(), 40);
    theApp.m_pMainWnd = nullptr;
    theApp.m_FileList.Clear();
}

TEST(ThumbnailStripConcurrency, PaintsAndClicksWhileFilesComeAndGo)
{
    CWatchdog watchdog(120);
    CTempFolder folder;
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(WriteImageFile(folder, "q" + std::to_string(100 + i) + ".png", 64, 48, 0x405060));
    CMessageRecorder main;
    PrepareApp(folder, &main);
    {
        CThumbnailDlg strip;
        strip.resize(637, 140);
        strip.Create(nullptr);
        strip.show();
        std::atomic<bool> stop{false};
        // Another program adds and removes files in the folder.
        std::thread churn([&] {
            for (int i = 0; !stop; ++i) {
                const std::string name = "r" + std::to_string(100 + i % 6) + ".png";
                if (i % 2 == 0)
                    WriteImageFile(folder, name, 40, 30, 0x102030);
                else
                    std::filesystem::remove(folder / name);
                std::this_thread::sleep_for(std::chrono::milliseconds(3));
            }
        });
        for (int i = 0; i < 150; ++i) {
            strip.grab();
            strip.OnLButtonDown({32 + 70 + (i % 4) * 148, 60}, i % 3 == 0, i % 5 == 0);
            strip.SelectItem(i % 12);
            QTest::qWait(2);
        }
        stop = true;
        churn.join();
        for (int i = 0; i < 6; ++i)
            std::filesystem::remove(folder / ("r" + std::to_string(100 + i) + ".png"));
        EXPECT_TRUE(QTest::qWaitFor(
            [] {
                std::lock_guard<std::mutex> guard(theApp.m_FileList.m_Lock);
                return theApp.m_FileList.GetCount() == 12;
            },
            20000));
    }
    theApp.m_pMainWnd = nullptr;
    theApp.m_FileList.Clear();
}
