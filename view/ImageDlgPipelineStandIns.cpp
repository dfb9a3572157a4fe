// CImageDlg: the processing and display steps until they are built. The
// loops only wait for their stop; nothing is processed or drawn.
#include "view/ImageDlg.h"

#include "platform/Sleep.h"

int32_t CImageDlg::ProcessWorker(int32_t k)
{
    while (m_RunFlags[RUNFLAG_WORKER0 + k].load(std::memory_order_acquire) != RUN_STOPPED)
        Sleep(1);
    return 1;
}

int32_t CImageDlg::DisplayLoop()
{
    while (m_RunFlags[RUNFLAG_DISPLAY].load(std::memory_order_acquire) != RUN_STOPPED)
        Sleep(1);
    return 1;
}

int32_t CImageDlg::ProcessFrame(int32_t)
{
    return 0;
}

int32_t CImageDlg::CorrectDefectsSoftware(CDibImage*)
{
    return 0;
}

int32_t CImageDlg::DrawFrame(const CDibImage*)
{
    return 0;
}

int32_t CImageDlg::UpdateProfiles(const CDibImage*, int32_t)
{
    return 1;
}
