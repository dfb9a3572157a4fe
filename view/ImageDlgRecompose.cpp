// CImageDlg: the picture the window shows, and that picture composed again.
// Every picture drawn into the back buffer is first handed to the window's
// shown picture (m_Shown) and drawn from there: a new frame of the display
// thread or of the triggered loop, a video device's frame. A scroll, a zoom
// or an overlay change shows with the next frame; while no new frame comes
// (a trigger not yet given, a camera that stopped sending, a start that
// made the rings anew, a camera unplugged) the shown picture is composed
// again as soon as the view or the overlays change: by the display thread
// while it runs, else on the user-interface thread.
#include "view/ImageDlg.h"

#include "platform/ThreadCall.h"

void CImageDlg::RequestRecompose()
{
    m_RecomposeWanted.store(1);
    // A running display thread composes it when no new frame comes.
    if (m_DisplayThreadDraws.load() != 0)
        return;
    if (m_RecomposePosted.exchange(1) != 0)
        return;
    PostToObjectThread(this, [this] {
        m_RecomposePosted.store(0);
        // A stopped or still window paints its still itself.
        if (!m_Destroyed && !IsStillOrStopped(theApp.m_Camera[m_CameraIndex & 1].m_CaptureMode.load()))
            RecomposeIfWanted();
    });
}

int32_t CImageDlg::DrawComposedFrame(int32_t slot, int64_t count)
{
    m_Shown.Take(m_DisplayImage[slot]);
    m_ComposedCount.store(count);
    return DrawShownPicture();
}

int32_t CImageDlg::DrawShownPicture()
{
    // Taken before the view is read: a view published before it was asked
    // for is the one this picture is composed with.
    m_RecomposeWanted.exchange(0, std::memory_order_acq_rel);
    int32_t drawn = 0;
    m_Shown.Use([&](const CDibImage& picture) { drawn = DrawFrame(&picture); });
    return drawn;
}

bool CImageDlg::RecomposeIfWanted()
{
    if (m_RecomposeWanted.load() == 0)
        return false;
    return DrawShownPicture() != 0;
}

void CImageDlg::SetDisplayThreadDraws(bool draws)
{
    m_DisplayThreadDraws.store(draws ? 1 : 0);
    // A request that came as the display thread ended is composed on the
    // user-interface thread.
    if (!draws && m_RecomposeWanted.load() != 0)
        RequestRecompose();
}

void CImageDlg::ShowPictureInNavigator()
{
    // A stopped or still window paints its still: the picture it shows.
    if (IsStillOrStopped(theApp.m_Camera[m_CameraIndex & 1].m_CaptureMode.load()))
        TakeStillAsShown();
    m_Shown.Use([this](const CDibImage& picture) { CopyFrameToNavigator(picture); });
}

void CImageDlg::TakeStillAsShown()
{
    const std::unique_lock held = m_Still.Lock();
    const CDibImage& still = m_Still.Image(held);
    if (still.IsEmpty())
        return;
    if (still.m_BitCount != 16) {
        m_Shown.Take(still);
        return;
    }
    // 16-bit samples as the window paints them.
    m_Shown.Make([&](CDibImage& picture) {
        if ((picture.m_Width != still.m_Width || picture.m_Height != still.m_Height || picture.m_BitCount != 8) &&
            !picture.Create(still.m_Width, still.m_Height, 8))
            return false;
        return ReduceToShown(picture, still) == IMG_OK;
    });
}
