// The strip's worker against the user-interface thread: closing in the
// middle of a pass, painting, clicking and selecting while the worker
// builds thumbnails and follows files that come and go, and scrolling while
// it drops thumbnails, reads them again and makes those of replaced files.
#include "app/FileList.h"
#include "app/ZurazuzApp.h"
#include "platform/WideText.h"
#include "tests/view/ThumbnailTestSupport.h"
#include "view/ThumbnailDlg.h"
#include "view/ThumbnailLayout.h"
#include "tests/support/Watchdog.h"

#include <QScrollBar>
#include <QTest>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace zmtest;

namespace {

// An open strip of 140-pixel cells. It is lower than its cells: Qt's raster
// engine spreads fills of 96 rows or more over its own thread pool, whose
// internal order ThreadSanitizer cannot see; lower fills stay on the
// painting thread, so the run sees only the strip's own threads.
// With notify false, the folder is followed by paced full looks, as one the
// system does not notify.
std::unique_ptr<CThumbnailDlg> OpenStrip(int width, bool notify = true)
{
    auto strip = std::make_unique<CThumbnailDlg>();
    strip->FolderFollow().UseNotification(notify);
    strip->resize(width, 90);
    strip->Create(nullptr);
    strip->show();
    EXPECT_TRUE(WaitListShown(*strip));
    return strip;
}

int32_t BuiltCount()
{
    std::lock_guard<std::mutex> guard(theApp.m_FileList.m_Lock);
    int32_t built = 0;
    for (int32_t i = 0; i < theApp.m_FileList.GetCount(); ++i)
        built += theApp.m_FileList.GetAt(i)->m_Done;
    return built;
}

// Another program at work in the strip's folder: step(0), step(1), ... on a
// thread of its own, ms apart, until the churn ends with its scope.
class CFolderChurn {
public:
    CFolderChurn(std::function<void(int)> step, int ms)
        : m_Thread([this, step = std::move(step), ms] {
              for (int i = 0; !m_Stop; ++i) {
                  step(i);
                  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
              }
          })
    {
    }
    ~CFolderChurn()
    {
        m_Stop = true;
        m_Thread.join();
    }

private:
    std::atomic<bool> m_Stop{false};
    std::thread m_Thread;
};

// Holds the strip's opening of each folder until released, as a folder of
// very many pictures or a slow network one keeps it: opening k waits for
// release k (or, should the test fail to release it, ten seconds).
class CScanGate {
public:
    std::function<void(std::u16string_view)> Hook()
    {
        return [this](std::u16string_view) {
            std::unique_lock<std::mutex> lock(m_Lock);
            const size_t k = m_Entered++;
            m_Changed.notify_all();
            m_Changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_Released > k; });
            m_Passed = m_Entered;
        };
    }
    void Release()
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        ++m_Released;
        m_Changed.notify_all();
    }
    size_t Entered() const
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Entered;
    }
    // Whether an opening waits at the gate now.
    bool Holding() const
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Entered > m_Passed;
    }

private:
    mutable std::mutex m_Lock;
    std::condition_variable m_Changed;
    size_t m_Entered = 0;
    size_t m_Passed = 0;
    size_t m_Released = 0;
};

std::unique_ptr<CThumbnailDlg> OpenGatedStrip(CScanGate& gate)
{
    auto strip = std::make_unique<CThumbnailDlg>();
    strip->SetBeforeOpen(gate.Hook());
    strip->resize(637, 90);
    strip->Create(nullptr);
    strip->show();
    return strip;
}

// The centre of the strip's first cell.
POINT FirstCell(const CThumbnailDlg& strip)
{
    const RECT cell = StripCellRect(strip.ClientRect(), 0, 140, 105, 96);
    return {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
}

std::vector<std::u16string> ListedPaths()
{
    std::lock_guard<std::mutex> guard(theApp.m_FileList.m_Lock);
    std::vector<std::u16string> paths;
    for (int32_t i = 0; i < theApp.m_FileList.GetCount(); ++i)
        paths.push_back(theApp.m_FileList.GetAt(i)->m_Path);
    return paths;
}

// The strip shows a test folder; the worker runs without pauses.
class ThumbnailStripConcurrency : public ::testing::Test {
protected:
    void SetUp() override
    {
        PrepareStripApp(m_Folder, &m_Main, {0, 5, 0, 1});
    }
    void TearDown() override { ReleaseStripApp(); }
    void MakeFiles(const std::string& extension, int count, int width, int height)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(WriteImageFile(m_Folder, "p" + std::to_string(100 + i) + extension, width, height, 0x304050));
    }

    CWatchdog m_Watchdog{std::chrono::seconds(120)};
    CTempFolder m_Folder;
    CMessageRecorder m_Main;
};

}  // namespace

TEST_F(ThumbnailStripConcurrency, ClosingMidPassStopsTheWorker)
{
    MakeFiles(".jpg", 40, 800, 600);
    for (int round = 0; round < 3; ++round) {
        std::unique_ptr<CThumbnailDlg> strip = OpenStrip(800);
        EXPECT_TRUE(QTest::qWaitFor([] { return BuiltCount() > 0; }, 20000));
        strip.reset();  // the worker may be decoding
    }
}

