/*
 * Makes numbered test frames in memory and hands the newest one to readers. Frames come from a
 * producer thread, at the set rate or one per trigger, or straight from the triggering call when
 * frames are made at once. Size and depth are to be set before Start, which sizes the one frame
 * buffer that production then fills in place. Readers wait until the sequence number passes the
 * one they last saw, then copy the buffer. One lock guards all this state, and one condition
 * variable wakes both producer and readers.
 */
#include "tests/support/SimFrameSource.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace zmtest {

CSimFrameSource::~CSimFrameSource()
{
    Stop();
}

void CSimFrameSource::SetSize(int32_t width, int32_t height)
{
    std::lock_guard lock(m_Lock);
    // The four-pixel minimum leaves room for the 4-byte sequence stamp in each row, even at one
    // byte a pixel.
    m_Width = std::max(width, 4);
    m_Height = std::max(height, 1);
}

void CSimFrameSource::SetDepth(int32_t bits)
{
    std::lock_guard lock(m_Lock);
    // Only whole-byte pixels are made, so 12 bits, for example, is stored as 16.
    m_Depth = bits > 8 ? 16 : 8;
}

void CSimFrameSource::SetFrameRate(int32_t fps)
{
    std::lock_guard lock(m_Lock);
    m_Fps = std::max(fps, 1);
}

int32_t CSimFrameSource::Width() const
{
    std::lock_guard lock(m_Lock);
    return m_Width;
}

int32_t CSimFrameSource::Height() const
{
    std::lock_guard lock(m_Lock);
    return m_Height;
}

size_t CSimFrameSource::FrameBytes() const
{
    std::lock_guard lock(m_Lock);
    return size_t(m_Width) * size_t(m_Height) * size_t(m_Depth / 8);
}

void CSimFrameSource::SetExposure(double value)
{
    std::lock_guard lock(m_Lock);
    m_Exposure = value;
}

void CSimFrameSource::SetScene(int32_t square)
{
    std::lock_guard lock(m_Lock);
    m_Scene = std::max(square, 0);
}

void CSimFrameSource::SetGain(double value)
{
    std::lock_guard lock(m_Lock);
    m_Gain = value;
}

double CSimFrameSource::Exposure() const
{
    std::lock_guard lock(m_Lock);
    return m_Exposure;
}

double CSimFrameSource::Gain() const
{
    std::lock_guard lock(m_Lock);
    return m_Gain;
}

void CSimFrameSource::PowerOnExposureAndGain()
{
    std::lock_guard lock(m_Lock);
    m_Exposure = kPowerOnExposure;
    m_Gain = kPowerOnGain;
}

uint32_t CSimFrameSource::Level() const
{
    std::lock_guard lock(m_Lock);
    const double largest = m_Depth == 16 ? 65535.0 : 255.0;
    return uint32_t(std::clamp(m_Exposure * m_Gain, 0.0, largest));
}

void CSimFrameSource::SetFramesAtOnce(bool on)
{
    std::lock_guard lock(m_Lock);
    m_AtOnce = on;
}

bool CSimFrameSource::Start()
{
    std::lock_guard lock(m_Lock);
    if (m_Running || m_Unplugged)
        return false;
    m_Running = true;
    m_Frame.assign(size_t(m_Width) * size_t(m_Height) * size_t(m_Depth / 8), 0);
    // No real level is negative, so the first frame after a start repaints the zeroed buffer
    // instead of only stamping it. The sequence number is not reset and runs on from the last
    // start.
    m_FrameLevel = -1;
    if (!(m_AtOnce && m_Trigger))
        m_Thread = std::thread(&CSimFrameSource::Run, this);
    return true;
}

void CSimFrameSource::Stop()
{
    {
        std::lock_guard lock(m_Lock);
        m_Running = false;
    }
    // The lock is already dropped here: Run needs it to wake and see the flag, so joining while
    // holding it would deadlock.
    m_Changed.notify_all();
    if (m_Thread.joinable())
        m_Thread.join();
}

bool CSimFrameSource::IsRunning() const
{
    std::lock_guard lock(m_Lock);
    return m_Running;
}

