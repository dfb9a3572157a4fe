/*
 * Checks the growable array CTArray: growing and freeing its block, copying it, making an element
 * by its index, and removing runs of elements. Grow, Reserve and RemoveAt answer 1 on success and
 * 0 on refusal, and a refused Grow or RemoveAt leaves the count as it was. The tests build their
 * own arrays, so their order does not matter.
 */
#include "measure/MeasureTypes.h"
#include "measure/TArray.h"

#include <gtest/gtest.h>

TEST(TArray, GrowKeepsElementsAndZeroesTheRest)
{
    CTArray<int32_t> array;
    ASSERT_EQ(array.Grow(10), 1);
    ASSERT_EQ(array.Count(), 10);
    for (int32_t i = 0; i < 10; ++i) {
        EXPECT_EQ(array[i], 0);
        array[i] = i + 1;
    }
    ASSERT_EQ(array.Grow(5), 1);
    ASSERT_EQ(array.Count(), 15);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(array[i], i + 1);
    for (int32_t i = 10; i < 15; ++i)
        EXPECT_EQ(array[i], 0);

    EXPECT_EQ(array.Grow(-1), 0);  // would shrink the block under the old elements
    EXPECT_EQ(array.Count(), 15);
    // 15 + INT32_MAX does not fit in int32_t, so the request is refused and the count stays 15.
    EXPECT_EQ(array.Grow(INT32_MAX), 0);
    EXPECT_EQ(array.Count(), 15);

    array.Free();
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.Data(), nullptr);
}

TEST(TArray, CopiesOwnTheirBlock)
{
    CTArray<DPOINT> source;
    source.Grow(3);
    source[2] = {1.5, -2.5};
    CTArray<DPOINT> copy(source);
    ASSERT_EQ(copy.Count(), 3);
    EXPECT_NE(copy.Data(), source.Data());
    source.Free();
    EXPECT_EQ(copy[2].x, 1.5);
    EXPECT_EQ(copy[2].y, -2.5);

    const CTArray<double> empty;
    const CTArray<double> emptyCopy(empty);
    EXPECT_EQ(emptyCopy.Count(), 0);
    EXPECT_EQ(emptyCopy.Data(), nullptr);
}

TEST(TArray, ReserveMakesTheElement)
{
    CTArray<int32_t> array;
    ASSERT_EQ(array.Reserve(0), 1);  // an empty array grows too
    EXPECT_EQ(array.Count(), 1);
    // Index 4 lies past the single element, so the array grows by 4 + 1 and the count goes from 1
    // to 6, not to 5.
    ASSERT_EQ(array.Reserve(4), 1);  // index plus count
    EXPECT_EQ(array.Count(), 6);
    EXPECT_EQ(array.Reserve(-1), 0);
}

TEST(TArray, RemoveAtKeepsTheOthersInOrder)
{
    CTArray<int32_t> array;
    array.Grow(6);
    for (int32_t i = 0; i < 6; ++i)
        array[i] = i;
    ASSERT_EQ(array.RemoveAt(1, 2), 1);
    ASSERT_EQ(array.Count(), 4);
    EXPECT_EQ(array[0], 0);
    EXPECT_EQ(array[1], 3);
    EXPECT_EQ(array[3], 5);
    ASSERT_EQ(array.RemoveAt(3, 1), 1);  // the last one
    EXPECT_EQ(array.Count(), 3);

    // With three elements left, {1, 3} and {2, 2} start inside the array but would end at 4, one
    // past the count.
    const struct {
        int32_t index, n;
    } refused[] = {{-1, 1}, {3, 1}, {0, 0}, {0, -2}, {1, 3}, {2, 2}};
    for (const auto& r : refused) {
        EXPECT_EQ(array.RemoveAt(r.index, r.n), 0) << r.index << " " << r.n;
        EXPECT_EQ(array.Count(), 3);
    }
    ASSERT_EQ(array.RemoveAt(0, 3), 1);
    EXPECT_EQ(array.Count(), 0);
    EXPECT_EQ(array.RemoveAt(0, 1), 0);  // empty

    EXPECT_EQ(array.At(0), 0);  // a missing element reads 0
    EXPECT_EQ(array.At(-1), 0);
}
