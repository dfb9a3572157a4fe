// CImageDlg: the display thread and frame drawing.
//
// The display thread draws each newly processed slot, hands it to a running
// recording, saves at the interval-save period, measures the display rate
// and once a second refreshes the navigator's copy. Drawing composes the
// picture from one published view, in the screen's own pixels (the view's
// device pixel ratio), into a buffer of the drawing thread, turns
// it upright into the back buffer in 32-bit RGB, which the window's surface
// takes as it is, swaps it in under m_PaintLock and asks the user-interface
// thread for a repaint; the paint handler only copies the back buffer. No
// pipeline thread touches a widget.
#include "view/ImageDlg.h"

#include "app/ZurazuzApp.h"
#include "imaging/CpuInfo.h"
#include "imaging/Resize.h"
#include "platform/Sleep.h"
#include "platform/ThreadCall.h"
#include "platform/TickCount.h"
#include "view/CaptureRules.h"

#include <QGuiApplication>
#include <QPainter>
#include <algorithm>
#include <shared_mutex>

namespace {

constexpr uint32_t kRatePeriod = 1000;
constexpr uint32_t kSleepSlice = 10;  // a long "Timer" sleep still sees a stop within this
// Frames that paused this long: the navigator shows the last one drawn.
constexpr uint32_t kNavigatorPause = 250;

// The last interval-save time shared by both windows (ClaimIntervalSave).
std::atomic<uint64_t> g_LastIntervalSave{0};

}  // namespace

void CImageDlg::SleepWhileRunning(int32_t runFlag, uint32_t ms) const
{
    while (ms > 0 && m_RunFlags[runFlag].load(std::memory_order_acquire) != RUN_STOPPED) {
        const uint32_t slice = std::min(ms, kSleepSlice);
        Sleep(slice);
        ms -= slice;
    }
}

int32_t CImageDlg::DisplayLoop()
{
    // From here on the picture shown is composed again on this thread.
    SetDisplayThreadDraws(true);
    WaitForHeartbeat(RUNFLAG_DISPLAY);
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    PROCESSEDFRAME shown = GetProcessedFrame();
    // A frame drawn since the navigator's last copy; at the start, the
    // picture the window shows from before it (a switch of mode).
    bool navigatorBehind = true;
    while (m_RunFlags[RUNFLAG_DISPLAY].load(std::memory_order_acquire) != RUN_STOPPED) {
        const uint32_t t = GetTickCount();
        if (const int32_t timer = std::atomic_ref<int32_t>(camera.m_Timer).load())
            SleepWhileRunning(RUNFLAG_DISPLAY, uint32_t(timer));
        PROCESSEDFRAME frame = {};
        if (!m_Pipeline.TakeFrameToDraw(shown, frame)) {
            RecomposeIfWanted();
            // A camera that stopped sending: its last frame, not a copy of
            // up to a second before.
            if (navigatorBehind && GetTickCount() - m_LastDrawnTick.load() >= kNavigatorPause) {
                ShowPictureInNavigator();
                navigatorBehind = false;
            }
            Sleep(1);
            continue;
        }
        shown = frame;
        // The slot's reader count is held from here to its release.
        bool recorded = false;
        {
            std::lock_guard images(m_SlotImageLock[frame.Slot]);
            DrawComposedFrame(frame.Slot, frame.Count);
            recorded = TakeRecordingFrame(frame.Slot);
            navigatorBehind = !FinishDrawnFrame(frame.Slot);
        }
        m_SlotReaders[frame.Slot].fetch_sub(1);
        if (recorded)
            WriteTakenRecordingFrame();
        IntervalSave(t);
    }
    // A slot handed over after the last frame drawn is not drawn now.
    ReleaseHandedOver();
    SetDisplayThreadDraws(false);
    return 1;
}

