/*
 * Exercises a plane as a counted handle on a float buffer: assignment and windows share the
 * samples, Copy makes a compact buffer of its own, and the buffer lives until its last handle
 * goes. Most tests start from a plane whose samples encode their position, so a wrong offset shows
 * up as a wrong value. Writes made through a window are checked in the plane it came from. The
 * last test makes and drops handles on several threads and expects the count to return to 1.
 */
#include "imaging/fusion/Plane.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "FusionTestUtil.h"

using FUSION::CPlane;
using FusionTest::MakePlane;

namespace {

// Sample (x, y) holds y * width + x; in a plane 8 wide, (2, 1) holds 10.
CPlane Numbered(int32_t width, int32_t height)
{
    return MakePlane(width, height, [width](int32_t x, int32_t y) { return float(y * width + x); });
}

}  // namespace

TEST(FusionPlaneTest, NewPlaneIsZeroAndEmptyPlaneHasNoStorage)
{
    CPlane empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.BufferRefCount(), 0);
    EXPECT_TRUE(CPlane(0, 5).IsEmpty());

    CPlane plane(4, 3);
    // The step counts samples, not bytes, from one row to the next.
    EXPECT_EQ(plane.Step(), 4);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(plane.At(x, y), 0.0f);
}

TEST(FusionPlaneTest, AssignmentSharesAndWindowsViewTheBuffer)
{
    CPlane plane = Numbered(8, 6);
    CPlane same = plane;
    EXPECT_TRUE(same.SharesBufferWith(plane));
    EXPECT_EQ(plane.BufferRefCount(), 2);

    const CPlane window = plane.Window(2, 1, 3, 4);
    EXPECT_EQ(plane.BufferRefCount(), 3);
    // A window keeps the step of the plane it views, not its own width of 3.
    EXPECT_EQ(window.Step(), 8);
    EXPECT_FALSE(window.CoversBuffer());
    EXPECT_EQ(window.At(0, 0), 10.0f);
    // Window (2, 3) is plane (4, 4), which holds 4 * 8 + 4 = 36.
    EXPECT_EQ(window.At(2, 3), 36.0f);
    window.At(1, 1) = -1.0f;
    EXPECT_EQ(plane.At(3, 2), -1.0f);

    // A window reaching past the plane is clipped to it.
    const CPlane clipped = plane.Window(6, 4, 10, 10);
    // From column 6 of 8 and row 4 of 6, two of each remain.
    EXPECT_EQ(clipped.Width(), 2);
    EXPECT_EQ(clipped.Height(), 2);
    EXPECT_TRUE(plane.Window(8, 0, 1, 1).IsEmpty());
}

TEST(FusionPlaneTest, BufferOutlivesThePlaneThatMadeIt)
{
    CPlane window;
    {
        CPlane plane = Numbered(4, 4);
        window = plane.Window(1, 1, 2, 2);
    }
    // The window's own reference is the one left after the plane has gone out of scope.
    EXPECT_EQ(window.BufferRefCount(), 1);
    EXPECT_EQ(window.At(1, 1), 10.0f);
}

TEST(FusionPlaneTest, CopyIsCompactForWholePlanesAndWindows)
{
    const CPlane plane = Numbered(8, 6);
    for (const CPlane& source : {plane, plane.Window(3, 2, 4, 3)}) {
        const CPlane copy = source.Copy();
        EXPECT_FALSE(copy.SharesBufferWith(plane));
        EXPECT_TRUE(copy.CoversBuffer());
        // For the window, the step shrinks from the shared 8 to its own width of 4.
        EXPECT_EQ(copy.Step(), source.Width());
        EXPECT_TRUE(FusionTest::SameSamples(copy, source));
    }
    EXPECT_TRUE(CPlane().Copy().IsEmpty());
}

TEST(FusionPlaneTest, ClearAndScaleTouchOnlyTheirWindow)
{
    const CPlane plane = Numbered(6, 5);
    plane.Window(1, 1, 3, 2).Clear();
    plane.Window(4, 3, 2, 2).Scale(2.0f);
    for (int32_t y = 0; y < 5; ++y)
        for (int32_t x = 0; x < 6; ++x) {
            float expected = float(y * 6 + x);
            if (x >= 1 && x < 4 && y >= 1 && y < 3)
                expected = 0.0f;
            // This window ends at the plane's bottom-right corner, so no upper bounds are needed.
            if (x >= 4 && y >= 3)
                expected *= 2.0f;
            EXPECT_EQ(plane.At(x, y), expected) << x << "," << y;
        }
    plane.Clear();
    EXPECT_EQ(plane.At(5, 4), 0.0f);
}

TEST(FusionPlaneTest, SampleArithmeticFollowsTheDestinationsSize)
{
    const CPlane big = Numbered(6, 6);
    const CPlane small(2, 2);
    // The 2 x 2 destination sets the extent, so only the top-left of the larger plane is read: (1,
    // 1) gets 1 * 6 + 1 = 7.
    small.CopyFrom(big);
    EXPECT_EQ(small.At(1, 1), 7.0f);
    small.Add(big);
    EXPECT_EQ(small.At(1, 1), 14.0f);
    // The window's (1, 1) is 14 in the big plane, giving 14 - 14 = 0; its (0, 0) is 7, giving 0 -
    // 7 = -7.
    small.Subtract(big.Window(1, 1, 2, 2));
    EXPECT_EQ(small.At(1, 1), 0.0f);
    EXPECT_EQ(small.At(0, 0), -7.0f);
}

TEST(FusionPlaneConcurrency, PlanesSharingOneBufferOnSeveralThreads)
{
    const CPlane plane = Numbered(16, 16);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&plane, t] {
            for (int i = 0; i < 5000; ++i) {
                CPlane copy = plane;
                CPlane window = copy.Window(t, t, 4, 4);
                // Dropping this handle leaves the window to hold the reference it took itself,
                // while other threads change the same count.
                copy = CPlane();
                EXPECT_EQ(window.At(0, 0), float(t * 16 + t));
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(plane.BufferRefCount(), 1);
}
