// The MP4 writer: files the media framework's own demuxer and decoder read
// back upright and in order, each frame at the time it was handed over and
// the file as long as the recording, refusals that never wait, encoder
// choice, a full disk, and encoding threads that run below the program's
// priority and end with the file.
#include "media/Mp4Writer.h"
#include "platform/WideText.h"
#include "tests/support/Await.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/Sanitized.h"
#include "tests/support/SkipReason.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VideoReader.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// A writer that gives the encoder as long to finish a file as a sanitized
// build needs of it: the program's own limit stretched as the tests' waits.
class CPatientMp4Writer : public CMp4Writer {
public:
    CPatientMp4Writer() { SetFinishTimeoutMs(30000 * zmtest::kSanitizerSlowdown); }
};

// A frame whose upper half has the grey level of its number and whose
// lower half is dark, as a bottom-up 32-bit image (or 24-bit).
std::vector<uint8_t> NumberedFrame(int32_t number, int32_t width, int32_t height, int32_t bytesPerPixel = 4)
{
    const int32_t stride = (width * bytesPerPixel + 3) / 4 * 4;
    std::vector<uint8_t> pixels(size_t(stride) * size_t(height), 0);
    for (int32_t row = 0; row < height; ++row) {
        const uint8_t level = row < height / 2 ? uint8_t(60 + 15 * number) : uint8_t(20);
        uint8_t* line = pixels.data() + size_t(height - 1 - row) * size_t(stride);
        for (int32_t x = 0; x < width * bytesPerPixel; ++x)
            line[x] = level;
    }
    return pixels;
}

// Mean of one colour over picture rows [top, bottom) of a decoded BGRx frame.
double MeanLevel(const zmtest::VIDEOCONTENT& video, size_t frame, int32_t top, int32_t bottom)
{
    double sum = 0;
    for (int32_t row = top; row < bottom; ++row)
        for (int32_t x = 0; x < video.Width; ++x)
            sum += video.Frames[frame].Pixels[size_t(row) * size_t(video.Stride) + size_t(4 * x + 1)];
    return sum / (double(bottom - top) * video.Width);
}

void ExpectNumberedFrames(const zmtest::VIDEOCONTENT& video, size_t count)
{
    ASSERT_EQ(video.Frames.size(), count);
    for (size_t i = 0; i < count; ++i) {
        EXPECT_NEAR(MeanLevel(video, i, 8, video.Height / 2 - 8), 60 + 15 * double(i), 6) << "frame " << i;
        EXPECT_NEAR(MeanLevel(video, i, video.Height / 2 + 8, video.Height - 8), 20, 6) << "frame " << i;
    }
}

