/*
 * Checks memory blocks that lie between pages no access may touch, made singly or several in one
 * piece. The helpers work out guard addresses from a block's address, its size and the page size,
 * and the death tests write there and expect the process to end. The other tests cover zeroed
 * content, alignment, refused sizes, and moves that hand a block on and leave the source empty. A
 * block is pushed towards the end of its last page, so an overrun meets the guard after fewer
 * spare bytes than the alignment.
 */
#include "platform/MappedBuffer.h"

#include "tests/support/Sanitized.h"
#include "tests/support/SkipReason.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

uintptr_t PageBytesNow()
{
    // Asked of the system because the page size differs between machines.
    return uintptr_t(sysconf(_SC_PAGESIZE));
}

// The first address behind the last page of block `index`.
volatile uint8_t* GuardBehind(const CMappedBuffer& buffer, size_t index = 0)
{
    const uintptr_t page = PageBytesNow();
    const uintptr_t end = reinterpret_cast<uintptr_t>(buffer.get(index)) + buffer.size();
    // Rounds the end up to a page boundary: with pages of 4096, an end at 0x1064 gives 0x2000, and
    // an end already on a boundary stays there. The volatile pointer keeps the compiler from
    // dropping the test's write.
    return reinterpret_cast<volatile uint8_t*>((end + page - 1) / page * page);
}

// The last address before the first page of block `index`.
volatile uint8_t* GuardBefore(const CMappedBuffer& buffer, size_t index)
{
    const uintptr_t page = PageBytesNow();
    // A block may start in the middle of a page, where the byte just before it is still
    // accessible. Rounding down first skips that part: 0x5f80 gives 0x4fff with pages of 4096.
    return reinterpret_cast<volatile uint8_t*>(reinterpret_cast<uintptr_t>(buffer.get(index)) / page * page - 1);
}

}  // namespace

TEST(MappedBuffer, ABlockReadsAsZerosTakesWritesToBothEndsAndEndsJustBeforeItsGuard)
{
    struct CASE {
        size_t bytes;
        size_t alignment;
    };
    // The sizes lie around the alignment and the page, such as 4096 and 4097, and reach past 64
    // MB.
    for (const CASE c : {CASE{1, 64}, CASE{63, 64}, CASE{4096, 64}, CASE{4097, 64}, CASE{8192 * 75, 64},
                         CASE{67108902, 64}, CASE{512 * 3, 4096}, CASE{700, 512}, CASE{1 << 20, 4096}}) {
        SCOPED_TRACE(testing::Message() << c.bytes << " bytes on " << c.alignment);
        CMappedBuffer buffer(c.bytes, c.alignment);
        ASSERT_TRUE(buffer);
        ASSERT_EQ(buffer.size(), c.bytes);
        EXPECT_EQ(buffer.get()[0], 0);
        EXPECT_EQ(buffer.get()[c.bytes / 2], 0);
        EXPECT_EQ(buffer.get()[c.bytes - 1], 0);
        buffer.get()[c.bytes - 1] = 0xA5;
        buffer.get()[0] = 0x5A;
        EXPECT_EQ(buffer.get()[0], 0x5A);
        // In a block of one byte the first and the last byte are the same, so the later write of
        // 0x5A is what remains.
        EXPECT_EQ(buffer.get()[c.bytes - 1], c.bytes == 1 ? 0x5A : 0xA5);
        const uintptr_t slack = reinterpret_cast<uintptr_t>(GuardBehind(buffer)) -
                                reinterpret_cast<uintptr_t>(buffer.get() + c.bytes);
        // With 700 bytes on 512 and pages of 4096, the block starts 1024 bytes before the guard
        // and leaves 324 bytes spare.
        EXPECT_LT(slack, c.alignment);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.get()) % c.alignment, 0u);
    }
}

TEST(MappedBuffer, AnAlignmentThatIsNoPowerOfTwoUpToAPageGivesNoBlock)
{
    // Zero and 48 are no powers of two; twice the page size is one, but too large.
    for (const size_t alignment : {size_t(0), size_t(48), size_t(PageBytesNow() * 2)})
        EXPECT_FALSE(CMappedBuffer(4096, alignment)) << alignment;
}

