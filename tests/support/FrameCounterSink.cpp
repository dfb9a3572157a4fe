/*
 * Records what a capture delivers on its thread and lets the test's thread wait for it. Counters
 * and the last frame share one lock, and each change wakes the waiters.
 */
#include "tests/support/FrameCounterSink.h"

namespace zmtest {

int32_t CFrameCounterSink::BufferCB(double, const uint8_t* buffer, int32_t length)
{
    FRAME frame;
    frame.Width = m_Capture->m_SampleWidth;
    frame.Height = m_Capture->m_SampleHeight;
    frame.Stride = m_Capture->m_SampleStride;
    frame.Length = length;
    // Copies the bytes before taking the lock, so readers are held up just for a move.
    frame.Bytes.assign(buffer, buffer + length);
    {
        std::lock_guard lock(m_Lock);
        m_Last = std::move(frame);
        ++m_Frames;
    }
    m_Arrived.notify_all();
    return 0;
}

void CFrameCounterSink::StreamEnded()
{
    {
        std::lock_guard lock(m_Lock);
        ++m_Ends;
    }
    m_Arrived.notify_all();
}

bool CFrameCounterSink::WaitForEnd(std::chrono::milliseconds within)
{
    std::unique_lock lock(m_Lock);
    // Ends are counted from construction, so an earlier end satisfies this at once.
    return m_Arrived.wait_for(lock, within, [&] { return m_Ends > 0; });
}

bool CFrameCounterSink::WaitForFrames(int count, std::chrono::milliseconds within)
{
    std::unique_lock lock(m_Lock);
    // Counts from construction too: with 3 frames in, waiting for 5 needs 2 more.
    return m_Arrived.wait_for(lock, within, [&] { return m_Frames >= count; });
}

int CFrameCounterSink::Frames() const
{
    std::lock_guard lock(m_Lock);
    return m_Frames;
}

int CFrameCounterSink::Ends() const
{
    std::lock_guard lock(m_Lock);
    return m_Ends;
}

CFrameCounterSink::FRAME CFrameCounterSink::Last() const
{
    std::lock_guard lock(m_Lock);
    return m_Last;
}

}  // namespace zmtest
