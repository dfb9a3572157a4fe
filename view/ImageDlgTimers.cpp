// CImageDlg: the window's timers, one QTimer per id, all on the
// user-interface thread, and the housekeeping tick: the heartbeat, the
// probe for a lost camera and the clean-up of closed profile windows.
#include "view/ImageDlg.h"

#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "camera/CameraKind.h"
#include "camera/CameraModelTable.h"
#include "platform/TickCount.h"

#include <QTimer>
#include <algorithm>

namespace {

// Time the probe gives a capture start that is under way.
constexpr uint32_t kStartEventWaitMs = 50;
// Kinds with a row of the camera-model table.
constexpr int32_t kFirstModelRowKind = 1;
constexpr int32_t kLastModelRowKind = CAMERA_MODEL_ROWS - 1;
// Mask requests of the mask-filter panel that the window serves (1 and 2,
// the registrations, are the capture thread's).
constexpr int32_t kMaskRequestSave = 3;
constexpr int32_t kMaskRequestLoad = 4;

}  // namespace

void CImageDlg::SetTimer(int32_t id, uint32_t ms)
{
    QTimer*& timer = m_Timers[id];
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { OnTimer(id); });
    }
    // An armed timer starts again with the new period.
    timer->start(int(std::clamp(ms, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM)));
}

void CImageDlg::KillTimer(int32_t id)
{
    const auto it = m_Timers.find(id);
    if (it != m_Timers.end())
        it->second->stop();
}

uint32_t CImageDlg::TimerPeriod(int32_t id) const
{
    const auto it = m_Timers.find(id);
    if (it == m_Timers.end() || !it->second->isActive())
        return 0;
    return uint32_t(it->second->interval());
}

void CImageDlg::OnTimer(int32_t id)
{
    switch (id) {
    case TIMER_HOUSEKEEPING:
        OnHousekeepingTimer();
        break;
    case TIMER_SLIDESHOW:
        OnSlideShowTimer();
        break;
    case TIMER_RECORD_CHECK:
        OnRecordCheckTimer();
        break;
    case TIMER_TEMPERATURE:
        OnTemperatureTimer();
        break;
    case TIMER_FPS:
        OnFpsTimer();
        break;
    case TIMER_OVERHEAT:
        OnOverheatTimer();
        break;
    default:
        break;
    }
    ServeMaskRequests();
}

void CImageDlg::OnHousekeepingTimer()
{
    KillTimer(TIMER_HOUSEKEEPING);
    // 0 means "not yet stamped" to the pipeline threads; a clock that
    // reads 0 (it wraps every 49.7 days) stamps 1.
    const uint32_t now = GetTickCount();
    m_Heartbeat = now != 0 ? now : 1;
    ProbeReconnect();
    RemoveClosedProfiles();
    SetTimer(TIMER_HOUSEKEEPING, HOUSEKEEPING_PERIOD);
}

void CImageDlg::ProbeReconnect()
{
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    const int32_t mode = camera.m_CaptureMode.load();
    if (theApp.m_TwoCameraMode || !camera.SupportsReconnectProbe() || (mode != CAPTURE_LIVE && mode != CAPTURE_TRIGGER) ||
        m_RunFlags[RUNFLAG_CAPTURE].load() != RUN_STOPPED || !m_ReconnectWatch)
        return;
    // A capture start under way: its own copy keeps the event alive while
    // the start finishes and drops the window's reference.
    if (const std::shared_ptr<CEvent> start = m_StartEvent.load()) {
        start->Wait(kStartEventWaitMs);
        return;
    }
    if (CameraPresentAgain(camera))
        SendMessageW(theApp.m_pMainWnd.data(), WM_RESTART_CAMERA);
}

// A kind with a friendly name in its model row is looked for by that name
// on the USB bus; any other kind by its unit as its family shows it, and so
// is the ROIC head, whose board shows only as a serial port of its own.
bool CImageDlg::CameraPresentAgain(CCameraContext& camera)
{
    const int32_t kind = camera.m_Kind;
    const bool byName = kind >= kFirstModelRowKind && kind <= kLastModelRowKind &&
                        CamKind::FamilyOf(kind) != CAMFAMILY::Roic;
    const char16_t* name = byName ? GetCameraModelInfo(kind).FriendlyName : u"";
    if (name[0] == 0)
        return camera.IsUnitAttached(camera.m_Device) != 0;
    return m_CountPresentDevices && m_CountPresentDevices(name) >= 1;
}

void CImageDlg::RemoveClosedProfiles()
{
    CProfileList& list = theApp.m_ProfileList;
    std::vector<int32_t> closed;
    {
        std::shared_lock lock(list.m_Lock);
        for (int32_t i = 0; i < list.Count(); ++i) {
            const PROFILEENTRY* entry = list.At(i);
            if (entry->Window && !entry->Window->isVisible() && entry->Closed.load())
                closed.push_back(i);
        }
    }
    if (closed.empty())
        return;
    // Only this thread removes entries: the indexes still hold. The last
    // first, so that the earlier ones do not move.
    for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
        QPointer<QWidget> window;
        {
            std::shared_lock lock(list.m_Lock);
            window = list.At(*it)->Window;
        }
        list.Remove(*it);
        delete window.data();
    }
    const int32_t mode = theApp.m_Camera[m_CameraIndex & 1].m_CaptureMode.load();
    if (mode == CAPTURE_STOPPED || mode == CAPTURE_STILL)
        InvalidatePicture();
}

void CImageDlg::OnSlideShowTimer()
{
    if (theApp.m_Show.Direction > 0)
        SlideNext(1);
    if (theApp.m_Show.Direction < 0)
        SlidePrevious(1);
}

void CImageDlg::ServeMaskRequests()
{
    std::atomic<int32_t>& request = theApp.m_Camera[m_CameraIndex & 1].m_MaskFilterMode;
    int32_t save = kMaskRequestSave;
    if (request.compare_exchange_strong(save, 0))
        SaveMaskFile();
    int32_t load = kMaskRequestLoad;
    if (request.compare_exchange_strong(load, 0))
        ChooseAndLoadMaskFile();
}
