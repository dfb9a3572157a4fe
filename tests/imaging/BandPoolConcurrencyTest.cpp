// A band pool shared by several threads: calls from different threads at
// once, each in bands, a band that calls the pool again, a pool sharing
// another's threads, and pools made and destroyed while idle or just used;
// every item is done once. The defect pass, whose
// strips wait for each other, from several threads at once. Run under
// ThreadSanitizer by ./test.sh --tsan.
#include "imaging/BandPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "imaging/CpuInfo.h"
#include "imaging/DefectCorrect.h"
#include "tests/support/DefectFrames.h"
#include "tests/support/RawImage.h"
#include "tests/support/Watchdog.h"

namespace {

// Runs items on pool, each item adding 1 to its counter.
void CountItems(CBandPool& pool, std::vector<std::atomic<int32_t>>& counts)
{
    // Bands get half-open ranges of at least 4 items, apart from a shorter rest. The counters are
    // atomic so that an item handed to two bands reads as 2 and not as a lost update. Callers read
    // the counters straight after this returns, which relies on Run waiting for its bands.
    pool.Run(int32_t(counts.size()), 4, [&](int32_t from, int32_t to) {
        for (int32_t i = from; i < to; ++i)
            counts[size_t(i)].fetch_add(1);
    });
}

TEST(BandPoolConcurrency, CallsFromSeveralThreadsEachDoEveryItemOnce)
{
    // Declared before the pool, so it is destroyed after it and still watches while the pool stops
    // its threads.
    zmtest::CWatchdog watchdog(std::chrono::seconds(120));
    CBandPool pool(3);
    // 97 is prime, so the items do not split into equal bands.
    constexpr int32_t kThreads = 4, kRounds = 200, kItems = 97;
    std::vector<std::thread> threads;
    std::atomic<int32_t> failures{0};
    for (int32_t t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int32_t round = 0; round < kRounds; ++round) {
                // New counters for each round, starting at zero and private to the calling thread,
                // so items mixed up between two callers show as a wrong count.
                std::vector<std::atomic<int32_t>> counts(kItems);
                CountItems(pool, counts);
                for (const auto& c : counts)
                    if (c.load() != 1)
                        failures.fetch_add(1);
                watchdog.Progress();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

// The outer bands may hold the pool's threads while each of them calls Run again, so an inner call
// must be able to finish without waiting for a free helper. A pool that did wait would hang here.
TEST(BandPoolConcurrency, ABandCallingThePoolAgainDoesEveryItemOnce)
{
    zmtest::CWatchdog watchdog(std::chrono::seconds(60));
    CBandPool pool(2);
    std::vector<std::atomic<int32_t>> counts(40 * 30);
    pool.Run(40, 1, [&](int32_t from, int32_t to) {
        for (int32_t row = from; row < to; ++row)
            pool.Run(30, 1, [&](int32_t a, int32_t b) {
                // Row and item give one slot each of 40 * 30: row 2, item 5 is slot 65.
                for (int32_t i = a; i < b; ++i)
                    counts[size_t(row * 30 + i)].fetch_add(1);
            });
    });
    for (const auto& c : counts)
        EXPECT_EQ(c.load(), 1);
}

TEST(BandPoolConcurrency, APoolSharingThreadsRunsBesideItsOwner)
{
    zmtest::CWatchdog watchdog(std::chrono::seconds(60));
    CBandPool owner(3);
    // Borrows one of the owner's threads. Being declared second it is destroyed first, while the
    // owner's threads still exist.
    CBandPool share(owner, 1);
    EXPECT_EQ(share.Helpers(), 1);
    // A request for 9 helpers is cut to the 3 that the owner has.
    EXPECT_EQ(CBandPool(owner, 9).Helpers(), 3);
    std::atomic<int32_t> failures{0};
    auto rounds = [&](CBandPool& pool) {
        for (int32_t round = 0; round < 100; ++round) {
            std::vector<std::atomic<int32_t>> counts(61);
            CountItems(pool, counts);
            for (const auto& c : counts)
                if (c.load() != 1)
                    failures.fetch_add(1);
        }
    };
    // The sharing pool runs on a second thread while this one drives the owner, so both compete
    // for the same helpers.
    std::thread other([&] { rounds(share); });
    rounds(owner);
    other.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST(BandPoolConcurrency, PoolsStopWhetherUsedOrNot)
{
    zmtest::CWatchdog watchdog(std::chrono::seconds(60));
    for (int32_t round = 0; round < 100; ++round) {
        // Helpers go through 0 to 3. Odd rounds do work, so pools with 1 or 3 helpers are stopped
        // just after use, and those with 0 or 2 without having run anything.
        CBandPool pool(round % 4);
        if (round % 2) {
            std::vector<std::atomic<int32_t>> counts(64);
            CountItems(pool, counts);
            EXPECT_EQ(counts[63].load(), 1);
        }
    }
}

TEST(BandPoolConcurrency, DefectPassesInStripsFromSeveralThreads)
{
    zmtest::CWatchdog watchdog(std::chrono::seconds(120));
    CBandPool pool(3);
    struct Case {
        int32_t bits, d;
        bool sparse;
    };
    const Case cases[] = {{8, 2, true}, {8, 1, false}, {16, 2, false}, {16, 1, true}};
    constexpr int32_t kRounds = 12;
    std::vector<std::thread> threads;
    std::atomic<int32_t> failures{0};
    // The case is captured by value, because the loop variable moves on while the thread is
    // running.
    for (const Case& c : cases)
        threads.emplace_back([&pool, &failures, &watchdog, c] {
            CRawImage source(4100, 40, c.bits);
            if (c.sparse)
                zmtest::MakeSparseDefects(source, uint32_t(c.bits + c.d));
            else
                source.Randomize(uint32_t(c.bits * c.d));
            const IMGRECT all{0, 0, source.width, source.height};
            CRawImage expected = source;
            // The rule is applied once per thread, outside the rounds, and gives both the expected
            // pixels and their number. The 16-bit threshold is the 8-bit one times 16, so 30
            // becomes 480.
            const size_t replaced = zmtest::ApplyDefectRule(expected, all, c.d, c.bits == 8 ? 30 : 30 * 16).size();
            for (int32_t round = 0; round < kRounds; ++round) {
                // The pass works in place, with one descriptor as source and target, so each round
                // needs a new copy of the source.
                CRawImage image = source;
                IMGCORRPARAM block;
                block.threshold = 30;
                block.thresholdScale = 0;
                block.bayerNeighbours8 = 0;
                block.bayerNeighbours = c.d == 2;
                IMGDESC desc = image.Describe(all);
                // Three things must hold: the call succeeds, the pixels match the rule, and the
                // count written back to the block equals the number of pixels the rule replaced.
                if (ImgCorrectDefectsFor(NativeCpuFeatures(), &desc, &desc, AsParam(block), &pool) != IMG_OK ||
                    FirstDifference(image, expected) != "" || size_t(block.count) != replaced)
                    failures.fetch_add(1);
                watchdog.Progress();
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
