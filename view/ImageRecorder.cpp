// The recording of an image window: the writer opened, frames taken and
// written, the finish and the failure check.
#include "view/ImageRecorder.h"

#include "app/FileUtil.h"
#include "app/ZurazuzApp.h"
#include "platform/TickCount.h"
#include "platform/WideText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>
#include <utility>

namespace {

constexpr uint32_t kRecordBitRate = 8000000;
constexpr int kMaxNameTries = 999;

std::atomic<CImageRecorder::FinishHook> g_FinishHook{nullptr};

// The folder part of a path, without the separator.
std::u16string FolderOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash);
}

// The first of path, path "-2", path "-3" ... (before the extension) that
// does not exist yet, created empty so that no other recording takes it.
// Empty when none could be created.
std::u16string ReserveRecordingFile(const std::u16string& path)
{
    const size_t folderEnd = path.find_last_of(u"/\\");
    const size_t dot = path.find_last_of(u'.');
    const size_t split = dot != std::u16string::npos && (folderEnd == std::u16string::npos || dot > folderEnd)
                             ? dot
                             : path.size();
    for (int number = 1; number <= kMaxNameTries; ++number) {
        std::u16string candidate = path;
        if (number > 1) {
            candidate = path.substr(0, split);
            candidate += u'-';
            candidate += FromUtf8(std::to_string(number));
            candidate += path.substr(split);
        }
        const int handle = ::open(ToUtf8(candidate).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (handle >= 0) {
            ::close(handle);
            return candidate;
        }
        if (errno != EEXIST)
            break;
    }
    return {};
}

// The file name without folder and extension.
std::u16string StemOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"/\\");
    std::u16string name = slash == std::u16string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.find_last_of(u'.');
    return dot == std::u16string::npos ? name : name.substr(0, dot);
}

}  // namespace