TEST(MappedBuffer, AnAccessPastTheEndFaultsAtOnce)
{
    // This style starts the test program afresh for the child instead of going on from a bare
    // fork, which is unreliable once threads run.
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
    // Rounding this size up to whole pages would overflow, so it must give an empty block and not
    // a tiny one.
    EXPECT_FALSE(CMappedBuffer(SIZE_MAX));
    CMappedBuffer first(5000);
    first.get()[4999] = 7;
    CMappedBuffer second(std::move(first));
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(second.get()[4999], 7);
    CMappedBuffer third(10);
    // The target already holds a block of its own, which the assignment has to replace.
    third = std::move(second);
    EXPECT_EQ(third.size(), 5000u);
    EXPECT_EQ(third.get()[4999], 7);
    third.reset();
    EXPECT_FALSE(third);
    EXPECT_EQ(third.size(), 0u);
}

TEST(MappedBuffer, BlocksMadeInOnePieceAreApartAndEachBetweenGuards)
{
    for (const size_t bytes : {size_t(100), size_t(4096), size_t(10000)}) {
        SCOPED_TRACE(bytes);
        CMappedBuffer ring(bytes, 64, 3);
        ASSERT_TRUE(ring);
        ASSERT_EQ(ring.count(), 3u);
        ASSERT_EQ(ring.size(), bytes);
        EXPECT_EQ(ring.get(0), ring.get());
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(ring.get(i)[0], 0);
            EXPECT_EQ(ring.get(i)[bytes - 1], 0);
            // Each block is filled with its own number and checked only after all are filled, so a
            // fill that ran into a neighbour would show.
            std::memset(ring.get(i), int(0x10 + i), bytes);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(ring.get(i)) % 64, 0u);
        }
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(ring.get(i)[0], 0x10 + i);
            EXPECT_EQ(ring.get(i)[bytes - 1], 0x10 + i);
        }
        EXPECT_LT(reinterpret_cast<uintptr_t>(GuardBehind(ring, 0)), reinterpret_cast<uintptr_t>(ring.get(1)));
    }
    EXPECT_FALSE(CMappedBuffer(100, 64, 0));
    // About 2^52 blocks of 2^20 bytes overflow a 64-bit total.
    EXPECT_FALSE(CMappedBuffer(1 << 20, 64, SIZE_MAX / 4096));
}

// Under AddressSanitizer, a write through a ring given back faults, also
// once a ring of the same size was made after it: the new ring never takes
// the old one's addresses, and the old one reads as nothing.
TEST(MappedBuffer, AUseOfARingGivenBackFaultsUnderAddressSanitizer)
{
#if !defined(ZM_TEST_ADDRESS_SANITIZED)
    ZM_SKIP(SanitizerBuild) << "without AddressSanitizer the addresses are given back at once";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const size_t bytes : {size_t(100), size_t(30 << 20)}) {
        SCOPED_TRACE(bytes);
        // The pattern asks for the sanitizer's report of a bad access, so a child that ends for
        // another reason does not pass.
        EXPECT_DEATH(
            {
                CMappedBuffer ring(bytes, 64, 4);
                volatile uint8_t* const old = ring.get(2);
                ring.reset();
                const CMappedBuffer next(bytes, 64, 4);
                next.get(2)[0] = 3;
                *old = 1;
            },
            "SEGV");
    }
}

TEST(MappedBuffer, AnAccessPastABlockOfOnePieceFaultsAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const size_t bytes : {size_t(100), size_t(8192)}) {
        SCOPED_TRACE(bytes);
        // The middle block is used, so the guard hit lies between two blocks and not at the end of
        // the piece.
        EXPECT_DEATH(
            {
                CMappedBuffer ring(bytes, 64, 3);
                *GuardBehind(ring, 1) = 1;
            },
            "");
        EXPECT_DEATH(
            {
                CMappedBuffer ring(bytes, 64, 3);
                *GuardBefore(ring, 2) = 1;
            },
            "");
    }
}
