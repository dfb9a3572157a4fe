// The capture thread of the USB3-J5 camera against a simulated head: frames
// into the ring, single frames, the error answer, stops that end pending
// transfers, readers that never see a torn frame, starts and stops from two
// threads, and the frames counted lost; a head lost while waiting for a
// trigger, the thread's priority (the program's capture level), payloads
// of another size than the frame, and the bus free for others while the
// head makes a frame.
#include "platform/TickCount.h"
#include "tests/drivers/j5/J5CameraSupport.h"
#include "tests/support/Await.h"
#include "tests/support/RealTimeRight.h"
#include "tests/support/Watchdog.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using namespace zmtest;

namespace {

constexpr int32_t kWidth = 64;
constexpr int32_t kHeight = 48;

// The frame's sequence number when every row carries the same one, else 0.
uint32_t WholeFrameSequence(const std::vector<uint8_t>& frame)
{
    uint32_t first = 0;
    std::memcpy(&first, frame.data(), 4);
    for (int32_t y = 1; y < kHeight; ++y) {
        uint32_t row = 0;
        std::memcpy(&row, frame.data() + size_t(y) * kWidth, 4);
        if (row != first)
            return 0;
    }
    return first;
}

// Waits for an answer of WaitForFrame other than 2 (time-out), a bounded number of times.
int32_t WaitForAnswer(CRadUvaU3J5Base& camera)
{
    for (int32_t i = 0; i < 500; ++i) {
        const int32_t answer = camera.WaitForFrame(100);
        if (answer != 2)
            return answer;
    }
    return 2;
}

void WaitForThreadEnd(CRadUvaU3J5Base& camera)
{
    EXPECT_TRUE(Await([&] { return !camera.IsCapturing(); }, "the end of the capture thread"));
}

class RadUvaU3J5Concurrency : public ::testing::Test {
protected:
    void Open(uint16_t productId)
    {
        m_Device = m_Bench.Plug(productId, "A");
        m_Device->Frames().SetSize(kWidth, kHeight);
        m_Camera = m_Bench.MakeCamera(productId);
        ASSERT_EQ(m_Camera->SelectAndOpen(0), 0);
    }

    CWatchdog m_Watchdog{std::chrono::seconds(60)};
    CJ5Bench m_Bench;
    std::shared_ptr<CSimFx3Device> m_Device;
    std::unique_ptr<CTestJ5Camera> m_Camera;
    std::vector<uint8_t> m_Frame = std::vector<uint8_t>(size_t(kWidth) * kHeight);
};

}  // namespace

TEST_F(RadUvaU3J5Concurrency, StreamsWholeNewerFramesUntilStopped)
{
    Open(0x3100);
    ASSERT_EQ(m_Camera->StartCapture(0), 1);
    ASSERT_EQ(WaitForAnswer(*m_Camera), 3);
    EXPECT_EQ(m_Camera->GetLatestFrame(m_Frame.data(), 0, 0, 0, 1), 0);
    const uint32_t first = WholeFrameSequence(m_Frame);
    EXPECT_GT(first, 0u);
    ASSERT_EQ(WaitForAnswer(*m_Camera), 3);
    m_Camera->GetLatestFrame(m_Frame.data(), 0, 0, 0, 1);
    EXPECT_GT(WholeFrameSequence(m_Frame), first);
    EXPECT_EQ(m_Camera->StopCapture(0), 1);
    EXPECT_EQ(m_Camera->IsCapturing(), 0);
    EXPECT_EQ(m_Camera->GetCaptureMode(), 0);
}

TEST_F(RadUvaU3J5Concurrency, SingleFrameModesEndAfterOneFrame)
{
    Open(0x3100);
    for (int32_t mode : {1, 2}) {
        ASSERT_EQ(m_Camera->SetCaptureMode(mode), 1);
        EXPECT_EQ(m_Camera->WaitForFrame(0), 2) << mode;
        ASSERT_EQ(m_Camera->StartCapture(mode), 1);
        EXPECT_EQ(WaitForAnswer(*m_Camera), 3) << mode;
        WaitForThreadEnd(*m_Camera);
        EXPECT_EQ(m_Camera->GetTriggeredFrameCount(), mode == 2 ? 1 : 0);
        m_Camera->GetLatestFrame(m_Frame.data(), 0, 0, 0, 1);
        EXPECT_GT(WholeFrameSequence(m_Frame), 0u);
        m_Camera->StopCapture(1);
    }
}