// Notified, and followed by full looks as a network folder is.
TEST_F(ThumbnailStripConcurrency, PaintsAndClicksWhileFilesComeAndGo)
{
    MakeFiles(".png", 12, 64, 48);
    CTempFolder& folder = m_Folder;
    for (const bool notify : {true, false}) {
        SCOPED_TRACE(notify ? "notified" : "full looks");
        const std::unique_ptr<CThumbnailDlg> owner = OpenStrip(637, notify);
        CThumbnailDlg& strip = *owner;
        {
            // Another program adds and removes files in the folder.
            const CFolderChurn churn(
                [&](int i) {
                    const std::string name = "r" + std::to_string(100 + i % 6) + ".png";
                    if (i % 2 == 0)
                        WriteImageFile(folder, name, 40, 30, 0x102030);
                    else
                        std::filesystem::remove(folder / name);
                },
                3);
            for (int i = 0; i < 150; ++i) {
                strip.grab();
                strip.OnLButtonDown({32 + 70 + (i % 4) * 148, 60}, i % 3 == 0, i % 5 == 0);
                strip.SelectItem(i % 12);
                QTest::qWait(2);
            }
        }
        for (int i = 0; i < 6; ++i)
            std::filesystem::remove(folder / ("r" + std::to_string(100 + i) + ".png"));
        EXPECT_TRUE(QTest::qWaitFor(
            [] {
                std::lock_guard<std::mutex> guard(theApp.m_FileList.m_Lock);
                return theApp.m_FileList.GetCount() == 12;
            },
            20000));
        if (!notify) {
            EXPECT_GE(strip.FolderFollow().FullLooks(), 2);
        }
    }
}

TEST_F(ThumbnailStripConcurrency, ScrollsWhileThumbnailsAreDroppedReadAgainAndReplaced)
{
    MakeFiles(".png", 60, 48, 36);
    theApp.m_FileList.SetHeldAround(4);
    CTempFolder& folder = m_Folder;
    {
        const std::unique_ptr<CThumbnailDlg> owner = OpenStrip(637);
        CThumbnailDlg& strip = *owner;
        {
            // Another program writes some of the pictures anew, adds and removes others.
            const CFolderChurn churn(
                [&](int i) {
                    WriteImageFile(folder, "p" + std::to_string(100 + (i * 7) % 60) + ".png", 48, 36,
                                   0x102030u * uint32_t(i % 5 + 1));
                    const std::string extra = "q" + std::to_string(i % 4) + ".png";
                    if (i % 2 == 0)
                        WriteImageFile(folder, extra, 40, 30, 0x302010);
                    else
                        std::filesystem::remove(folder / extra);
                },
                4);
            for (int i = 0; i < 120; ++i) {
                strip.ScrollBar()->setValue((i * 5) % (strip.ScrollBar()->maximum() + 1));
                strip.grab();
                EXPECT_LE(theApp.m_FileList.HeldThumbnails(), 4 + 2 * 4 + 4);
                QTest::qWait(2);
            }
        }
        for (int i = 0; i < 4; ++i)
            std::filesystem::remove(folder / ("q" + std::to_string(i) + ".png"));
        // Settled: the shown row holds its thumbnails.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                std::lock_guard<std::mutex> guard(theApp.m_FileList.m_Lock);
                const CFileList& list = theApp.m_FileList;
                if (list.GetCount() != 60)
                    return false;
                for (int32_t k = 0; k < strip.Columns(); ++k) {
                    const FILEENTRY* entry = list.GetAt(strip.Row() * strip.Columns() + k);
                    if (entry && (!entry->m_Done || !entry->HasThumbnail()))
                        return false;
                }
                return true;
            },
            20000));
    }
}

// The folder is opened off the window's thread: while the opening is held,
// the window's event loop runs a queued call, and the strip shows no cell
// and takes no click; once released, the strip shows the folder.
TEST_F(ThumbnailStripConcurrency, WindowAnswersWhileTheFolderIsListed)
{
    MakeFiles(".png", 3, 32, 24);
    CScanGate gate;
    const std::unique_ptr<CThumbnailDlg> strip = OpenGatedStrip(gate);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Entered() == 1; }, 20000));
    bool answered = false;
    bool heldThen = false;
    QMetaObject::invokeMethod(
        strip.get(),
        [&] {
            answered = true;
            heldThen = gate.Holding();
        },
        Qt::QueuedConnection);
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 20000));
    EXPECT_TRUE(heldThen) << "the window's thread waited for the opening";
    EXPECT_FALSE(strip->ListReady());
    EXPECT_EQ(strip->HitItem(FirstCell(*strip)), -1) << "a cell of no list";
    gate.Release();
    EXPECT_TRUE(WaitListShown(*strip));
    EXPECT_EQ(ListedPaths().size(), 3u);
    EXPECT_EQ(strip->HitItem(FirstCell(*strip)), 0);
}

// A folder chosen while another is being listed wins: the list of the one
// before never comes into the list the program shares.
TEST_F(ThumbnailStripConcurrency, AFolderChosenWhileAnotherIsListedWins)
{
    MakeFiles(".png", 3, 32, 24);
    CTempFolder other;
    ASSERT_TRUE(WriteImageFile(other, "x.png", 32, 24, 0));
    CScanGate gate;
    const std::unique_ptr<CThumbnailDlg> strip = OpenGatedStrip(gate);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate.Entered() == 1; }, 20000));
    strip->ChangeFolder(FolderPath(other));
    gate.Release();
    // The first opening has ended once the second comes to the gate.
    EXPECT_TRUE(QTest::qWaitFor([&] { return gate.Entered() == 2; }, 20000));
    EXPECT_TRUE(ListedPaths().empty()) << "the folder before was listed";
    EXPECT_FALSE(strip->ListReady());
    gate.Release();
    EXPECT_TRUE(WaitListShown(*strip));
    EXPECT_EQ(ListedPaths(), std::vector<std::u16string>{FolderPath(other) + u"x.png"});
    EXPECT_EQ(std::u16string(TextView(theApp.m_CurDir[0])), FolderPath(other));
}
