// Saves from another thread while a worker keeps replacing the still image.
#include "view/ImageDlg.h"

#include "app/ZurazuzApp.h"
#include "measure/MeasureFactory.h"
#include "platform/WideText.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/TempFolder.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <thread>

namespace {

// Automatic counter-named bitmap saves into folder with the objects stored
// as measureMode says.
void SetAutomaticBmpSaves(const CTempFolder& folder, const char16_t* base, int32_t measureMode)
{
    theApp.m_Save.Auto = 1;
    theApp.m_Save.AutoMode = 1;
    CopyText(theApp.m_Save.Base, base);
    theApp.m_Save.FileType[0] = theApp.m_Save.FileType[1] = 1;
    theApp.m_Save.Measure = 1;
    theApp.m_Save.MeasureMode = measureMode;
    theApp.m_Save.SaveArea = 0;
    CopyText(theApp.m_CurDir[0], FromUtf8(folder.Path() + "/"));
}

TEST(SaveConcurrency, SavesWhileTheStillImageIsReplaced)
{
    zmtest::CWatchdog watchdog(std::chrono::seconds(120));
    CTempFolder folder;
    const SAVEOPTIONS old = theApp.m_Save;
    SetAutomaticBmpSaves(folder, u"live", 2);
    theApp.m_Camera[0].m_Color = 0;
    g_SaveCounter = 1;
    CMeasureBase* line = CreateMeasureObject(MK_LINE);
    line->SetRowIndex(1);
    theApp.m_MeasureChain.Add(line);

    CImageDlg window;
    const CDibImage first = MakePattern(16, 8, 8, 8);
    window.m_Still.Replace(first);
    std::atomic<bool> done{false};
    std::thread refresher([&] {
        for (int i = 0; !done; ++i) {
            const CDibImage next = MakePattern(16 + i % 3, 8, 8, 8);
            window.m_Still.Replace(next);
        }
    });
    std::atomic<int> saved{0};
    std::thread saver([&] {
        for (int i = 0; i < 20; ++i)
            saved += window.SaveImage(CImageDlg::SaveSource::Automatic);
    });
    saver.join();
    done = true;
    refresher.join();

    EXPECT_EQ(saved.load(), 20);
    EXPECT_FALSE(ReadFileBytes(folder / "live0020.bmp").empty());
    EXPECT_EQ(ReadFileBytes(folder / "live0020.mes").size(), 2u + 192 + 12);
    EXPECT_EQ(window.m_SavePause.load(), 0);
    theApp.m_MeasureChain.RemoveAll();
    theApp.m_Save = old;
}

TEST(SaveConcurrency, BurntInSavesWhileTheObjectsChange)
{
    zmtest::CWatchdog watchdog(std::chrono::seconds(120));
    CTempFolder folder;
    const SAVEOPTIONS old = theApp.m_Save;
    const MEASUREOPTIONS oldMeasure = theApp.m_Measure;
    SetAutomaticBmpSaves(folder, u"burnt", 0);
    theApp.m_Camera[0].m_Color = 2;
    g_SaveCounter = 1;

    CImageDlg window;
    const CDibImage still = MakePattern(64, 48, 24, 8);
    window.m_Still.Replace(still);
    std::atomic<int> saved{0};
    std::thread saver([&] {
        for (int i = 0; i < 20; ++i)
            saved += window.SaveImage(CImageDlg::SaveSource::Automatic);
    });
    // The user-interface side: objects come and go, the save flag flips.
    for (int i = 0; saved.load() < 20 && i < 100000; ++i) {
        std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
        if (i % 3 == 2) {
            theApp.m_MeasureChain.RemoveAll();
        } else {
            CMeasureBase* line = CreateMeasureObject(MK_LINE);
            line->SetPoint(0, {1.0 * (i % 60), 5});
            line->SetPoint(1, {60, 40});
            line->m_PointCount = 2;
            line->m_PenWidth = 1 + i % 3;
            theApp.m_MeasureChain.Add(line);
        }
        theApp.m_Measure.SaveFlg = i & 1;
    }
    saver.join();

    EXPECT_EQ(saved.load(), 20);
    EXPECT_FALSE(ReadFileBytes(folder / "burnt0020.bmp").empty());
    theApp.m_MeasureChain.RemoveAll();
    theApp.m_Measure = oldMeasure;
    theApp.m_Save = old;
    theApp.m_Camera[0].m_Color = 0;
}

}  // namespace