TEST_F(RadUvaU3J5Concurrency, StatusReadsThatKeepFailingEndInTheErrorAnswer)
{
    Open(0x3100);
    m_Device->SetFault(FX3_EP_DATA_IN, SIMFX3_STALL);
    ASSERT_EQ(m_Camera->StartCapture(0), 1);
    EXPECT_EQ(WaitForAnswer(*m_Camera), 1);
    WaitForThreadEnd(*m_Camera);
    EXPECT_EQ(m_Camera->WaitForFrame(0), 1);
    EXPECT_EQ(m_Camera->StopCapture(0), 1);
}

TEST_F(RadUvaU3J5Concurrency, AStopEndsATransferThatNeverEnds)
{
    Open(0x3100);
    for (int32_t force : {0, 1}) {
        m_Device->SetFault(FX3_EP_DATA_IN, SIMFX3_STUCK);
        ASSERT_EQ(m_Camera->StartCapture(0), 1);
        EXPECT_EQ(m_Camera->StopCapture(force), 1);
        EXPECT_EQ(m_Camera->IsCapturing(), 0);
        m_Device->SetFault(FX3_EP_DATA_IN, SIMFX3_NONE, 0);
    }
}

TEST_F(RadUvaU3J5Concurrency, AnExposureOfTheQ57HeadIsAppliedByTheCaptureThread)
{
    Open(0x3200);
    ASSERT_EQ(m_Camera->StartCapture(0), 1);
    ASSERT_EQ(WaitForAnswer(*m_Camera), 3);
    EXPECT_EQ(m_Camera->SetExposureTimeUs(300), 1);
    EXPECT_TRUE(Await([&] { return !m_Camera->HasPendingExposure(); }, "the capture thread to take the exposure"));
    m_Camera->StopCapture(1);
    ASSERT_EQ(m_Camera->Scripted()->m_Exposures, std::vector<int32_t>{300});
    EXPECT_NE(m_Camera->Scripted()->m_ExposureThread, std::this_thread::get_id());
}

TEST_F(RadUvaU3J5Concurrency, StartStopCyclesWithAReaderNeverShowATornFrame)
{
    Open(0x3100);
    std::atomic<bool> done{false};
    std::atomic<int32_t> torn{0};
    std::atomic<int32_t> copies{0};
    std::thread reader([&] {
        std::vector<uint8_t> frame(size_t(kWidth) * kHeight);
        while (!done.load()) {
            std::fill(frame.begin(), frame.end(), 0);
            if (m_Camera->GetImage(frame.data(), frame.size(), nullptr, nullptr, nullptr, nullptr, nullptr, 0, 1)) {
                uint32_t first = 0;
                std::memcpy(&first, frame.data(), 4);
                if (first != 0 && WholeFrameSequence(frame) == 0)
                    ++torn;
                ++copies;
            }
        }
    });
    std::mt19937 random(43);
    const int32_t faults[] = {SIMFX3_NONE, SIMFX3_STUCK, SIMFX3_STALL, SIMFX3_UNPLUG, SIMFX3_HOLD};
    for (int32_t cycle = 0; cycle < 24; ++cycle) {
        const int32_t fault = faults[random() % 5];
        if (fault != SIMFX3_NONE)
            m_Device->SetFault(FX3_EP_DATA_IN, fault, 1, int32_t(random() % 6));
        m_Camera->StartCapture(0);
        m_Camera->WaitForFrame(20);
        EXPECT_EQ(m_Camera->StopCapture(int32_t(random() % 2)), 1);
        EXPECT_EQ(m_Camera->IsCapturing(), 0);
        m_Device->SetFault(FX3_EP_DATA_IN, SIMFX3_NONE, 0);
        m_Device->Release();
        if (m_Device->IsUnplugged())
            m_Device->Replug();
    }
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(copies.load(), 0);
}

