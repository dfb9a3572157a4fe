// The image window's recording: starting and stopping on the user-interface
// thread, files finished on the window's finisher thread, frames from the
// display thread, and the 500 ms failure check, all through the window's
// recorder.
#include "view/ImageDlg.h"

#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "app/WaitProtocol.h"
#include "platform/MessageBox.h"
#include "platform/SystemErrorText.h"
#include "platform/ThreadCall.h"
#include "platform/TickCount.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// How long the window's thread waits for recording work without the wait
// dialog: well within the time the window answers in.
constexpr auto kRecordingWorkGlance = std::chrono::milliseconds(100);

}  // namespace

int CImageDlg::ToggleRecording()
{
    if (theApp.m_Camera[m_CameraIndex & 1].m_Recording.load()) {
        StopRecording();
        return 1;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_r(&now, &local);
    return StartRecording(BuildRecordingPath(local).c_str());
}

std::u16string CImageDlg::BuildRecordingPath(const std::tm& time) const
{
    return CImageRecorder::BuildPath(m_CameraIndex, time);
}

int CImageDlg::StartRecording(const char16_t* path)
{
    // The file of the recording before is finished first; then the writer
    // opens (its pipeline starts, its file is made), all off the window's
    // thread.
    int32_t started = 0;
    RunOffWindowThread([&] {
        m_Finisher.Wait();
        started = m_Recorder.Start(theApp.m_Camera[m_CameraIndex & 1], path, m_DisplayImage[0], m_DisplayFps.load());
    });
    if (!started)
        return 0;
    if (!IsRecordCheckRunning())
        SetTimer(TIMER_RECORD_CHECK, RECORD_CHECK_PERIOD);
    return 1;
}

int CImageDlg::StopRecording()
{
    FinishRecording(true);
    return 1;
}

void CImageDlg::FinishRecording(bool report)
{
    KillTimer(TIMER_RECORD_CHECK);
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    if (!m_Recorder.Stop(camera))
        return;
    const uint32_t stoppedAt = GetTickCount();
    const bool reported = m_Recorder.FailureReported();
    // The file's end may take seconds: the window goes on meanwhile.
    m_Finisher.Run([this, &camera, stoppedAt, reported, report] {
        const int32_t error = m_Recorder.FinishWriter(camera, stoppedAt, reported);
        if (error >= 0 && report)
            PostToObjectThread(this, [this, error] { ReportRecordingFailure(error); });
    });
}

void CImageDlg::RunOffWindowThread(const std::function<void()>& work)
{
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::thread worker([&] {
        work();
        std::lock_guard guard(lock);
        done = true;
        ended.notify_all();
    });
    bool quick = false;
    {
        // Work done within moments needs no wait dialog.
        std::unique_lock guard(lock);
        quick = ended.wait_for(guard, kRecordingWorkGlance, [&done] { return done; });
    }
    if (!quick)
        RunBehindWaitDialog(m_RecordWaitDlg, m_RecordWaitEvent, [&] {
            std::unique_lock guard(lock);
            ended.wait(guard, [&done] { return done; });
        });
    worker.join();
}

int CImageDlg::WriteRecordingFrame(int32_t slot)
{
    return TakeRecordingFrame(slot) ? WriteTakenRecordingFrame() : 0;
}

bool CImageDlg::TakeRecordingFrame(int32_t slot)
{
    if (slot < 0 || slot >= int32_t(std::size(m_DisplayImage)))
        return false;
    return m_Recorder.TakeFrame(theApp.m_Camera[m_CameraIndex & 1], m_DisplayImage[slot]);
}

int CImageDlg::WriteTakenRecordingFrame()
{
    return m_Recorder.WriteTakenFrame(theApp.m_Camera[m_CameraIndex & 1]);
}

void CImageDlg::OnRecordCheckTimer()
{
    int32_t error = 0;
    if (!m_Recorder.TakeFailure(theApp.m_Camera[m_CameraIndex & 1], error))
        return;
    KillTimer(TIMER_RECORD_CHECK);
    if (error)
        ReportRecordingFailure(error);
    // The main window stops this window's recording (a toggle would also
    // act on the other window's); without one it stops here.
    if (!PostMessageW(theApp.m_pMainWnd.data(), WM_STOP_RECORDING, WPARAM(m_CameraIndex & 1)))
        StopRecording();
}

void CImageDlg::ReportRecordingFailure(int32_t error)
{
    // Only a failure the system can name is shown.
    const std::u16string reason =
        error ? SystemErrorText(error, theApp.m_Language == 1 ? LANGID_ENGLISH_US : LANGID_JAPANESE)
              : std::u16string();
    if (reason.empty())
        return;
    QString text = theApp.LoadText(3190);
    text.replace(QStringLiteral("%s"), QString::fromStdU16String(reason));
    MessageBoxW(this, text, QString(), MB_OK | MB_ICONEXCLAMATION);
}