void CImageDlg::IntervalSave(uint32_t t)
{
    if (!std::atomic_ref<int32_t>(theApp.m_Save.IntervalRunning).load())
        return;
    const uint32_t period = uint32_t(std::max(std::atomic_ref<int32_t>(theApp.m_Save.AutoSaveTimer).load(), 0));
    if (ClaimIntervalSave(g_LastIntervalSave, t, period))
        SaveImage(SaveSource::Automatic);
}

bool CImageDlg::FinishDrawnFrame(int32_t slot)
{
    if (!CountDisplayFrame())
        return false;
    CopyToNavigator(slot);
    return true;
}

bool CImageDlg::CountDisplayFrame()
{
    const uint32_t now = GetTickCount();
    m_LastDrawnTick.store(now);
    m_DisplayFrames.fetch_add(1);
    return RateDue(m_DisplayFrames, m_DisplayFpsStart, m_DisplayFps, now);
}

void CImageDlg::ResetDisplayRate(uint32_t now)
{
    m_DisplayFrames = 0;
    m_DisplayFpsStart = now;
    m_DisplayFps = 0.0;
    // As the tick would; a closed window has no tick any more.
    PostToObjectThread(this, [this] {
        if (!m_Destroyed)
            OnFpsTimer();
    });
}

bool CImageDlg::RateDue(std::atomic<int32_t>& frames, std::atomic<uint32_t>& start, std::atomic<double>& fps,
                        uint32_t now)
{
    const uint32_t elapsed = now - start.load();
    if (elapsed <= kRatePeriod)
        return false;
    fps.store(double(frames.exchange(0)) * 1000.0 / elapsed);
    start.store(now);
    return true;
}

void CImageDlg::CopyToNavigator(int32_t slot)
{
    {
        std::lock_guard lock(theApp.m_NavigatorLock);
        if (theApp.m_NavigatorSource != this)
            return;
    }
    // The navigator shows the whole frame: a colour frame converted only
    // where visible is demosaiced once more without the partial area.
    if (std::atomic_ref<int32_t>(theApp.m_Camera[m_CameraIndex & 1].m_BayerArea).load())
        ProcessWholeFrame(slot);
    CopyFrameToNavigator(m_DisplayImage[slot]);
}

// ---- drawing ---------------------------------------------------------------------------

bool CImageDlg::NeedsOverlays() const
{
    CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    if (std::atomic_ref<int32_t>(camera.m_BinaryFlg).load() || theApp.m_BlobCount.load())
        return true;
    {
        std::shared_lock lock(theApp.m_MeasureChain.m_Lock);
        if (theApp.m_Grid.ShowFlg || (theApp.m_ActiveMeasure && theApp.m_MeasureState != 0) ||
            theApp.m_Target.ShowCircle || theApp.m_Target.ShowCrossLine || theApp.m_Scale.ShowScale ||
            theApp.m_Scale.ShowCAL || theApp.m_MeasureChain.m_Head)
            return true;
    }
    std::shared_lock lock(theApp.m_ProfileList.m_Lock);
    return theApp.m_ProfileList.Count() > 0;
}

void CImageDlg::ComposeBare(CDibImage& buffer, const CDibImage& image, const VIEWSTATE& view, CBandPool* pool) const
{
    // The picture's region of the image, in window units, into the buffer's
    // device pixels.
    const SIZE units = PictureUnits(view);
    const int32_t pw = units.cx, ph = units.cy;
    const int32_t sx = -int32_t(view.ScrollX), sy = -int32_t(view.ScrollY);
    const double z = view.Zoom > 0 ? view.Zoom : 1.0;
    IMGRESIZEPARAM param = {};
    InitResizeParam(&param);
    RECT source = {0, 0, image.m_Width, image.m_Height};
    if (view.ZoomPercent == 100) {
        source = {sx, sy, sx + pw, sy + ph};
    } else if (view.ZoomPercent != 0) {
        source = {sx, sy, sx + int32_t(pw / z), sy + int32_t(ph / z)};
        // Half-tone cameras are smoothed when magnified; the others show
        // each pixel as a z x z block.
        const int32_t kind = theApp.m_Camera[m_CameraIndex & 1].m_Kind;
        if (view.ZoomPercent > 100 && (kind == CAMKIND_PK74ZELT || kind == CAMKIND_PK74ZELT_TEC))
            param.mode = IMGRESIZE_BILINEAR;
    }
    source = {std::clamp<int32_t>(source.left, 0, image.m_Width), std::clamp<int32_t>(source.top, 0, image.m_Height),
              std::clamp<int32_t>(source.right, 0, image.m_Width), std::clamp<int32_t>(source.bottom, 0, image.m_Height)};
    if (source.right <= source.left || source.bottom <= source.top)
        return;
    IMGDESC to = buffer.Describe(nullptr), from = image.Describe(&source);
    ImgResizeFor(NativeCpuFeatures(), &to, &from, reinterpret_cast<IMGPARAM*>(&param), pool);
}

