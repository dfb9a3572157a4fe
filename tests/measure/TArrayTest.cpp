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
    ASSERT_EQ(array.Reserve(4), 1);  // index plus count
    EXPECT_EQ(array.Count(), 6);
    EXPECT_EQ(array.Reserve(-1), 0);
}
