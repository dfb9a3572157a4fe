#pragma once
// The sensor of a simulated camera: a producer thread that makes frames at
// the set rate (or one per trigger in trigger mode). Every row of a frame
// begins with the frame's sequence number (32 bits, little-endian), the rest
// of the row is the pixel level, exposure x gain clamped to the bit depth.
// Readers wait for a frame newer than the one they saw, as the drivers'
// frame waits do.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace zmtest {

// Answers of a frame wait, as the drivers give them.
enum : int32_t {
    SIMWAIT_ERROR = 1,
    SIMWAIT_NONE = 2,
    SIMWAIT_FRAME = 3,
};

// The newest frame as a reader took it.
struct SIMNEWEST {
    uint32_t sequence = 0;  // 0 when there is none yet
    // Frames of one generation differ only in their sequence stamps (the
    // first 4 bytes of every row): a copy of one becomes another by its
    // stamps alone. 0 for none (the blank frame of a start, not yet made).
    uint64_t pixels = 0;
    size_t bytes = 0;  // copied
};

class CSimFrameSource {
public:
    CSimFrameSource() = default;
    ~CSimFrameSource();
    CSimFrameSource(const CSimFrameSource&) = delete;
    CSimFrameSource& operator=(const CSimFrameSource&) = delete;

    // Geometry and timing; taken at the next start.
    void SetSize(int32_t width, int32_t height);
    void SetDepth(int32_t bits);  // 8 or 16
    void SetFrameRate(int32_t fps);
    int32_t Width() const;
    int32_t Height() const;
    size_t FrameBytes() const;

    // The sensor's exposure and gain registers, as written last.
    void SetExposure(double value);
    void SetGain(double value);
    double Exposure() const;
    double Gain() const;
    uint32_t Level() const;
    // Exposure and gain back at their power-on values (100 and 1), as after
    // the power came back.
    void PowerOnExposureAndGain();
    // The scene before the sensor, from the next frame on: 0 (at first), an
    // even field at the level; n > 0, squares of n x n pixels, those whose
    // column and row of squares add up to an odd number at a quarter of the
    // level.
    void SetScene(int32_t square);

    // Frames at once: in trigger mode each trigger makes its frame on the
    // caller's thread, and no producer thread is started (for callers on one
    // thread, such as a fuzz target that makes a device per input).
    void SetFramesAtOnce(bool on);

    // Starts producing; false when it already runs.
    bool Start();
    void Stop();
    bool IsRunning() const;

    // On: frames come one per Trigger(). Off: continuous again, and a wait
    // pending for a triggered frame returns SIMWAIT_NONE.
    void SetTriggerMode(bool on);
    void Trigger();
    // The camera went away: every wait answers SIMWAIT_ERROR.
    void Unplug();
    // Plugged in again: frames come after the next start, the sequence
    // going on from where it stopped.
    void Replug();
    bool IsUnplugged() const;
    // A fixed answer of every wait (0: the real one).
    void SetForcedWaitAnswer(int32_t answer);
    // Held, the sensor makes no frame (a long exposure) until let go.
    void Hold(bool held);
    // Readers in WaitNewer now.
    int32_t Waiting() const;
    // Waits that ran out their time: no frame came, and nothing ended them.
    uint32_t TimedOutWaits() const;

    // Waits up to ms for a frame newer than `seen`; on SIMWAIT_FRAME `seen`
    // becomes its sequence number.
    int32_t WaitNewer(uint32_t& seen, uint32_t ms);
    // Copies the newest frame (at most `bytes`) and marks it taken in
    // `seen`; its sequence number, 0 when there is none yet.
    uint32_t CopyNewest(void* buffer, size_t bytes, uint32_t& seen) const;
    // The same with the frame's pixel generation and the bytes copied; with
    // no buffer nothing is copied.
    SIMNEWEST TakeNewest(void* buffer, size_t bytes, uint32_t& seen) const;
    uint32_t Sequence() const;
    // Frames made in the last whole second, as a driver measures its rate;
    // 0 before the first second and once the frames stop.
    double MeasuredRate() const;

private:
    void Run();
    void Produce();
    void CountFrame();

    mutable std::mutex m_Lock;
    std::condition_variable m_Changed;
    int32_t m_Width = 64;
    int32_t m_Height = 48;
    int32_t m_Depth = 8;
    int32_t m_Fps = 200;
    static constexpr double kPowerOnExposure = 100.0;
    static constexpr double kPowerOnGain = 1.0;
    double m_Exposure = kPowerOnExposure;
    double m_Gain = kPowerOnGain;
    bool m_Running = false;
    bool m_Trigger = false;
    bool m_AtOnce = false;
    int32_t m_PendingTriggers = 0;
    uint32_t m_ReleaseCount = 0;  // trigger mode turned off this often
    bool m_Unplugged = false;
    int32_t m_ForcedAnswer = 0;
    bool m_Held = false;
    int32_t m_Waiting = 0;
    uint32_t m_TimedOut = 0;
    uint32_t m_Sequence = 0;
    std::vector<uint8_t> m_Frame;
    int64_t m_FrameLevel = -1;  // level of m_Frame's pixels, -1 before the first frame
    int32_t m_Scene = 0;        // the square of the scene, 0 for an even field
    int32_t m_FrameScene = 0;   // the scene of m_Frame's pixels
    uint64_t m_Pixels = 0;      // generation of m_Frame's pixels, new whenever they change
    std::chrono::steady_clock::time_point m_RateStart{};  // the second being counted
    int32_t m_RateFrames = 0;                              // frames of that second
    int32_t m_LastRate = 0;                                // frames of the second before
    std::thread m_Thread;
};

}  // namespace zmtest
