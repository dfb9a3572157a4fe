// The still store's copies for readers: a reader that copies frame after
// frame into one image gets the pixels copied into what it has, so the
// still's lock is held for the pixels only.
#include "imaging/DibImage.h"
#include "view/StillStore.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A drawable image of width x 4, 8 bits, every byte value.
CDibImage StillOf(int32_t width, uint8_t value)
{
    CDibImage image;
    image.Create(width, 4, 8);
    std::memset(image.m_pBits, value, image.ImageSize());
    return image;
}

TEST(StillStore, CopiesIntoACopyOfTheSameLayoutWithoutRemakingIt)
{
    CStillStore store;
    CDibImage copy;
    EXPECT_FALSE(store.CopyTo(copy));
    EXPECT_TRUE(copy.IsEmpty());
    ASSERT_TRUE(store.Replace(StillOf(6, 1)));
    ASSERT_TRUE(store.CopyTo(copy));
    // The reader's own drawing tool and painter stay: nothing was remade.
    ASSERT_TRUE(copy.SetSolidPen(2, 0x0000FF));
    const QPainter* painter = copy.m_hDC;
    ASSERT_TRUE(store.Replace(StillOf(6, 2)));
    ASSERT_TRUE(store.CopyTo(copy));
    EXPECT_NE(copy.m_hPen, nullptr);
    EXPECT_EQ(copy.m_hDC, painter);
    EXPECT_EQ(copy.Row(3)[5], 2);
    // Another layout is copied whole.
    ASSERT_TRUE(store.Replace(StillOf(9, 3)));
    ASSERT_TRUE(store.CopyTo(copy));
    EXPECT_EQ(copy.m_Width, 9);
    EXPECT_EQ(copy.m_hPen, nullptr);
    EXPECT_EQ(copy.Row(3)[8], 3);
}

}  // namespace