// Queues a frame as a display thread at the frame rate would: a refusal of
// a full queue is retried a little later (bounded).
int32_t Push(CMp4Writer& writer, const uint8_t* pixels, int32_t rowLength, int32_t bytesPerPixel = 4,
             uint64_t opening = 0)
{
    for (int attempt = 0; attempt < 2000; ++attempt) {
        if (writer.WriteFrame(pixels, rowLength, bytesPerPixel, opening))
            return 1;
        if (writer.GetError() != 0 || !writer.IsOpen())
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
}

// The text of a thread's stat file; empty when the thread has ended, also
// between the file's opening and its reading (the read then fails with
// ESRCH, which a stream would throw as an exception).
std::string ThreadStat(const std::filesystem::path& task)
{
    const int file = ::open((task / "stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return {};
    std::string stat(1024, '\0');
    const ssize_t got = ::read(file, stat.data(), stat.size());
    ::close(file);
    stat.resize(got > 0 ? size_t(got) : 0);
    return stat;
}

// Nice values of the threads of this process, from /proc.
std::vector<int> ThreadNiceValues()
{
    std::vector<int> values;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        const std::string stat = ThreadStat(task.path());
        const size_t nameEnd = stat.rfind(')');
        if (nameEnd == std::string::npos)
            continue;  // the thread ended meanwhile
        // After the name: state (field 3) ... nice (field 19).
        std::istringstream fields(stat.substr(nameEnd + 2));
        std::string field;
        for (int i = 3; i <= 19 && fields >> field; ++i)
            if (i == 19)
                values.push_back(std::stoi(field));
    }
    return values;
}

size_t ThreadsAbove(int nice)
{
    const auto values = ThreadNiceValues();
    return size_t(std::count_if(values.begin(), values.end(), [nice](int value) { return value > nice; }));
}

// While it lives, GLib's shared pool keeps no idle thread: whatever is
// handed to the pool starts a new thread there, from the thread that hands
// it over, and inherits that thread's priority.
class CNoIdlePoolThreads {
public:
    CNoIdlePoolThreads() : m_Unused(g_thread_pool_get_max_unused_threads())
    {
        g_thread_pool_set_max_unused_threads(0);
        g_thread_pool_stop_unused_threads();
    }
    ~CNoIdlePoolThreads() { g_thread_pool_set_max_unused_threads(m_Unused); }
    CNoIdlePoolThreads(const CNoIdlePoolThreads&) = delete;
    CNoIdlePoolThreads& operator=(const CNoIdlePoolThreads&) = delete;

private:
    const gint m_Unused;
};

class Mp4WriterTest : public ::testing::Test {
protected:
    std::u16string Path(const char* name) const { return FromUtf8(m_Folder / name); }
    CTempFolder m_Folder;
};

// Frames handed over at uneven times (a camera that slows, two frames in
// one millisecond, a clock that wraps) keep them: the first is shown
// from the opening, each later one from its own time, the last until the
// finish, and the file lasts from the opening to the finish.
TEST_F(Mp4WriterTest, FramesReadBackUprightInOrderAtTheTimesTheyCame)
{
    const int32_t width = 160, height = 120;
    CFakeClock clock(4294967296u - 3000);  // the clock wraps 3 s in
    CPatientMp4Writer writer;
    ASSERT_TRUE(writer.Open(Path("a.mp4").c_str(), width, height, 7.9, 8000000, 0));
    EXPECT_TRUE(writer.IsOpen());
    EXPECT_EQ(writer.GetEncoderName(), "x264enc");
    // Milliseconds after the opening at which each frame is handed over,
    // and where it is expected in the file.
    struct FRAME {
        uint32_t HandedOver;
        int64_t ShownMs;
    } frames[] = {
        {40, 0},      // the first: from the opening
        {167, 167},   // 7.9 frames a second
        {293, 293},
        {420, 420},
        {1420, 1420},  // slowed to one a second
        {1420, 1421},  // in the same millisecond: a millisecond on
        {3420, 3420},  // and to one in two seconds
        {5420, 5420},
    };
    const uint32_t opened = clock.Now();
    for (size_t i = 0; i < std::size(frames); ++i) {
        clock.Set(opened + frames[i].HandedOver);
        // 32-bit, 24-bit and 8-bit sources alike.
        const int32_t bytes = i % 3 == 0 ? 4 : i % 3 == 1 ? 3 : 1;
        const auto pixels = NumberedFrame(int32_t(i), width, height, bytes);
        const int32_t stride = (width * bytes + 3) / 4 * 4;
        ASSERT_EQ(Push(writer, pixels.data(), stride, bytes), 1) << i;
    }
    EXPECT_EQ(writer.GetFrameCount(), uint64_t(std::size(frames)));
    const int64_t finishedMs = 6100;
    clock.Set(opened + uint32_t(finishedMs));
    EXPECT_TRUE(writer.Finalize());
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_TRUE(writer.Finalize());  // closed: nothing to do

    const auto video = zmtest::ReadVideoFile(m_Folder / "a.mp4", "BGRx");
    ASSERT_TRUE(video.Ok) << video.Error;
    EXPECT_EQ(video.Width, width);
    EXPECT_EQ(video.Height, height);
    ExpectNumberedFrames(video, std::size(frames));
    const double ms = 1e6, muxerTick = 1e5;  // the muxer keeps tenths of a millisecond
    for (size_t i = 0; i < video.Frames.size(); ++i) {
        const int64_t endMs = i + 1 < std::size(frames) ? frames[i + 1].ShownMs : finishedMs;
        EXPECT_NEAR(double(video.Frames[i].Pts), frames[i].ShownMs * ms, muxerTick) << i;
        EXPECT_NEAR(double(video.Frames[i].Duration), (endMs - frames[i].ShownMs) * ms, muxerTick) << i;
    }
    EXPECT_NEAR(double(video.Duration), finishedMs * ms, muxerTick);
}

TEST_F(Mp4WriterTest, TopDownRowsGoInAsTheyAre)
{
    const int32_t width = 160, height = 120;
    CPatientMp4Writer writer;
    ASSERT_TRUE(writer.Open(Path("t.mp4").c_str(), width, height, 10, 8000000, 0));
    // A negative row length walks a top-down image from its first row.
    for (int32_t i = 0; i < 3; ++i) {
        auto pixels = NumberedFrame(i, width, height);
        std::vector<uint8_t> topDown(pixels.size());
        for (int32_t row = 0; row < height; ++row)
            std::memcpy(topDown.data() + size_t(row) * width * 4, pixels.data() + size_t(height - 1 - row) * width * 4,
                        size_t(width) * 4);
        ASSERT_EQ(Push(writer, topDown.data(), -width * 4), 1);
    }
    ASSERT_TRUE(writer.Finalize());
    const auto video = zmtest::ReadVideoFile(m_Folder / "t.mp4", "BGRx");
    ASSERT_TRUE(video.Ok) << video.Error;
    ExpectNumberedFrames(video, 3);
}

TEST_F(Mp4WriterTest, OpenRefusesAndLeavesNoFile)
{
    CPatientMp4Writer writer;
    EXPECT_FALSE(writer.Open(nullptr, 16, 16, 30, 8000000, 0));
    EXPECT_FALSE(writer.Open(Path("z.mp4").c_str(), 0, 16, 30, 8000000, 0));
    EXPECT_FALSE(writer.Open(Path("z.mp4").c_str(), 16, 0, 30, 8000000, 0));
    EXPECT_FALSE(writer.Open(Path("z.mp4").c_str(), 16, 16, -1.0, 8000000, 0));
    EXPECT_FALSE(writer.Open(Path("z.mp4").c_str(), 16, 16, std::nan(""), 8000000, 0));
    EXPECT_FALSE(writer.Open(Path("z.mp4").c_str(), 16, 16, HUGE_VAL, 8000000, 0));
    EXPECT_FALSE(std::filesystem::exists(m_Folder / "z.mp4"));
    EXPECT_FALSE(writer.Open(Path("missing/z.mp4").c_str(), 16, 16, 30, 8000000, 0));
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(writer.WriteFrame(NumberedFrame(0, 16, 16).data(), 64), 0);

    // A rate not measured yet: the frames carry their own times.
    ASSERT_TRUE(writer.Open(Path("o.mp4").c_str(), 16, 16, 0.0, 8000000, 0));
    EXPECT_FALSE(writer.Open(Path("p.mp4").c_str(), 16, 16, 30, 8000000, 0));  // already open
    EXPECT_EQ(writer.WriteFrame(nullptr, 64), 0);
    EXPECT_TRUE(writer.Finalize());
}

TEST_F(Mp4WriterTest, HardwareEncodersThatDoNotStartFallBackToSoftware)
{
    CPatientMp4Writer writer;
    // One that does not exist, one that exists but is no encoder.
    writer.SetHardwareEncoders({"zmnosuchh264enc", "fakesink"});
    ASSERT_TRUE(writer.Open(Path("h.mp4").c_str(), 64, 48, 30, 8000000, 1));
    EXPECT_EQ(writer.GetEncoderName(), "x264enc");
    EXPECT_EQ(writer.WriteFrame(NumberedFrame(0, 64, 48).data(), 256), 1);
    EXPECT_TRUE(writer.Finalize());
    EXPECT_FALSE(CMp4Writer::DefaultHardwareEncoders().empty());
}

TEST_F(Mp4WriterTest, AFullQueueRefusesFramesWithoutWaiting)
{
    const int32_t width = 1280, height = 720;
    CFakeClock clock(30000);
    CPatientMp4Writer writer;
    // At 1 frame per second the queue holds two frames.
    ASSERT_TRUE(writer.Open(Path("q.mp4").c_str(), width, height, 1, 8000000, 0));
    std::mt19937 noise(7);
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (auto& byte : pixels)
        byte = uint8_t(noise());
    std::vector<double> acceptedAt;  // seconds after the opening
    int32_t refused = 0;
    for (int32_t i = 0; i < 40; ++i) {
        clock.Set(30000 + uint32_t(i) * 1000);
        if (writer.WriteFrame(pixels.data(), width * 4))
            acceptedAt.push_back(i);
        else
            ++refused;
    }
    EXPECT_GT(refused, 0);
    EXPECT_EQ(writer.GetFrameCount(), uint64_t(acceptedAt.size()));
    EXPECT_EQ(writer.GetError(), 0);
    clock.Set(30000 + 40 * 1000);
    ASSERT_TRUE(writer.Finalize());
    const auto video = zmtest::ReadVideoFile(m_Folder / "q.mp4", "BGRx");
    ASSERT_TRUE(video.Ok) << video.Error;
    ASSERT_EQ(video.Frames.size(), acceptedAt.size());
    // A refused frame leaves the one before it on until the next one taken;
    // the file still lasts the whole 40 s.
    for (size_t i = 0; i < video.Frames.size(); ++i)
        EXPECT_NEAR(double(video.Frames[i].Pts), acceptedAt[i] * 1e9, 1e6);
    EXPECT_NEAR(double(video.Duration), 40e9, 1e6);
}

TEST_F(Mp4WriterTest, AFrameHandedOverWhileTheFileIsFinishedIsRefusedAtOnce)
{
    const int32_t width = 1280, height = 720;
    CFakeClock clock(90000);
    CPatientMp4Writer writer;
    ASSERT_TRUE(writer.Open(Path("f.mp4").c_str(), width, height, 30, 8000000, 0));
    std::mt19937 noise(5);
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (auto& byte : pixels)
        byte = uint8_t(noise());
    // A second of noise frames at 30 a second waiting: finishing takes a
    // while.
    int32_t accepted = 0;
    while (accepted < 60 && writer.WriteFrame(pixels.data(), width * 4)) {
        ++accepted;
        clock.Advance(33);
    }
    std::atomic<bool> finished{false};
    bool finishedWell = false;
    std::thread finisher([&] {
        finishedWell = writer.Finalize();
        finished = true;
    });
    EXPECT_TRUE(zmtest::Await([&] { return !writer.IsOpen() || finished; }, "the start of the finish"));
    // The finish has begun: the display thread's next frame returns while
    // the file is still being finished.
    EXPECT_EQ(writer.WriteFrame(pixels.data(), width * 4), 0);
    EXPECT_FALSE(finished.load());
    finisher.join();
    EXPECT_TRUE(finishedWell);
    EXPECT_EQ(writer.GetError(), 0);
    const auto video = zmtest::ReadVideoFile(m_Folder / "f.mp4", "BGRx");
    ASSERT_TRUE(video.Ok) << video.Error;
    EXPECT_EQ(video.Frames.size(), size_t(accepted));
}

// A frame made for a file finished since is refused, also when the writer
// has opened its next file meanwhile at a larger size: that file keeps its
// own frames only.
TEST_F(Mp4WriterTest, AFrameMadeForAFinishedFileIsRefusedByTheNext)
{
    CPatientMp4Writer writer;
    ASSERT_TRUE(writer.Open(Path("s1.mp4").c_str(), 16, 16, 10, 8000000, 0));
    const uint64_t first = writer.GetOpening();
    EXPECT_NE(first, 0u);
    const std::vector<uint8_t> small = NumberedFrame(9, 16, 16);
    ASSERT_TRUE(writer.Finalize());
    EXPECT_EQ(writer.GetOpening(), 0u);
    const int32_t width = 64, height = 48;
    ASSERT_TRUE(writer.Open(Path("s2.mp4").c_str(), width, height, 10, 8000000, 0));
    const uint64_t second = writer.GetOpening();
    EXPECT_NE(second, first);
    EXPECT_EQ(writer.WriteFrame(small.data(), 16 * 4, 4, first), 0);
    EXPECT_EQ(writer.GetFrameCount(), 0u);
    const std::vector<uint8_t> own = NumberedFrame(0, width, height);
    ASSERT_EQ(Push(writer, own.data(), width * 4, 4, second), 1);
    ASSERT_TRUE(writer.Finalize());
    const auto video = zmtest::ReadVideoFile(m_Folder / "s2.mp4", "BGRx");
    ASSERT_TRUE(video.Ok) << video.Error;
    ExpectNumberedFrames(video, 1);
}

TEST_F(Mp4WriterTest, AFullDiskMarksTheWriterAndKeepsWhatWasIndexed)
{
    const int32_t width = 320, height = 240;
    CFakeClock clock(60000);
    CPatientMp4Writer writer;
    writer.SetFinishTimeoutMs(10000);
    std::mt19937 noise(3);
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    bool finished = true;
    {
        // The muxer reserves about 3 MB for its index first.
        zmtest::CFileSizeLimit limit(9 * 1024 * 1024);
        ASSERT_TRUE(writer.Open(Path("d.mp4").c_str(), width, height, 10, 8000000, 0));
        // Noise frames at 10 a second and 8 Mbit/s: about 100 KB each, so
        // the limit is reached after a few seconds of stream time, in which
        // the index was written into the file a few times.
        for (int32_t i = 0; i < 600 && writer.GetError() == 0; ++i) {
            for (auto& byte : pixels)
                byte = uint8_t(noise());
            clock.Advance(100);
            Push(writer, pixels.data(), width * 4);
        }
        finished = writer.Finalize();
    }
    EXPECT_FALSE(finished);
    EXPECT_NE(writer.GetError(), 0);
    EXPECT_FALSE(writer.IsOpen());
    const auto video = zmtest::ReadVideoFile(m_Folder / "d.mp4", "BGRx");
    EXPECT_GE(video.Frames.size(), 10u) << video.Error;
}

TEST_F(Mp4WriterTest, EncodingRunsBelowTheCallersPriorityAndEndsWithTheFile)
{
    const int own = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
    if (own >= 19)
        ZM_SKIP(MachineLacks) << "a priority below the tests' own (they run at the lowest)";
    // What the recording hands to GLib's shared pool runs on a thread
    // started from its own (a user's account cannot raise a lowered thread's
    // priority again); earlier writers left no lowered thread either.
    const CNoIdlePoolThreads noIdleThreads;
    ASSERT_TRUE(zmtest::Await([own] { return ThreadsAbove(own) == 0; }, "no thread running lowered"));
    const int32_t width = 320, height = 240;
    CPatientMp4Writer writer;
    ASSERT_TRUE(writer.Open(Path("n.mp4").c_str(), width, height, 30, 8000000, 0));
    for (int32_t i = 0; i < 10; ++i)
        ASSERT_EQ(Push(writer, NumberedFrame(i % 8, width, height).data(), width * 4), 1) << i;
    // The streaming threads and the encoder's own workers, all lowered, once
    // the pipeline has started (it starts on its own time); the caller keeps
    // its priority.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ThreadsAbove(own) < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(ThreadsAbove(own), 2u);
    EXPECT_EQ(::getpriority(PRIO_PROCESS, id_t(::gettid())), own);
    ASSERT_TRUE(writer.Finalize());
    // No lowered thread is left to serve anything else.
    EXPECT_EQ(ThreadsAbove(own), 0u);
    const auto video = zmtest::ReadVideoFile(m_Folder / "n.mp4", "BGRx");
    ASSERT_TRUE(video.Ok) << video.Error;
    EXPECT_EQ(video.Frames.size(), 10u);
}

}  // namespace