std::u16string CImageRecorder::BuildPath(int32_t camera, const std::tm& time)
{
    camera &= 1;
    char name[64];
    if (theApp.m_TwoCameraMode && TextView(theApp.m_CurDir[0]) == TextView(theApp.m_CurDir[1]))
        std::snprintf(name, sizeof name, "%4d%02d%02d%02d%02d%02d_%d", time.tm_year + 1900, time.tm_mon + 1,
                      time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec, camera + 1);
    else
        std::snprintf(name, sizeof name, "%4d%02d%02d%02d%02d%02d", time.tm_year + 1900, time.tm_mon + 1,
                      time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
    const char* extension = theApp.m_Save.FilterIndexRec == RECORD_MP4   ? ".mp4"
                            : theApp.m_Save.FilterIndexRec == RECORD_AVI ? ".avi"
                                                                         : "";
    return std::u16string(TextView(theApp.m_CurDir[camera])) + FromUtf8(name) + FromUtf8(extension);
}

int32_t CImageRecorder::Start(CCameraContext& camera, const char16_t* path, const CDibImage& frame, double fps)
{
    const int32_t writer = theApp.m_Save.FilterIndexRec;
    // An unknown file type records nothing: the start fails.
    if (!path || camera.m_Recording.load() || (writer != RECORD_MP4 && writer != RECORD_AVI))
        return 0;
    const std::u16string target(path, TextLength(path));
    CFileUtil().CreateDirectoryPath(FolderOf(target).c_str());
    const std::u16string file = ReserveRecordingFile(target);
    if (file.empty())
        return 0;
    bool opened = false;
    if (writer == RECORD_MP4) {
        // The display rate as measured, fractions and rates below one frame
        // a second kept; 0 before the first measure. It sizes the writer's
        // queue; each frame takes the time it is handed over.
        const double rate = fps > 0.0 && fps < 100000.0 ? fps : 0.0;
        opened = camera.m_Mp4Writer.Open(file.c_str(), uint32_t(frame.m_Width), uint32_t(frame.m_Height), rate,
                                         kRecordBitRate, theApp.m_Save.UseGPU);
    } else {
        camera.m_AviWriter.m_Width = frame.m_Width;
        camera.m_AviWriter.m_Height = frame.m_Height;
        camera.m_AviWriter.m_BitCount = 24;
        camera.m_AviWriter.m_Rate = 30;
        opened = camera.m_AviWriter.Open(file.c_str()) != 0;
    }
    if (!opened) {
        ::unlink(ToUtf8(file).c_str());
        return 0;
    }
    CopyText(camera.m_RecordBaseName, StemOf(file));
    const uint64_t opening =
        writer == RECORD_MP4 ? camera.m_Mp4Writer.GetOpening() : camera.m_AviWriter.GetOpening();
    m_RecordFailureShown = false;
    {
        // A late failure of the recording before no longer lands on this one.
        std::lock_guard lock(m_CurrentLock);
        m_Current = {writer, opening, frame.m_Width, frame.m_Height};
        camera.m_RecordFailed = 0;
        camera.m_RecordError = 0;
    }
    camera.m_RecordWriter = writer;
    camera.m_RecordStart = GetTickCount();
    camera.m_Recording = 1;  // last: the display thread starts writing now
    return 1;
}

bool CImageRecorder::Stop(CCameraContext& camera)
{
    // The flag goes first, so the display thread writes no further frame.
    if (!camera.m_Recording.exchange(0))
        return false;
    std::lock_guard lock(m_CurrentLock);
    m_Current = {};
    return true;
}

void CImageRecorder::SetFinishHook(FinishHook hook)
{
    g_FinishHook = hook;
}

int32_t CImageRecorder::FinishWriter(CCameraContext& camera, uint32_t stoppedAt, bool reported)
{
    if (const FinishHook hook = g_FinishHook.load())
        hook();
    const bool finished = camera.FinishRecordingWriter(stoppedAt) != 0;
    camera.m_RecordStart = 0;
    return finished || reported ? -1 : camera.m_RecordError.load();
}

CImageRecorder::RECORDING CImageRecorder::Current() const
{
    std::lock_guard lock(m_CurrentLock);
    return m_Current;
}

void CImageRecorder::NoteFailure(CCameraContext& camera, const RECORDING& recording, int32_t error)
{
    std::lock_guard lock(m_CurrentLock);
    if (recording.Opening != 0 && recording.Opening == m_Current.Opening && recording.Writer == m_Current.Writer)
        camera.NoteRecordingFailure(error);
}

bool CImageRecorder::TakeFrame(CCameraContext& camera, const CDibImage& image)
{
    if (!camera.m_Recording.load() || image.IsEmpty())
        return false;
    const RECORDING recording = Current();
    if (recording.Opening == 0)
        return false;
    if (image.m_Width != recording.Width || image.m_Height != recording.Height) {
        // A capture restarted at another size: the writer's frame size no
        // longer holds.
        NoteFailure(camera, recording, EINVAL);
        return false;
    }
    if (recording.Writer == RECORD_MP4) {
        // The writer converts the frame into its own buffer and encodes it
        // on its own thread.
        camera.m_Mp4Writer.WriteFrame(image.m_pBits, image.m_Stride, image.BytesPerPixel(), recording.Opening);
        if (const int32_t error = camera.m_Mp4Writer.GetError())
            NoteFailure(camera, recording, error);
        return false;
    }
    // The AVI frame is copied here and written to disk outside the slot's
    // lock; grey frames give the first byte of each pixel to all three
    // colours.
    const int32_t stride = DibStride(image.m_Width, 24);
    m_RecordScratch.resize(size_t(stride) * size_t(image.m_Height));
    m_Taken = recording;
    if (image.m_BitCount == 24) {
        std::memcpy(m_RecordScratch.data(), image.m_pBits, m_RecordScratch.size());
        return true;
    }
    const int32_t step = image.BytesPerPixel();
    for (int32_t row = 0; row < image.m_Height; ++row) {
        const uint8_t* in = image.Row(row);
        uint8_t* out = m_RecordScratch.data() + size_t(row) * size_t(stride);
        for (int32_t x = 0; x < image.m_Width; ++x, in += step, out += 3)
            out[0] = out[1] = out[2] = in[0];
    }
    return true;
}

int32_t CImageRecorder::WriteTakenFrame(CCameraContext& camera)
{
    // A copy is written once, and only into the file it was taken for: a
    // stop and a start since make the writer refuse it.
    const RECORDING taken = std::exchange(m_Taken, RECORDING{});
    if (taken.Opening == 0)
        return 0;
    // The reason comes with the refusal: read later, it could be that of the
    // next recording, opened in the meantime.
    int32_t reason = 0;
    const int result = camera.m_AviWriter.WriteFrame(m_RecordScratch.data(), &reason, taken.Opening);
    // A writer closed by a stop in the meantime is no failure.
    if (!result && reason != EBADF)
        NoteFailure(camera, taken, reason);
    return result;
}

int32_t CImageRecorder::TakeFailure(CCameraContext& camera, int32_t& error)
{
    if (!camera.m_Recording.load() || !camera.m_RecordFailed.load())
        return 0;
    error = camera.m_RecordError.exchange(0);
    camera.m_RecordFailed = 0;
    m_RecordFailureShown = true;
    return 1;
}
