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
#include <thread>

namespace {

TEST(SaveConcurrency, SavesWhileTheStillImageIsReplaced)
{
    zmtest::CWatchdog watchdog(std::chrono::seconds(120));
    CTempFolder folder;
    const SAVEOPTIONS old = theApp.m_Save;
    theApp.m_Save.Auto = 1;
    theApp.m_Save.AutoMode = 1;
    CopyText(theApp.m_Save.Base, u"live");
    theApp.m_Save.FileType[0] = theApp.m_Save.FileType[1] = 1;
    theApp.m_Save.Measure = 1;
    theApp.m_Save.MeasureMode = 2;
    theApp.m_Save.SaveArea = 0;
    CopyText(theApp.m_CurDir[0], FromUtf8(folder.Path() + "/"));
    theApp.m_Camera[0].m_Color = 0;
    g_SaveCounter = 1;
    CMeasureBase* line = CreateMeasureObject(MK_LINE);
    line->SetRowIndex(1);
    theApp.m_MeasureChain.Add(line);

    CImageDlg window;
    const CDibImage first = MakePattern(16, 8, 8, 8);
    window.m_StillImage.Copy(&first);
    std::atomic<bool> done{false};
    std::thread refresher([&] {
        for (int i = 0; !done; ++i) {
            const CDibImage next = MakePattern(16 + i % 3, 8, 8, 8);
            std::lock_guard lock(window.m_StillLock);
            window.m_StillImage.Copy(&next);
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

}  // namespace
