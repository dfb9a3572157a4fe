// CImageDlg: the window's timers, one QTimer per id, all on the
// user-interface thread.
#include "view/ImageDlg.h"

#include "platform/TickCount.h"

#include <QTimer>

void CImageDlg::SetTimer(int32_t id, uint32_t ms)
{
    QTimer*& timer = m_Timers[id];
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] { OnTimer(id); });
    }
    timer->start(int(ms));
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
    case TIMER_HOUSEKEEPING: {
        KillTimer(TIMER_HOUSEKEEPING);
        // 0 means "not yet stamped" to the pipeline threads; a clock that
        // reads 0 (it wraps every 49.7 days) stamps 1.
        const uint32_t now = GetTickCount();
        m_Heartbeat = now != 0 ? now : 1;
        SetTimer(TIMER_HOUSEKEEPING, HOUSEKEEPING_PERIOD);
        break;
    }
    default:
        break;
    }
}
