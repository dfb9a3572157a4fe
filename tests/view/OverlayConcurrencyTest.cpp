// Both image windows draw their overlays on their own threads while the
// user-interface thread adds, edits and deletes objects and changes the
// grid and target, each change under the chain's exclusive lock, and
// another thread appends, places, moves and removes profile lines.
#include "view/ImageDlg.h"

#include "app/ZurazuzApp.h"
#include "measure/MeasureFactory.h"
#include "tests/support/Watchdog.h"
#include "tests/view/OverlayTestSupport.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <thread>

namespace {

CMeasureBase* NewObject(MEASUREKIND kind, int32_t i)
{
    CMeasureBase* object = CreateMeasureObject(kind);
    for (int32_t p = 0; p < 10; ++p)
        object->SetPoint(p, {10.0 + 7 * p + i % 50, 20.0 + 5 * p + i % 30});
    object->SetPoint(4, {15, 0});
    object->SetPoint(7, {10, 0});
    object->SetPoint(9, {12, 0});
    object->m_PointCount = kind == MK_COUNTPOINTS ? 5 : 4;
    object->m_PenWidth = 1;
    object->m_PenColor = 0x00FF00;
    object->m_CameraIndex = i & 1;
    return object;
}

// One round of the profile editing: a line appended and placed, its end
// moved as a drag moves it, and the oldest or newest line removed once
// there are a few.
void EditProfileLines(int32_t i)
{
    CProfileList& list = theApp.m_ProfileList;
    const int32_t index = zmtest::AddProfileLine(i % 300, 10, -1, -1);
    {
        std::shared_lock lock(list.m_Lock);
        PROFILEENTRY* entry = list.At(index);
        std::lock_guard ends(entry->Lock);
        entry->x1 = (i * 7) % 320;
        entry->y1 = (i * 3) % 240;
    }
    int32_t count = 0;
    {
        std::shared_lock lock(list.m_Lock);
        count = list.Count();
    }
    if (count > 4) {
        if (i % 2)
            list.Remove(0);
        else
            list.RemoveLast();
    }
}

}  // namespace

TEST(OverlayConcurrency, PaintersRunWhileTheInterfaceThreadEdits)
{
    zmtest::CWatchdog watchdog(std::chrono::seconds(120));
    const GRIDOPTIONS grid = theApp.m_Grid;
    const TARGETOPTIONS target = theApp.m_Target;
    const int32_t link = theApp.m_LinkFlags[LINK_MEASURE];
    theApp.m_MeasureChain.RemoveAll();
    theApp.m_ScaleChain.RemoveAll();
    {
        SCALEPARAM scale = {};
        InitScaleParam(scale);
        std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
        theApp.m_ScaleChain.AddCopy(scale);
        theApp.m_Scale.ShowCAL = theApp.m_Scale.ShowScale = 1;
        theApp.m_Target.ShowCircle = theApp.m_Target.ShowCrossLine = 1;
        theApp.m_Target.CircleNum = 5;
        theApp.m_Target.Interval = 20;
        theApp.m_Target.Unit = 4;
        theApp.m_Target.Pos = {100, 80};
        theApp.m_LinkFlags[LINK_MEASURE] = 1;
    }

    QWidget host;
    host.resize(800, 600);
    CImageDlg windows[2];
    CDibImage frames[2];
    for (int32_t w = 0; w < 2; ++w) {
        windows[w].m_CameraIndex = w;
        windows[w].Create(&host);
        windows[w].setGeometry(0, 0, 400, 300);
        windows[w].LayoutPicture();
        ASSERT_TRUE(frames[w].Create(320, 240, 24));
        std::memset(frames[w].Row(0), 0x40, frames[w].ImageSize());
    }

    // The program paints its windows on the interface thread before any
    // display thread starts; the font set is loaded by then.
    {
        std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
        theApp.m_MeasureChain.Add(NewObject(MK_LINE, 0));
    }
    for (int32_t w = 0; w < 2; ++w) {
        CDibImage buffer;
        ASSERT_EQ(windows[w].DrawOverlays(buffer, frames[w]), 1);
    }
    QApplication::processEvents();

    std::atomic<bool> stop{false};
    std::atomic<int32_t> passes[2] = {};
    std::thread painters[2];
    for (int32_t w = 0; w < 2; ++w)
        painters[w] = std::thread([&, w] {
            CDibImage buffer;
            while (!stop.load()) {
                if (windows[w].DrawOverlays(buffer, frames[w]) == 1)
                    ++passes[w];
                // A display thread draws once a frame. Back to back, two
                // readers of the reader-preferring chain lock could keep
                // the editing thread out for as long as they overlap.
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            }
        });

    std::atomic<bool> stopProfiles{false};
    std::thread profiles([&] {
        for (int32_t i = 0; i < 200 || !stopProfiles.load(); ++i) {
            EditProfileLines(i);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });

    for (int32_t i = 0; i < 400; ++i) {
        {
            std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
            theApp.m_MeasureChain.Add(NewObject(MEASUREKIND(i % 15), i));
            if (CMeasureBase* first = theApp.m_MeasureChain.m_Head; first && i % 3 == 0)
                first->SetPoint(1, {double(i % 100), 40});
            if (i % 4 == 0 && theApp.m_MeasureChain.m_Head)
                theApp.m_MeasureChain.RemoveById(theApp.m_MeasureChain.m_Head->m_Id);
            theApp.m_Grid.ShowFlg = 1;
            theApp.m_Grid.Interval = (i % 7) - 1;  // 0 and -1 among them
            theApp.m_Grid.OffsetX = i;
            theApp.m_Target.CircleWidth = 3;
        }
        if (i % 10 == 0)
            QApplication::processEvents();
    }
    stopProfiles = true;
    profiles.join();
    // Two more passes each after the last edit, so that both painters saw
    // the final settings.
    const int32_t seen[2] = {passes[0].load(), passes[1].load()};
    while (passes[0].load() < seen[0] + 2 || passes[1].load() < seen[1] + 2)
        std::this_thread::yield();
    stop = true;
    for (std::thread& painter : painters)
        painter.join();
    QApplication::processEvents();
    EXPECT_EQ(theApp.m_Target.CircleWidth, 1);

    std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
    theApp.m_MeasureChain.RemoveAll();
    theApp.m_ScaleChain.RemoveAll();
    theApp.m_Grid = grid;
    theApp.m_Target = target;
    theApp.m_Scale.ShowCAL = theApp.m_Scale.ShowScale = 0;
    theApp.m_LinkFlags[LINK_MEASURE] = link;
    zmtest::RemoveProfileLines();
}
