// The finisher of a window's recordings: a finish runs off the caller's
// thread, the next one only after it (files finish in the order their
// recordings stopped), and the finisher's end waits for the finish that
// runs, so a window that goes leaves no file half finished.
#include "tests/support/Await.h"
#include "view/RecordingFinisher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A gate a finish waits at until the test opens it (with a deadline of its
// own, so a fault ends the wait instead of hanging the test).
class CGate {
public:
    void Open() { m_Open.store(true); }
    bool Pass() const
    {
        return zmtest::Await([this] { return m_Open.load(); }, "the gate opened",
                             [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
    }

private:
    std::atomic<bool> m_Open{false};
};

TEST(RecordingFinisherConcurrency, AFinishRunsOffTheCallersThreadAndTheNextWaitsForIt)
{
    CRecordingFinisher finisher;
    CGate gate;
    std::mutex lock;
    std::vector<int> order;
    std::atomic<bool> firstOnCaller{true};
    const std::thread::id caller = std::this_thread::get_id();
    finisher.Run([&] {
        firstOnCaller = std::this_thread::get_id() == caller;
        EXPECT_TRUE(gate.Pass());
        std::lock_guard guard(lock);
        order.push_back(1);
    });
    // The caller goes on while the finish waits at its gate, which opens as
    // the caller hands over the next finish.
    EXPECT_TRUE(finisher.Busy());
    std::atomic<bool> handing{false};
    std::thread opener([&] {
        EXPECT_TRUE(zmtest::Await([&] { return handing.load(); }, "the second finish handed over"));
        gate.Open();
    });
    // The second finish starts only once the first has ended.
    handing = true;
    finisher.Run([&] {
        std::lock_guard guard(lock);
        order.push_back(2);
    });
    finisher.Wait();
    opener.join();
    EXPECT_FALSE(firstOnCaller.load());
    EXPECT_FALSE(finisher.Busy());
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(RecordingFinisherConcurrency, TheFinisherEndsOnlyAfterTheFinishThatRuns)
{
    CGate gate;
    std::atomic<bool> finished{false};
    auto finisher = std::make_unique<CRecordingFinisher>();
    finisher->Run([&] {
        EXPECT_TRUE(gate.Pass());
        finished = true;
    });
    std::atomic<bool> ending{false};
    std::thread opener([&] {
        EXPECT_TRUE(zmtest::Await([&] { return ending.load(); }, "the finisher ending"));
        gate.Open();
    });
    ending = true;
    finisher.reset();
    EXPECT_TRUE(finished.load());
    opener.join();
}

}  // namespace
