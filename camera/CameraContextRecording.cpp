// The camera record's part in recording: finishing the writer a recording
// opened, and finishing every open writer when the program ends.
#include "camera/CameraContext.h"

#include "platform/TickCount.h"

#include <cerrno>

namespace {

// Hundredths of frames per second of frames written in ms milliseconds,
// without overflow; 3000 (30.00 fps) when nothing can be measured.
uint32_t MeasuredRate(uint32_t frames, uint32_t ms)
{
    const uint64_t rate = ms ? uint64_t(frames) * 100000u / ms : 0;
    if (rate == 0)
        return 3000;
    return rate > UINT32_MAX ? UINT32_MAX : uint32_t(rate);
}

}  // namespace

int32_t CCameraContext::FinishRecordingWriter(uint32_t now)
{
    int32_t error = 0;
    switch (m_RecordWriter.exchange(RECORD_NONE)) {
    case RECORD_MP4:
        if (!m_Mp4Writer.Finalize())
            error = m_Mp4Writer.GetError() ? m_Mp4Writer.GetError() : EIO;
        break;
    case RECORD_AVI:
        m_AviWriter.m_Rate = MeasuredRate(m_AviWriter.GetTotalFrames(), now - m_RecordStart.load());
        // The error as the file closed: a frame of the display thread
        // refused right after the closing is no failure of this recording.
        error = m_AviWriter.Close();
        m_AviWriter.m_Rate = 0;
        break;
    default:
        break;
    }
    if (error == 0)
        return 1;
    NoteRecordingFailure(error);
    return 0;
}

void CCameraContext::NoteRecordingFailure(int32_t error)
{
    int32_t none = 0;
    m_RecordError.compare_exchange_strong(none, error);
    m_RecordFailed = 1;
}

void CCameraContext::FinalizeWriters()
{
    m_Recording = 0;
    if (m_RecordWriter.load() != RECORD_NONE) {
        FinishRecordingWriter(GetTickCount());
        return;
    }
    // A writer opened outside a recording is finished all the same.
    if (m_AviWriter.IsOpen()) {
        m_AviWriter.m_Rate = 3000;
        m_AviWriter.Close();
    }
    m_Mp4Writer.Finalize();
}