// A window in trigger mode starts each triggered frame on its capture
// thread while the owner switches the trigger and stops the capture: the two
// take turns, and once both are done no capture thread is left and the head
// streams again.
TEST_F(RadUvaU3J5Concurrency, TriggeredFramesStartedOnOneThreadTakeTurnsWithStopsOnAnother)
{
    Open(0x3100);
    std::atomic<bool> done{false};
    std::atomic<int32_t> starts{0};
    std::thread window([&] {
        std::vector<uint8_t> frame(m_Frame.size());
        while (!done.load()) {
            starts += m_Camera->StartCapture(2);
            if (m_Camera->WaitForFrame(5) == 3)
                m_Camera->GetLatestFrame(frame.data(), 0, 0, 0, 1);
        }
    });
    for (int32_t turn = 0; turn < 40; ++turn) {
        EXPECT_TRUE(Await([&] { return starts.load() > turn; }, "triggered start " + std::to_string(turn)));
        EXPECT_EQ(m_Camera->SetExtTrigger(1 - turn % 2, 0), 1);
        EXPECT_EQ(m_Camera->StopCapture(turn % 2), 1);
    }
    done = true;
    window.join();
    EXPECT_EQ(m_Camera->StopCapture(0), 1);
    EXPECT_EQ(m_Camera->IsCapturing(), 0);

    ASSERT_EQ(m_Camera->SetExtTrigger(0, 0), 1);
    ASSERT_EQ(m_Camera->StartCapture(0), 1);
    ASSERT_EQ(WaitForAnswer(*m_Camera), 3);
    m_Camera->GetLatestFrame(m_Frame.data(), 0, 0, 0, 1);
    EXPECT_GT(WholeFrameSequence(m_Frame), 0u);
    EXPECT_EQ(m_Camera->StopCapture(0), 1);
}

TEST_F(RadUvaU3J5Concurrency, EachLoopRecoversUntilItsGiveUpCount)
{
    const struct {
        uint16_t productId;
        uint8_t endpoint;
        int32_t failedTransfers;
        int32_t answer;  // of the waits that follow
    } cases[] = {
        // A status read tries 15 transfers: 4 failed reads keep streaming, the 5th gives up.
        {0x3100, FX3_EP_DATA_IN, 4 * 15, 3},
        {0x3100, FX3_EP_DATA_IN, 5 * 15, 1},
        // The line heads' loop gives up at 10 failed reads.
        {0x3310, FX3_EP_DATA_IN, 9, 3},
        {0x3310, FX3_EP_DATA_IN, 10, 1},
        // The auxiliary loop counts 10 failures before it gives up at the next.
        {0x3042, FX3_EP_AUX_IN, 10, 3},
        {0x3042, FX3_EP_AUX_IN, 11, 1},
        // The KN58 head recovers once (its 20 s wait on the test clock), not twice.
        {0x32D0, FX3_EP_DATA_IN, 1, 3},
        {0x32D0, FX3_EP_DATA_IN, 2, 1},
    };
    for (const auto& c : cases) {
        CJ5Bench bench;
        auto device = bench.Plug(c.productId, "A");
        device->Frames().SetSize(kWidth, kHeight);
        device->SetAuxBytes(uint32_t(kWidth * kHeight));
        auto camera = bench.MakeCamera(c.productId);
        ASSERT_EQ(camera->SelectAndOpen(0), 0);
        device->SetFault(c.endpoint, SIMFX3_STALL, c.failedTransfers);
        ASSERT_EQ(camera->StartCapture(0), 1);
        EXPECT_EQ(WaitForAnswer(*camera), c.answer) << std::hex << c.productId << std::dec << " " << c.failedTransfers;
        EXPECT_EQ(camera->StopCapture(0), 1);
    }
}

TEST_F(RadUvaU3J5Concurrency, AFrameEvery50msOfTheTestClockMeasures20PerSecond)
{
    Open(0x3100);
    m_Device->SetFrameRate(20);
    ASSERT_EQ(m_Camera->StartCapture(0), 1);
    float rate = 0.0f;
    for (int32_t frame = 0; frame < 100 && rate == 0.0f; ++frame) {
        ASSERT_EQ(WaitForAnswer(*m_Camera), 3);
        m_Camera->GetLatestFrame(m_Frame.data(), 0, 0, 0, 1);
        rate = m_Camera->GetMeasuredFrameRate();
    }
    EXPECT_FLOAT_EQ(rate, 20.0f);
    m_Camera->StopCapture(1);
}