void CSimFrameSource::SetTriggerMode(bool on)
{
    {
        std::lock_guard lock(m_Lock);
        // Leaving trigger mode moves this count, which ends the waits in progress without a frame.
        if (m_Trigger && !on)
            ++m_ReleaseCount;
        m_Trigger = on;
        // A start with at-once triggers made no thread. The joinable test matters because
        // assigning to a thread that is still joinable terminates the program.
        if (!on && m_Running && !m_Thread.joinable())
            m_Thread = std::thread(&CSimFrameSource::Run, this);  // continuous frames need their producer
    }
    m_Changed.notify_all();
}

void CSimFrameSource::Trigger()
{
    {
        std::lock_guard lock(m_Lock);
        // With no producer thread, the frame is made on the caller's thread and is ready when this
        // returns. Otherwise the trigger is counted, and Run uses up one count per triggered
        // frame.
        if (m_AtOnce && m_Trigger && m_Running && !m_Held && !m_Thread.joinable())
            Produce();
        else
            ++m_PendingTriggers;
    }
    m_Changed.notify_all();
}

void CSimFrameSource::Unplug()
{
    {
        std::lock_guard lock(m_Lock);
        // Set before stopping, so that waiting readers wake to an error; Start then refuses until
        // Replug.
        m_Unplugged = true;
    }
    m_Changed.notify_all();
    Stop();
}

void CSimFrameSource::Replug()
{
    std::lock_guard lock(m_Lock);
    m_Unplugged = false;
}

bool CSimFrameSource::IsUnplugged() const
{
    std::lock_guard lock(m_Lock);
    return m_Unplugged;
}

void CSimFrameSource::SetForcedWaitAnswer(int32_t answer)
{
    std::lock_guard lock(m_Lock);
    m_ForcedAnswer = answer;
}

void CSimFrameSource::Hold(bool held)
{
    {
        std::lock_guard lock(m_Lock);
        m_Held = held;
    }
    m_Changed.notify_all();
}

int32_t CSimFrameSource::Waiting() const
{
    std::lock_guard lock(m_Lock);
    return m_Waiting;
}

uint32_t CSimFrameSource::TimedOutWaits() const
{
    std::lock_guard lock(m_Lock);
    return m_TimedOut;
}

// Waits up to ms for a frame newer than seen, which moves only when a frame is reported.
// Unplugging outranks a release, and a release outranks a new frame. A forced answer returns at
// once and counts neither as waiting nor as timed out.
int32_t CSimFrameSource::WaitNewer(uint32_t& seen, uint32_t ms)
{
    std::unique_lock lock(m_Lock);
    if (m_ForcedAnswer)
        return m_ForcedAnswer;
    const uint32_t releases = m_ReleaseCount;
    ++m_Waiting;
    if (!m_Changed.wait_for(lock, std::chrono::milliseconds(ms),
                            [&] { return m_Unplugged || m_Sequence > seen || m_ReleaseCount != releases; }))
        ++m_TimedOut;
    --m_Waiting;
    if (m_Unplugged)
        return SIMWAIT_ERROR;
    if (m_ReleaseCount != releases)
        return SIMWAIT_NONE;
    if (m_Sequence > seen) {
        seen = m_Sequence;
        return SIMWAIT_FRAME;
    }
    return SIMWAIT_NONE;
}

uint32_t CSimFrameSource::CopyNewest(void* buffer, size_t bytes, uint32_t& seen) const
{
    return buffer ? TakeNewest(buffer, bytes, seen).sequence : 0;
}

SIMNEWEST CSimFrameSource::TakeNewest(void* buffer, size_t bytes, uint32_t& seen) const
{
    std::lock_guard lock(m_Lock);
    SIMNEWEST newest;
    // Before the first frame there is nothing to copy, and seen stays as it was.
    if (m_Sequence == 0)
        return newest;
    if (buffer) {
        newest.bytes = std::min(bytes, m_Frame.size());
        std::memcpy(buffer, m_Frame.data(), newest.bytes);
    }
    seen = std::max(seen, m_Sequence);
    newest.sequence = m_Sequence;
    // After a restart the buffer is blank until a frame is made, so it reports 0 rather than the
    // count of an earlier painting.
    newest.pixels = m_FrameLevel < 0 ? 0 : m_Pixels;
    return newest;
}

uint32_t CSimFrameSource::Sequence() const
{
    std::lock_guard lock(m_Lock);
    return m_Sequence;
}

