#pragma once
// A disk camera object of a small frame over simulated disks, for the tests
// of the disk-interface base.
#include "drivers/disk/DiskCameraModels.h"
#include "drivers/disk/RadUvaUSB3Lib.h"
#include "platform/Sleep.h"
#include "tests/support/Await.h"
#include "tests/support/FakeClock.h"
#include "tests/support/SimDiskCamera.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <initializer_list>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zmtest {

constexpr uint16_t kQP32Code = 0x0270;
constexpr int32_t kSmallWidth = 64;
constexpr int32_t kSmallHeight = 48;

inline SIMDISKMODEL SmallModel(int32_t fps = 0)
{
    SIMDISKMODEL model;
    model.modelCode = kQP32Code;
    model.width = kSmallWidth;
    model.height = kSmallHeight;
    model.fps = fps;
    return model;
}

// The QP32's identity with a small frame.
class CSmallDiskCamera : public CRadUvaUSB3Lib {
public:
    explicit CSmallDiskCamera(uint16_t modelCode = kQP32Code, int32_t width = kSmallWidth,
                              int32_t height = kSmallHeight)
    {
        ConstructModel({35, "CSmallDiskCamera", "QP32", modelCode, width, height});
    }
    ~CSmallDiskCamera() override { CloseDevice(); }

    void SetWindow(int32_t width, int32_t height, int32_t mode)
    {
        m_RoiWidth = width;
        m_RoiHeight = height;
        m_RoiMode = mode;
    }
    using CRadUvaUSB3Lib::CopyOut;
    using CRadUvaUSB3Lib::ReadRegisterWord;
    using CRadUvaUSB3Lib::WriteRegisterWord;
};

// Disks in a fresh folder, the lister of the process while it lives.
struct CDiskBench {
    CTempFolder folder;
    CSimDiskLister disks{folder.Path()};
};

// A camera of a kind with its full frame, frames following its window
// registers when the model has them.
inline SIMDISKMODEL ModelOfKind(int32_t kind, uint16_t widthRegister = 0, uint16_t heightRegister = 0)
{
    const DISKCAMERAMODEL& row = *DiskCameraModelOf(kind);
    SIMDISKMODEL model;
    model.modelCode = row.modelCode;
    model.width = row.width;
    model.height = row.height;
    model.fps = 0;
    model.widthRegister = widthRegister;
    model.heightRegister = heightRegister;
    return model;
}

// The camera code's fixed waits take no time and are added up while it lives.
class CCountedSleeps {
public:
    CCountedSleeps()
    {
        s_Total = 0;
        SetSleepFunction(&Count);
    }
    ~CCountedSleeps() { SetSleepFunction(nullptr); }
    uint64_t Total() const { return s_Total.load(); }

private:
    static void Count(uint32_t ms) { s_Total += ms; }
    static inline std::atomic<uint64_t> s_Total{0};
};

// The status polls of a disk since its log held `before` entries.
inline int64_t StatusPolls(const CSimDiskCamera& disk, size_t before)
{
    const std::vector<SIMDISKIO> log = disk.Log();
    return std::count_if(log.begin() + long(std::min(before, log.size())), log.end(),
                         [](const SIMDISKIO& io) { return io.offset == USB3DISK_STATUS_OFFSET; });
}

// True once a call started with std::async has answered.
inline bool Answered(const std::future<int32_t>& call)
{
    return call.wait_for(std::chrono::milliseconds(1)) == std::future_status::ready;
}

// The fake clock, also counting the looks that one thread takes at it: a
// test knows when a wait of the camera code on that thread has read the
// time it started.
class CWatchedClock : public CFakeClock {
public:
    CWatchedClock()
    {
        {
            std::lock_guard<std::mutex> lock(s_Lock);
            s_Clock = this;
            s_Watched = std::thread::id();
            s_Looks = 0;
        }
        SetTickSource(&Look);
    }
    // Counts the looks of the calling thread from now on, from 0.
    void WatchThisThread()
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        s_Watched = std::this_thread::get_id();
        s_Looks = 0;
    }
    int64_t Looks() const
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        return s_Looks;
    }

private:
    // Under the lock: a thread that ended may leave its id to a new one.
    static uint32_t Look()
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        if (std::this_thread::get_id() == s_Watched)
            ++s_Looks;
        return s_Clock->Now();
    }
    static inline std::mutex s_Lock;
    static inline CWatchedClock* s_Clock = nullptr;
    static inline std::thread::id s_Watched;
    static inline int64_t s_Looks = 0;
};

// How long a stop waits for a capture thread that the kernel holds in a
// transfer before it returns without it.
constexpr uint32_t kStopBoundMs = 100;

// A stop that waits for a capture thread the kernel holds in a read, run
// on the thread the clock watches: it answers once its bound has passed on
// the tick clock, and not a millisecond before. A longer bound is let pass
// afterwards, so that the test ends.
inline void ExpectStopAnswersAtItsBound(CWatchedClock& clock, const std::future<int32_t>& stop)
{
    // Two looks: the wait has read its start (the two-disk stop reads its
    // own start, then its first disk's).
    EXPECT_TRUE(Await([&] { return clock.Looks() >= 2 || Answered(stop); }, "the stop to begin its wait on the tick clock"));
    clock.Advance(kStopBoundMs - 1);
    const int64_t looks = clock.Looks();
    // A stop that goes on waiting looks at the clock again and again.
    EXPECT_TRUE(Await([&] { return clock.Looks() > looks + 4 || Answered(stop); },
                      "the stop to look at the tick clock again 1 ms before its bound"));
    EXPECT_FALSE(Answered(stop)) << "the stop answered before its bound of " << kStopBoundMs << " ms";
    clock.Advance(1);
    EXPECT_TRUE(Await([&] { return Answered(stop); },
                      "the stop's answer once its bound of " + std::to_string(kStopBoundMs) +
                          " ms had passed on the tick clock"));
    while (!Answered(stop))
        clock.Advance(1000);
}

// Waits for a call that must end the status polls of a frame that never
// comes while the tick clock stands (so no time-out ends them). When it
// does not answer, the disks' frames come, so that the test ends.
inline ::testing::AssertionResult AnsweredWhilePolling(const std::future<int32_t>& call, const std::string& what,
                                                       std::initializer_list<CSimDiskCamera*> disks)
{
    ::testing::AssertionResult answered =
        Await([&] { return Answered(call); }, what + " while no frame comes and the tick clock stands");
    if (!answered) {
        for (CSimDiskCamera* disk : disks)
            disk->SetNeverReady(false);
    }
    return answered;
}

}  // namespace zmtest