TEST_F(RadUvaU3J5Concurrency, AFrameWhosePayloadFailsIsCountedLostAndNoneWhileAllComeWhole)
{
    const struct {
        int32_t fault;  // of the first frame's payload
        uint32_t lost;
    } cases[] = {{SIMFX3_NONE, 0}, {SIMFX3_STALL, 1}, {SIMFX3_SHORT, 1}, {SIMFX3_STUCK, 1}};
    Open(0x3100);
    for (const auto& c : cases) {
        // Transfers on the data endpoint: the status packet, then the payload.
        m_Device->SetFault(FX3_EP_DATA_IN, c.fault, 1, 1);
        ASSERT_EQ(m_Camera->StartCapture(0), 1);
        for (int32_t frame = 0; frame < 20; ++frame) {
            ASSERT_EQ(WaitForAnswer(*m_Camera), 3) << c.fault << " " << frame;
            m_Camera->GetLatestFrame(m_Frame.data(), 0, 0, 0, 1);
            EXPECT_GT(WholeFrameSequence(m_Frame), 0u);
        }
        EXPECT_EQ(m_Camera->StopCapture(0), 1);
        EXPECT_EQ(m_Camera->GetLostFrameCount(), c.lost) << c.fault;
    }
}

TEST_F(RadUvaU3J5Concurrency, FramesFindingEveryRingSlotHeldAreCountedLostUntilTheReadersLetGo)
{
    Open(0x3100);
    ASSERT_EQ(m_Camera->StartCapture(0), 1);
    // Three slow readers, each on a frame published after the one before
    // took its slot: with the newest slot left alone too, the writer of a
    // ring of four has no slot.
    std::atomic<bool> release{false};
    std::atomic<int32_t> holding{0};
    std::vector<std::thread> readers;
    for (int32_t reader = 0; reader < 3; ++reader) {
        m_Camera->GetLatestFrame(nullptr, 0, 0, 0, 1);
        ASSERT_EQ(WaitForAnswer(*m_Camera), 3);
        readers.emplace_back([&] {
            m_Camera->Ring().Read(false, [&](const uint8_t*, const J5FRAMELAYOUT&, const J5SLOTRECORD&) {
                ++holding;
                EXPECT_TRUE(Await([&] { return release.load(); }, "the release of the held slot"));
            });
        });
        EXPECT_TRUE(Await([&] { return holding.load() > reader; }, "reader " + std::to_string(reader) + "'s slot"));
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (m_Camera->GetLostFrameCount() < 5 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    const uint32_t lostWhileHeld = m_Camera->GetLostFrameCount();
    release = true;
    for (std::thread& reader : readers)
        reader.join();
    ASSERT_GE(lostWhileHeld, 5u);
    // Let go, every frame finds a slot again: from the first frame published
    // after the readers left, the count stands.
    m_Camera->GetLatestFrame(nullptr, 0, 0, 0, 1);
    ASSERT_EQ(WaitForAnswer(*m_Camera), 3);
    const uint32_t lost = m_Camera->GetLostFrameCount();
    for (int32_t frame = 0; frame < 10; ++frame) {
        m_Camera->GetLatestFrame(m_Frame.data(), 0, 0, 0, 1);
        ASSERT_EQ(WaitForAnswer(*m_Camera), 3);
    }
    m_Camera->StopCapture(1);
    EXPECT_EQ(m_Camera->GetLostFrameCount(), lost);
    EXPECT_GT(WholeFrameSequence(m_Frame), 0u);
}

// ---- a lost link, the capture thread's priority, payloads of another size -----------------------

namespace {

constexpr size_t kJ5FrameBytes = size_t(kWidth) * kHeight;

// True once `done` holds, false when 20 s of real time pass first.
template <typename DONE>
bool WithinDeadline(DONE done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A scripted sensor that notes the scheduling of the thread applying an
// exposure, after doing what the test asks of that thread.
class CPolicySensor : public CScriptedSensor {
public:
    using CScriptedSensor::CScriptedSensor;
    int32_t SetExposureTimeUs(int32_t units) override
    {
        sched_param param{};
        int32_t policy = 0;
        pthread_getschedparam(pthread_self(), &policy, &param);
        if (m_OnExposure)
            m_OnExposure();
        m_Priority = param.sched_priority;
        m_Policy = policy;  // last: the test reads both once it shows
        return CScriptedSensor::SetExposureTimeUs(units);
    }
    std::atomic<int32_t> m_Policy{-1};
    std::atomic<int32_t> m_Priority{-1};
    std::function<void()> m_OnExposure;  // set before the capture starts
};

class CPolicyCamera : public CTestJ5Camera {
protected:
    std::unique_ptr<CSensorBase> MakeSensor(SENSORCLASS, CControllerBase* controller, uint8_t busAddress) override
    {
        return std::make_unique<CPolicySensor>(controller, busAddress);
    }
};

// The trigger counter, FPGA register 8, and the loss it reports: a failed
// read counts as a failed status read does, the thread gives up at the
// fifth, and the next read comes only after a pause.
constexpr int32_t kCounterRegister = 8;
constexpr int32_t kGiveUpReads = 5;
constexpr uint32_t kCounterRetryPauseMs = 10;
// Failed reads by which a thread that keeps polling has shown it never
// reports the loss.
constexpr size_t kPollsUnreported = 20;
constexpr uint32_t kWaiterMs = 30000;

// A camera that notes each read of the trigger counter by the capture
// thread (any thread but the test's) and, on the test clock, when each
// failed one was made.
class CCounterWatchCamera : public CTestJ5Camera {
public:
    int32_t ReadFpgaRegister(int32_t reg, int32_t* ok) override
    {
        const uint32_t now = GetTickCount();
        int32_t read = 0;
        const int32_t value = CTestJ5Camera::ReadFpgaRegister(reg, &read);
        if (ok)
            *ok = read;
        if (reg == kCounterRegister && std::this_thread::get_id() != m_TestThread) {
            if (!read) {
                std::lock_guard<std::mutex> guard(m_Lock);
                m_Failed.push_back(now);
            }
            ++m_Reads;
        }
        return value;
    }
    int32_t CounterReads() const { return m_Reads.load(); }
    std::vector<uint32_t> FailedCounterReads() const
    {
        std::lock_guard<std::mutex> guard(m_Lock);
        return m_Failed;
    }

private:
    const std::thread::id m_TestThread = std::this_thread::get_id();
    mutable std::mutex m_Lock;
    std::vector<uint32_t> m_Failed;
    std::atomic<int32_t> m_Reads{0};
};

// One head on its own bridge and the camera object opened on it (made as
// the camera access layer makes it, on the given object when there is one).
struct LINKRIG {
    explicit LINKRIG(uint16_t productId, std::unique_ptr<CTestJ5Camera> made = std::make_unique<CTestJ5Camera>())
        : device(bench.Plug(productId, "A")), camera(bench.MakeCamera(productId, std::move(made)))
    {
        device->Frames().SetSize(kWidth, kHeight);
        EXPECT_EQ(camera->SelectAndOpen(0), 0);
    }
    CWatchdog watchdog{std::chrono::seconds(60)};
    CJ5Bench bench;
    std::shared_ptr<CSimFx3Device> device;
    std::unique_ptr<CTestJ5Camera> camera;
};

}  // namespace

TEST(RadUvaU3J5LinkConcurrency, AHeadLostWhileWaitingForATriggerIsReportedAndWakesTheWaitingCaller)
{
    const struct {
        const char* name;
        uint16_t productId;
        int32_t triggerMode;
        int32_t captureMode;
        bool unplug;  // else every vendor request fails, the head still on the bus
        bool beforeStart;
    } cases[] = {
        {"triggered, unplugged", 0x3100, 1, 2, true, false},
        {"triggered, requests failing", 0x3100, 1, 2, false, false},
        {"triggered, unplugged before the start", 0x3100, 1, 2, true, true},
        {"sensor trigger, unplugged", 0x3200, 1, 2, true, false},
        {"armed free run, unplugged", 0x33E0, 0, 0, true, false},
        {"armed free run, requests failing", 0x33E0, 0, 0, false, false},
    };
    for (const auto& c : cases) {
        auto made = std::make_unique<CCounterWatchCamera>();
        CCounterWatchCamera& watch = *made;
        LINKRIG rig(c.productId, std::move(made));
        std::unique_ptr<CTestJ5Camera>& camera = rig.camera;
        ASSERT_EQ(camera->SetExtTrigger(c.triggerMode, 1), 1) << c.name;
        ASSERT_EQ(camera->GetTriggerModeSet(), c.triggerMode) << c.name;
        const auto loseTheHead = [&] {
            if (c.unplug)
                rig.device->Unplug();
            else
                rig.device->SetFault(0, SIMFX3_STALL);
        };
        if (c.beforeStart)
            loseTheHead();
        ASSERT_EQ(camera->StartCapture(c.captureMode), 1) << c.name;
        // The thread polls the trigger counter; a caller waits for the frame.
        if (!c.beforeStart) {
            ASSERT_TRUE(Await([&] { return watch.CounterReads() > 0; }, "the capture thread's first counter read"))
                << c.name;
            ASSERT_EQ(camera->WaitForFrame(0), 2) << c.name;
        }
        std::atomic<int32_t> answer{0};
        std::thread waiter([&] { answer = camera->WaitForFrame(kWaiterMs); });
        if (!c.beforeStart)
            loseTheHead();
        // A thread that kept polling an unreadable counter would never tell
        // the caller: it fails the count long before any deadline.
        EXPECT_TRUE(Await([&] { return answer.load() != 0 || watch.FailedCounterReads().size() > kPollsUnreported; },
                          "the waiting caller's answer, or more than " + std::to_string(kPollsUnreported) +
                              " failed counter reads")) << c.name;
        const bool woken = answer.load() != 0;
        if (woken) {
            EXPECT_TRUE(Await([&] { return camera->IsCapturing() == 0; }, "the end of the capture thread")) << c.name;
            EXPECT_EQ(camera->WaitForFrame(0), 1) << c.name;
        }
        camera->StopCapture(1);  // ends a thread that kept polling, wakes a waiter the loss did not
        waiter.join();
        const std::vector<uint32_t> failed = watch.FailedCounterReads();
        ASSERT_TRUE(woken) << c.name << ": the waiting caller was not woken after " << failed.size()
                           << " failed counter reads";
        EXPECT_EQ(answer.load(), 1) << c.name;

        // Each failed read counts as a failed status read does, up to the
        // give-up at 5, each next one after a pause on the test clock.
        if (c.beforeStart) {
            EXPECT_LE(failed.size(), size_t(kGiveUpReads)) << c.name;
        } else {
            EXPECT_EQ(failed.size(), size_t(kGiveUpReads)) << c.name;
        }
        const auto hurried = std::adjacent_find(failed.begin(), failed.end(), [](uint32_t before, uint32_t next) {
            return next - before < kCounterRetryPauseMs;
        });
        EXPECT_TRUE(hurried == failed.end()) << c.name << ": failed read " << (hurried - failed.begin()) << " at "
                                         << *hurried << " ms of the test clock, the next at " << hurried[1] << " ms";
    }
}

TEST(RadUvaU3J5LinkConcurrency, TheCaptureThreadRunsAtTheLevelTheSharedCaptureLevelGives)
{
    // The test programs run without the right to real-time levels; this test
    // takes it back, so that a level the program asks for is granted (to
    // root) and shows.
    CRealTimeRight right;
    const THREADSCHEDULING expected = CaptureLevelOfANewThread();
    LINKRIG rig(0x3200, std::make_unique<CPolicyCamera>());
    CTestJ5Camera* camera = rig.camera.get();
    auto& sensor = dynamic_cast<CPolicySensor&>(*camera->Sensor());
    // The Q57 head's exposure goes through the capture thread, at its first
    // pass here; then its first read waits until the stop cancels it (a
    // thread at a real-time level that the simulated head answered at once
    // would never let go of its core).
    CSimFx3Device& head = *rig.device;
    sensor.m_OnExposure = [&head] { head.SetFault(FX3_EP_DATA_IN, SIMFX3_HOLD, 1); };
    EXPECT_EQ(camera->SetExposureTimeUs(300), 1);
    ASSERT_EQ(camera->StartCapture(0), 1);
    EXPECT_TRUE(Await([&] { return sensor.m_Policy.load() != -1; }, "the capture thread to apply the exposure"));
    EXPECT_EQ(camera->StopCapture(1), 1);
    EXPECT_EQ(sensor.m_Policy.load(), expected.policy) << "granted: " << expected.granted;
    EXPECT_EQ(sensor.m_Priority.load(), expected.priority) << "granted: " << expected.granted;
}

TEST(RadUvaU3J5LinkConcurrency, APayloadOfAnotherSizeThanTheFrameIsCountedLostAndTheNextWholeFrameIsShown)
{
    const struct {
        const char* name;
        int64_t payload;
    } cases[] = {
        {"none", 0},
        {"one row", kWidth},
        {"a byte short", int64_t(kJ5FrameBytes) - 1},
        {"a row long", int64_t(kJ5FrameBytes) + kWidth},
        {"more than the transfer buffer", 16 << 20},
    };
    LINKRIG rig(0x3100);
    CTestJ5Camera* camera = rig.camera.get();
    std::vector<uint8_t> frame(kJ5FrameBytes);
    for (const auto& c : cases) {
        rig.device->SetPayloadBytes(c.payload);
        ASSERT_EQ(camera->StartCapture(0), 1) << c.name;
        EXPECT_TRUE(WithinDeadline([&] { return camera->GetLostFrameCount() >= 3; })) << c.name;
        EXPECT_EQ(camera->WaitForFrame(0), 2) << c.name;  // nothing new, no error

        // Whole payloads again: the very next frames are whole and new.
        rig.device->SetPayloadBytes(-1);
        for (int32_t i = 0; i < 3; ++i) {
            ASSERT_EQ(WaitForAnswer(*camera), 3) << c.name << " " << i;
            camera->GetLatestFrame(frame.data(), 0, 0, 0, 1);
            EXPECT_GT(WholeFrameSequence(frame), 0u) << c.name << " " << i;
        }
        const uint32_t lost = camera->GetLostFrameCount();
        ASSERT_EQ(WaitForAnswer(*camera), 3) << c.name;
        EXPECT_EQ(camera->GetLostFrameCount(), lost) << c.name;
        EXPECT_EQ(camera->StopCapture(0), 1) << c.name;
    }
}

TEST(RadUvaU3J5LinkConcurrency, ASnapshotTakesOnlyAWholeFrame)
{
    LINKRIG rig(0x3100);
    CTestJ5Camera* camera = rig.camera.get();
    std::vector<uint8_t> frame(kJ5FrameBytes);
    ASSERT_EQ(camera->SnapShot(), 0);
    ASSERT_EQ(camera->SnapShotToBuffer(frame.data(), 0, 0, 0, 1), 0);
    const uint32_t whole = WholeFrameSequence(frame);
    ASSERT_GT(whole, 0u);

    // One row a frame: slot 0 keeps the whole frame it had and the error says none came.
    rig.device->SetPayloadBytes(kWidth);
    camera->SnapShot();
    EXPECT_EQ(camera->WaitForFrame(0), 1);
    std::fill(frame.begin(), frame.end(), uint8_t(0));
    camera->SnapShotToBuffer(frame.data(), 0, 0, 0, 1);
    EXPECT_EQ(WholeFrameSequence(frame), whole);
}

TEST(RadUvaU3J5LinkConcurrency, TheBusServesTheWindowWhileTheHeadMakesTheCaptureThreadsFrame)
{
    LINKRIG rig(0x3100);
    CTestJ5Camera* camera = rig.camera.get();
    ASSERT_EQ(camera->StartCapture(0), 1);
    ASSERT_EQ(WaitForAnswer(*camera), 3);
    // A long exposure: the capture thread's poll waits for its frame.
    rig.device->Frames().Hold(true);
    ASSERT_TRUE(WithinDeadline([&] { return rig.device->Frames().Waiting() > 0; }));
    int32_t ok = 0;
    camera->ReadFpgaRegister(17, &ok);
    EXPECT_EQ(ok, 1);
    EXPECT_GT(rig.device->Frames().Waiting(), 0);  // served while the frame was under way
    rig.device->Frames().Hold(false);
    EXPECT_EQ(WaitForAnswer(*camera), 3);
    EXPECT_EQ(camera->StopCapture(1), 1);
}
