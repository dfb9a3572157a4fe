/*
 * Two painter threads walk a CMeasureChain under shared locks while the test's own thread changes
 * it under a unique lock for 3000 random steps. An object being placed is not in the chain yet, so
 * painters reach it through a separate pointer guarded by the same lock. The steps add, drag and
 * delete objects and now and then empty the chain, keeping the tree widget's rows in step. After
 * the painters are joined, the tree must hold as many rows as the remaining objects claim.
 */
#include "measure/MeasureChain.h"
#include "measure/MeasureFactory.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <QTreeWidget>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <shared_mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// What a painter reads of an object: every point, value and label.
double ReadObject(const CMeasureBase& object)
{
    double sum = object.m_Kind + object.m_PointCount + object.m_Id;
    const int32_t n = object.UsedPointCount();
    // Runs two indexes past the last used point, n and n + 1, so the accessors are also asked for
    // slots that may not be in use.
    for (int32_t i = 0; i <= n + 1; ++i)
        sum += object.Point(i).x + object.Point(i).y + object.Result(i) + object.m_Points2.At(i).x +
               object.m_Selected.At(i) + object.m_Rows.At(i);
    return sum;
}

}  // namespace

TEST(MeasureChainConcurrency, PaintersReadWhileTheInterfaceEdits)
{
    zmtest::CWatchdog watchdog(120s);
    QTreeWidget list;
    list.setColumnCount(4);
    CMeasureChain chain;
    CMeasureBase style;
    style.m_Decimals = 2;
    style.m_XPerPixel = style.m_YPerPixel = 0.5;
    const MEASURESTYLES styles = {&style, &style, &style};
    CMeasureBase* active = nullptr;  // the object being placed, under the chain's lock

    std::atomic<bool> stop{false};
    std::atomic<int64_t> passes{0};
    auto painter = [&] {
        double sink = 0;
        while (!stop.load()) {
            {
                // One shared lock covers both the walk and the active object, so an object moving
                // from active into the chain is seen in one place, not in both.
                std::shared_lock lock(chain.m_Lock);
                for (const CMeasureBase* object = chain.m_Head; object; object = object->m_Next)
                    sink += ReadObject(*object);
                if (active)
                    sink += ReadObject(*active);
            }
            ++passes;
            std::this_thread::sleep_for(50us);  // the next frame
        }
        EXPECT_NE(sink, -1.0);
    };
    std::thread painters[] = {std::thread(painter), std::thread(painter)};

    std::mt19937 random(4104);
    std::uniform_real_distribution<double> coordinate(0.0, 500.0);
    int edits = 0;
    for (int step = 0; step < 3000; ++step) {
        std::unique_lock lock(chain.m_Lock);
        switch (random() % 6) {
        case 0:
        case 1: {  // place a new object point by point, then add it
            const MEASUREKIND kind = MEASUREKIND(random() % 15);
            active = ArmMeasureObject(kind, styles);
            // The count trails the points by one: with the sixth point set it is 5, so Calculate
            // runs on half-placed objects.
            for (int32_t i = 0; i < 6; ++i) {
                active->SetPoint(i, {coordinate(random), coordinate(random)});
                active->m_PointCount = i;
                active->Calculate(640, 480);
            }
            CMeasureBase* added = active;
            // Cleared before the lock is released; a painter would otherwise keep reading this
            // pointer after a later step removes the object.
            active = nullptr;
            chain.AddToList(added, kind >= MK_CROSSLINE && kind <= MK_TEXT ? nullptr : &list);
            added->Calculate(640, 480);
            break;
        }
        case 2: {  // drag whatever is under the mouse
            const DPOINT at = {coordinate(random), coordinate(random)};
            // The hit test stores the grabbed point and the current position, so even this search
            // needs the unique lock.
            if (CMeasureBase* hit = chain.HitTest(at.x, at.y, 40, -1)) {
                hit->SetPoint(hit->m_GrabbedPoint, {at.x + 3, at.y - 2});
                hit->Calculate(640, 480);
            }
            break;
        }
        case 3:
        case 4:  // delete one object with its rows
            if (chain.m_Count > 0) {
                CMeasureBase* victim = chain.MoveFirst();
                // Skips 0 to m_Count - 1 objects, which leaves the chain's current position on the
                // victim for RemoveCurrent.
                for (int skip = int(random() % chain.m_Count); skip > 0; --skip)
                    victim = chain.MoveNext();
                victim->CMeasureBase::DeleteRows();
                chain.RemoveCurrent();
            }
            break;
        default:
            if (random() % 20 == 0) {
                // Tree and chain are emptied in the same step, so the final row count still
                // agrees.
                list.clear();
                chain.RemoveAll();
            }
            break;
        }
        ++edits;
        watchdog.Progress();
    }
    stop = true;
    for (std::thread& thread : painters)
        thread.join();
    EXPECT_EQ(edits, 3000);
    EXPECT_GT(passes.load(), 0);
    std::unique_lock lock(chain.m_Lock);
    int32_t rowsOfObjects = 0;
    for (const CMeasureBase* object = chain.m_Head; object; object = object->m_Next)
        if (object->m_hList)
            rowsOfObjects += object->RowCount();
    EXPECT_EQ(list.topLevelItemCount(), rowsOfObjects);
}
