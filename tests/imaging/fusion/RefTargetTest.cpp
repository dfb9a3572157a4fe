/*
 * Checks an intrusive reference count: the object carries the count itself, starts at 0 and is
 * deleted when its last CRef lets go. Tracked objects report their deletion by raising an int in
 * the test, which can still be read once they are gone. That int must outlive them, so each test
 * declares it first.
 */
#include "imaging/fusion/RefTarget.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using FUSION::CRef;
using FUSION::CRefTarget;

namespace {

// Counts its own deletions.
struct Tracked : CRefTarget {
    explicit Tracked(int* deaths) : deaths(deaths) {}
    ~Tracked() override { ++*deaths; }
    int* deaths;
};

struct Derived : Tracked {
    using Tracked::Tracked;
};

}  // namespace

TEST(FusionRefTest, HoldersCountAndTheLastOneDeletes)
{
    int deaths = 0;
    auto* object = new Tracked(&deaths);
    // A bare new counts no holder; the first CRef brings the count to 1.
    EXPECT_EQ(object->GetRefCount(), 0);
    {
        CRef<Tracked> a = object;
        EXPECT_EQ(object->GetRefCount(), 1);
        CRef<Tracked> b = a;
        CRef<Tracked> c;
        c = b;
        EXPECT_EQ(object->GetRefCount(), 3);
        c.Release();
        EXPECT_FALSE(c);
        EXPECT_EQ(object->GetRefCount(), 2);
        // Moving hands the reference over, so the count stays at 2, held by a and moved.
        CRef<Tracked> moved = std::move(b);
        EXPECT_FALSE(b);
        EXPECT_EQ(object->GetRefCount(), 2);
        EXPECT_EQ(deaths, 0);
    }
    EXPECT_EQ(deaths, 1);
}

TEST(FusionRefTest, AssigningTheHeldObjectChangesNothing)
{
    int deaths = 0;
    CRef<Tracked> a = new Tracked(&deaths);
    Tracked* object = a.Get();
    // Releasing the old object before taking the new one would drop the count to 0 here and delete
    // the object still being assigned.
    a = object;
    a = a;
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(a->GetRefCount(), 1);
}

TEST(FusionRefTest, ReassignmentLetsGoOfTheOldObject)
{
    int deaths = 0;
    CRef<Tracked> a = new Tracked(&deaths);
    a = new Tracked(&deaths);
    EXPECT_EQ(deaths, 1);
    CRef<Tracked> base = CRef<Derived>(new Derived(&deaths));  // through the virtual destructor
    base = nullptr;
    // The first Tracked and the Derived are gone; a still holds the second Tracked.
    EXPECT_EQ(deaths, 2);
}

TEST(FusionRefTest, ACopyOfAnObjectStartsUnshared)
{
    int deaths = 0;
    CRef<Tracked> a = new Tracked(&deaths);
    Tracked copy(*a);
    // The count belongs to the holders of one object, so copying the object must not copy it.
    EXPECT_EQ(copy.GetRefCount(), 0);
}

TEST(FusionRefConcurrency, HoldersOnSeveralThreadsKeepTheCountExact)
{
    int deaths = 0;
    CRef<Tracked> shared = new Tracked(&deaths);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&shared] {
            for (int i = 0; i < 20000; ++i) {
                // Each pass takes and drops two references, 160,000 of each over the four threads;
                // lost updates would leave the final count wrong or delete the object early.
                CRef<Tracked> local = shared;
                CRef<Tracked> other;
                other = local;
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(shared->GetRefCount(), 1);
    shared.Release();
    EXPECT_EQ(deaths, 1);
}
