#include "platform/MappedBuffer.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <utility>

namespace {

uintptr_t PageBytesNow()
{
    return uintptr_t(sysconf(_SC_PAGESIZE));
}

// The first address behind the block's last page.
volatile uint8_t* GuardBehind(const CMappedBuffer& buffer)
{
    const uintptr_t page = PageBytesNow();
    const uintptr_t end = reinterpret_cast<uintptr_t>(buffer.get()) + buffer.size();
    return reinterpret_cast<volatile uint8_t*>((end + page - 1) / page * page);
}

}  // namespace

TEST(MappedBuffer, ABlockReadsAsZerosTakesWritesToBothEndsAndEndsJustBeforeItsGuard)
{
    for (const size_t bytes : {size_t(1), size_t(63), size_t(4096), size_t(4097), size_t(8192 * 75), size_t(67108902)}) {
        SCOPED_TRACE(bytes);
        CMappedBuffer buffer(bytes);
        ASSERT_TRUE(buffer);
        ASSERT_EQ(buffer.size(), bytes);
        EXPECT_EQ(buffer.get()[0], 0);
        EXPECT_EQ(buffer.get()[bytes / 2], 0);
        EXPECT_EQ(buffer.get()[bytes - 1], 0);
        buffer.get()[bytes - 1] = 0xA5;
        buffer.get()[0] = 0x5A;
        EXPECT_EQ(buffer.get()[0], 0x5A);
        EXPECT_EQ(buffer.get()[bytes - 1], bytes == 1 ? 0x5A : 0xA5);
        const uintptr_t slack = reinterpret_cast<uintptr_t>(GuardBehind(buffer)) -
                                reinterpret_cast<uintptr_t>(buffer.get() + bytes);
        EXPECT_LT(slack, 64u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.get()) % 64, 0u);
    }
}

TEST(MappedBuffer, AnAccessPastTheEndFaultsAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const size_t bytes : {size_t(100), size_t(8192)}) {
        SCOPED_TRACE(bytes);
        EXPECT_DEATH(
            {
                CMappedBuffer buffer(bytes);
                *GuardBehind(buffer) = 1;
            },
            "");
    }
}

TEST(MappedBuffer, EmptyBlocksMovesAndResetsLeaveNothingBehind)
{
    EXPECT_FALSE(CMappedBuffer(0));
    EXPECT_FALSE(CMappedBuffer(SIZE_MAX));
    CMappedBuffer first(5000);
    first.get()[4999] = 7;
    CMappedBuffer second(std::move(first));
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(second.get()[4999], 7);
    CMappedBuffer third(10);
    third = std::move(second);
    EXPECT_EQ(third.size(), 5000u);
    EXPECT_EQ(third.get()[4999], 7);
    third.reset();
    EXPECT_FALSE(third);
    EXPECT_EQ(third.size(), 0u);
}