double CSimFrameSource::MeasuredRate() const
{
    std::lock_guard lock(m_Lock);
    const auto now = std::chrono::steady_clock::now();
    if (!m_Running || now - m_RateStart >= std::chrono::seconds(2))
        return 0.0;
    // Within the first second of a window the previous window's count is the steadier answer. With
    // 30 frames counted and none since, 1.2 s gives 30 and 2 s gives 0.
    return now - m_RateStart >= std::chrono::seconds(1) ? double(m_RateFrames) : double(m_LastRate);
}

void CSimFrameSource::CountFrame()
{
    // Called with the lock held.
    const auto now = std::chrono::steady_clock::now();
    if (now - m_RateStart >= std::chrono::seconds(1)) {
        // A window that lasted two seconds or more holds a gap, so its count is no rate per
        // second.
        m_LastRate = now - m_RateStart < std::chrono::seconds(2) ? m_RateFrames : 0;
        m_RateStart = now;
        m_RateFrames = 0;
    }
    ++m_RateFrames;
}

void CSimFrameSource::Produce()
{
    // Called with the lock held.
    CountFrame();
    const double largest = m_Depth == 16 ? 65535.0 : 255.0;
    const uint32_t level = uint32_t(std::clamp(m_Exposure * m_Gain, 0.0, largest));
    const uint32_t sequence = m_Sequence + 1;
    const size_t pixelBytes = size_t(m_Depth / 8);
    const size_t rowBytes = size_t(m_Width) * pixelBytes;
    // The pixels keep the level of the frame before unless it or the scene
    // changed: only the stamps are new (large frames at full rate).
    const bool sameLevel = m_FrameLevel == int64_t(level) && m_FrameScene == m_Scene;
    for (int32_t y = 0; y < m_Height; ++y) {
        uint8_t* row = m_Frame.data() + size_t(y) * rowBytes;
        for (size_t x = 0; !sameLevel && x < rowBytes; x += pixelBytes) {
            // Squares of m_Scene pixels alternate between full and quarter level: with 8, pixel 8
            // of row 0 gives 1 + 0, odd, so level 200 becomes 50.
            const bool shaded = m_Scene > 0 && ((int32_t(x / pixelBytes) / m_Scene + y / m_Scene) & 1) != 0;
            const uint32_t value = shaded ? level / 4 : level;
            row[x] = uint8_t(value & 0xFF);
            if (pixelBytes == 2)
                row[x + 1] = uint8_t(value >> 8);
        }
        // Stamped after the pixels, since it overwrites the row's first four bytes, lowest byte
        // first: sequence 258 gives 2, 1, 0, 0.
        for (size_t b = 0; b < 4; ++b)
            row[b] = uint8_t(sequence >> (8 * b));
    }
    // Counts repaints only, so a reader can tell new pixels from a new stamp.
    if (!sameLevel)
        ++m_Pixels;
    m_FrameLevel = int64_t(level);
    m_FrameScene = m_Scene;
    m_Sequence = sequence;
}

// Holds the lock except while waiting, so settings change only between frames. Each wait also ends
// on a stop, and a mode change sends the loop back to choose again.
void CSimFrameSource::Run()
{
    std::unique_lock lock(m_Lock);
    auto next = std::chrono::steady_clock::now();
    while (m_Running) {
        if (m_Trigger) {
            m_Changed.wait(lock, [&] { return !m_Running || !m_Trigger || m_PendingTriggers > 0; });
            if (!m_Running || !m_Trigger)
                continue;
            --m_PendingTriggers;
        } else {
            // Frames at the rate, however long making one takes; a source
            // that fell behind starts counting again from now.
            const auto period = std::chrono::microseconds(1000000 / m_Fps);
            // At 30 fps the period is 33333 us. If next plus that has already passed, the frame is
            // due now and the missed ones are dropped, not made in a burst.
            next = std::max(next + period, std::chrono::steady_clock::now());
            if (m_Changed.wait_until(lock, next, [&] { return !m_Running || m_Trigger; }))
                continue;
        }
        // A hold delays the frame already due, and a trigger taken above still gives its frame
        // once released.
        m_Changed.wait(lock, [&] { return !m_Running || !m_Held; });
        if (!m_Running)
            break;
        Produce();
        m_Changed.notify_all();
    }
}

}  // namespace zmtest