int32_t CImageDlg::DrawFrame(const CDibImage* image)
{
    if (!image || image->IsEmpty())
        return 0;
    const bool overlays = NeedsOverlays();
    const VIEWSTATE view = GetViewState();
    {
        std::lock_guard compose(m_ComposeLock);
        int32_t result = 1;
        if (overlays) {
            result = DrawOverlays(m_ComposeBuffer, *image, view);
        } else {
            const SIZE device = DevicePictureSize(view);
            const int32_t bits = image->m_BitCount == 8 ? 8 : 24;
            if ((m_ComposeBuffer.m_Width != device.cx || m_ComposeBuffer.m_Height != device.cy ||
                 m_ComposeBuffer.m_BitCount != bits) &&
                !m_ComposeBuffer.Create(device.cx, device.cy, bits))
                return 0;
            ComposeBare(m_ComposeBuffer, *image, view, m_Processor.PicturePool(m_ComposeBuffer));
        }
        if (!result)
            return 0;
        // The picture is turned into the buffer the back buffer gave back
        // last time, or while a paint still holds that one into the drawing
        // thread's spare (a paint holds one picture at a time): no frame
        // makes a new one. A paint gives its picture back under the paint
        // lock, so that its reading comes before the writing here once the
        // buffer shows as no longer shared.
        thread_local QImage spare;
        {
            std::lock_guard paint(m_PaintLock);
            if (!m_Upright.isDetached())
                m_Upright.swap(spare);
        }
        m_ComposeBuffer.UprightRgb32(m_Upright, m_Processor.PicturePool(m_ComposeBuffer));
        // The paint puts one buffer pixel on each pixel of the screen.
        m_Upright.setDevicePixelRatio(UsableRatio(view.Ratio));
        std::lock_guard paint(m_PaintLock);
        m_BackBuffer.swap(m_Upright);
    }
    RequestRepaint();
    return 1;
}

void CImageDlg::RequestRepaint()
{
    // One repaint request stands for every frame drawn until it has run.
    if (m_RepaintPending.exchange(1) != 0)
        return;
    PostToObjectThread(this, [this] {
        m_RepaintPending.store(0);
        s_ShiftDown.store((QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) ? 1 : 0);
        RepaintPicture();
    });
}

QImage CImageDlg::GetBackBuffer() const
{
    // Copied under the lock: the display thread writes into a back buffer
    // again as soon as nobody shares it, and it learns that from the
    // picture's reference count alone, whose order ThreadSanitizer cannot
    // see (it lies inside Qt), so a shared picture read elsewhere would show
    // as a race.
    std::lock_guard paint(m_PaintLock);
    return m_BackBuffer.copy();
}

bool CImageDlg::PaintBackBuffer(QPainter& painter)
{
    // Shared, not copied: while the paint holds it, the next picture is
    // turned into another buffer, and it is given back under the lock
    // (DrawFrame).
    QImage picture;
    {
        std::lock_guard paint(m_PaintLock);
        picture = m_BackBuffer;
    }
    if (picture.isNull())
        return false;
    painter.drawImage(0, 0, picture);
    std::lock_guard paint(m_PaintLock);
    picture = QImage();
    return true;
}
