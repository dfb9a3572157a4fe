// A painter thread draws the chain and the object being placed over and over
// while the user-interface thread places, reshapes and deletes objects and
// drags the target and the scale bar with the mouse.
#include "tests/support/Await.h"
#include "tests/view/MouseTestSupport.h"

#include "tests/support/Watchdog.h"

#include <QApplication>
#include <QCursor>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <shared_mutex>
#include <thread>

using namespace zmtest;

namespace {

// The helpers call the window's mouse handlers directly instead of sending Qt events, so each
// handler has returned before the next step starts.
class MouseEditConcurrency : public ::testing::Test, public CMouseWindowFixture {
protected:
    POINT P(double x, double y) const
    {
        const QPoint q = At({x, y});
        return {q.x(), q.y()};
    }
    void LeftClick(double x, double y)
    {
        m_Window.OnMouseMove(P(x, y), false);
        m_Window.OnLButtonDown(P(x, y));
        m_Window.OnLButtonUp(P(x, y));
    }
    void RightDragTo(double x0, double y0, double x1, double y1)
    {
        m_Window.OnMouseMove(P(x0, y0), false);
        m_Window.OnRButtonDown(P(x0, y0));
        m_Window.OnMouseMove(P(x1, y1), false);
        m_Window.OnRButtonUp(P(x1, y1));
    }
    void HoldAndDelete(double x, double y)
    {
        m_Window.OnMouseMove(P(x, y), false);
        m_Window.OnRButtonDown(P(x, y));
        // The direct handler calls leave the real pointer where it was, so it is put on the object
        // before the deletion at the cursor.
        QCursor::setPos(m_Window.mapToGlobal(At({x, y})));
        m_Window.DeleteObjectAtCursor();
        m_Window.OnRButtonUp(P(x, y));
    }
};

}  // namespace

TEST_F(MouseEditConcurrency, PainterDrawsWhileTheMousePlacesDragsAndDeletes)
{
    // A deadlock between the two threads would otherwise hang the test for good.
    CWatchdog watchdog(std::chrono::seconds(120));
    ShowStill(24, 100);
    {
        // The measure chain's lock also covers the scale chain, the scale and the target. The
        // block ends before the first drawing, which needs the same lock as a reader.
        SCALEPARAM scale = {};
        InitScaleParam(scale);
        std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
        theApp.m_ScaleChain.RemoveAll();
        theApp.m_ScaleChain.AddCopy(scale);
        theApp.m_Scale.Select = 0;
        theApp.m_Scale.ShowCAL = theApp.m_Scale.ShowScale = 1;
        theApp.m_Target.ShowCrossLine = 1;
        theApp.m_Target.Pos = {150, 30};
    }
    // Answers the text prompt at once with "A", so placing a text object does not wait for input.
    m_Window.m_AskText = [](QWidget*, char16_t* text, int32_t) {
        text[0] = u'A';
        text[1] = 0;
        return 1;
    };
    // The painter draws from this copy and does not share the window's display image with the
    // mouse handlers.
    CDibImage frame;
    ASSERT_TRUE(frame.Copy(&m_Window.m_DisplayImage[0]));
    {
        // One drawing on this thread comes first, so that the fonts are loaded before the painter
        // starts.
        CDibImage buffer;
        ASSERT_EQ(m_Window.DrawOverlays(buffer, frame), 1);
    }

    std::atomic<bool> stop{false};
    std::atomic<int32_t> passes{0};
    std::thread painter([&] {
        CDibImage buffer;
        while (!stop.load())
            if (m_Window.DrawOverlays(buffer, frame) == 1)
                ++passes;
    });

    // d runs from 0 to 4 and shifts the points: in round 7 it is 2, and the line goes from (12,
    // 10) to (60, 42).
    for (int32_t i = 0; i < 40; ++i) {
        const double d = i % 5;
        Arm(MK_LINE);
        LeftClick(10 + d, 10);
        m_Window.OnMouseMove(P(60, 40 + d), false);
        LeftClick(60, 40 + d);
        m_Window.OnRButtonUp(P(70, 70));  // discards the armed line
        RightDragTo(60, 40 + d, 80, 50);
        RightDragTo(80, 50, 60, 40 + d);

        Arm(MK_CONTLINE);
        LeftClick(20, 100);
        LeftClick(60, 110);
        m_Window.OnMouseMove(P(90, 120), false);
        m_Window.OnRButtonUp(P(90, 120));

        Arm(MK_TEXT);
        LeftClick(120 + d, 120);
        HoldAndDelete(120 + d, 120);

        Arm(MK_COUNTPOINTS);
        LeftClick(170, 100);
        LeftClick(180, 130);
        m_Window.OnRButtonUp(P(180, 130));
        HoldAndDelete(180, 130);

        RightDragTo(150, 30, 150 - d, 35);  // the target
        RightDragTo(100, 100, 100 + d, 99);  // the reference cross
        {
            // Puts the target and the reference cross back where the next round's drags press; a
            // drag with d = 4 aims the target at (146, 35), away from (150, 30).
            std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
            theApp.m_Target.Pos = {150, 30};
            theApp.m_ScaleChain.m_Head->Pos = {100, 100};
            theApp.m_MeasureState = 3;
        }
        m_Window.OnMouseMove(P(30 + d, 30), false);
        LeftClick(5, 5);
        // Rounds 7, 15, 23, 31 and 39 empty the chain, so the last round leaves no objects behind.
        if (i % 8 == 7) {
            std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
            theApp.m_MeasureChain.RemoveAll();
        }
        if (i % 4 == 0)
            QApplication::processEvents();
    }
    // An expectation rather than an assertion: returning early would destroy a thread that is
    // still joinable, which ends the whole program.
    EXPECT_TRUE(zmtest::Await([&] { return passes.load() >= 3; }, "three passes of the painter"));
    stop = true;
    painter.join();
    EXPECT_EQ(theApp.m_MeasureState, 0);
    EXPECT_EQ(theApp.m_ActiveMeasure, nullptr);

    // theApp outlives the test, so the settings made above are taken back under the same lock.
    std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
    theApp.m_ScaleChain.RemoveAll();
    theApp.m_Scale.ShowCAL = theApp.m_Scale.ShowScale = 0;
    theApp.m_Target.ShowCrossLine = 0;
}
