// The overlays of the image window: the frame scaled into a back buffer,
// binarised, with the grid, target, measurement objects, profile lines,
// reference cross and scale bar over it; the same burnt into a saved copy
// at scale 1 (without the profile lines and the reference cross); and the
// picture of a stopped or still window painted on the user-interface
// thread.
#include "app/ZurazuzApp.h"
#include "imaging/CpuInfo.h"
#include "imaging/GreyBurnIn.h"
#include "imaging/Resize.h"
#include "measure/MeasureDraw.h"
#include "platform/ThreadCall.h"
#include "view/ImageDlg.h"
#include "view/OverlayPainter.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <vector>

namespace {

// The calibration at position select from the head (the tail when the
// chain is shorter); null for an empty chain. Walks without moving the
// chain's current position.
const SCALEPARAM* SelectedScale(const CScaleChain& chain, int32_t select)
{
    const SCALEPARAM* scale = chain.m_Head;
    for (int32_t i = 0; scale && scale->Next && i < select; ++i)
        scale = scale->Next;
    return scale;
}

QString ScaleUnitText(MEASUREUNIT unit)
{
    return unit >= 0 && unit <= 3 ? theApp.LoadText(uint32_t(3086 + unit)) : QString();
}

// Whether an object is burnt into a saved image.
bool SavedWithImage(const CMeasureBase& object, const OVERLAYSETTINGS& settings)
{
    return object.m_Kind == MK_COUNTPOINTS ? settings.Counter.SaveFlg != 0 : settings.Measure.SaveFlg != 0;
}

// Copies the frame into the back buffer by the zoom of the view: resampled
// by the image library (nearest pixel, so that a magnified frame pixel is a
// block), a block copy at 100 % on a screen of scale 1. The
// buffer holds the picture in the screen's device pixels; a pool writes its
// rows in bands. The painter's own scaling is the fallback for a frame the
// library does not resize.
void ScaleFrameInto(CDibImage& buffer, const CDibImage& frame, const VIEWSTATE& view, CBandPool* pool)
{
    const SIZE units = PictureUnits(view);
    const int32_t width = units.cx, height = units.cy;
    const int32_t left = -int32_t(view.ScrollX), top = -int32_t(view.ScrollY);
    const double z = view.Zoom > 0 ? view.Zoom : 1.0;
    if (view.ZoomPercent == 100 && buffer.m_Width == width && buffer.m_Height == height) {
        const RECT source = {left, top, left + width, top + height};
        // A memory-only frame (a composed image) has no surface to copy
        // from; it is scaled 1:1 below.
        if (buffer.Blt(&frame, &source, 0, 0))
            return;
    }
    RECT source = {0, 0, frame.m_Width, frame.m_Height};
    if (view.ZoomPercent != 0)
        source = {left, top, std::min(int32_t(width / z) + left, frame.m_Width),
                  std::min(int32_t(height / z) + top, frame.m_Height)};
    IMGRESIZEPARAM param = {};
    InitResizeParam(&param);
    if (view.ZoomPercent > 100)
        param.mode = IMGRESIZE_NEAREST;
    IMGDESC to = buffer.Describe(nullptr), from = frame.Describe(&source);
    if (ImgResizeFor(NativeCpuFeatures(), &to, &from, reinterpret_cast<IMGPARAM*>(&param), pool) == IMG_OK)
        return;
    const RECT target = {0, 0, buffer.m_Width, buffer.m_Height};
    buffer.Stretch(&frame, &target, &source);
}

}  // namespace

OVERLAYSETTINGS CImageDlg::ReadOverlaySettings(SIZE frame) const
{
    OVERLAYSETTINGS settings;
    settings.Grid = theApp.m_Grid;
    settings.Target = theApp.m_Target;
    settings.Scale = theApp.m_Scale;
    settings.Measure = theApp.m_Measure;
    settings.Counter = theApp.m_Counter;
    settings.LinkMeasure = theApp.m_LinkFlags[LINK_MEASURE];
    settings.CrossPosFlg = theApp.m_CrossPosFlg;
    if (const SCALEPARAM* scale = SelectedScale(theApp.m_ScaleChain, settings.Scale.Select)) {
        settings.HasCalibration = true;
        settings.Calibration = *scale;
        settings.Calibration.Prev = settings.Calibration.Next = nullptr;
    }
    const CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    settings.BinaryFlg = camera.m_BinaryFlg;
    settings.BinaryType = camera.m_BinaryType;
    settings.Binary = camera.m_Binary;
    settings.Editing = theApp.m_MeasureState != 0 ? theApp.m_ActiveMeasure : nullptr;
    settings.FrameWidth = frame.cx;
    settings.FrameHeight = frame.cy;
    return settings;
}

MEASUREVIEW CImageDlg::OverlayView(const OVERLAYSETTINGS& settings, double ox, double oy, RECT picture, double fx,
                                   double fy) const
{
    MEASUREVIEW view;
    view.ox = ox;
    view.oy = oy;
    view.client = picture;
    view.zx = fx;
    view.zy = fy;
    view.cameraIndex = m_CameraIndex;
    view.linkMeasure = settings.LinkMeasure;
    view.showNumbers = settings.Measure.ShowFlg;
    view.crossPosFlg = settings.CrossPosFlg;
    return view;
}

MEASUREVIEW CImageDlg::PictureView(const OVERLAYSETTINGS& settings, const VIEWSTATE& state) const
{
    const SIZE units = PictureUnits(state);
    const int32_t width = units.cx, height = units.cy;
    const bool fit = state.ZoomPercent == 0;
    const double fx = fit ? double(width) / std::max(settings.FrameWidth, 1) : state.Zoom;
    const double fy = fit ? double(height) / std::max(settings.FrameHeight, 1) : state.Zoom;
    return OverlayView(settings, state.ScrollX, state.ScrollY, {0, 0, width, height}, fx, fy);
}

std::vector<QRect> CImageDlg::PlacingBands(int32_t bandHeight) const
{
    const VIEWSTATE state = GetViewState();
    std::shared_lock lock(theApp.m_MeasureChain.m_Lock);
    const OVERLAYSETTINGS settings = ReadOverlaySettings(DisplayImageSize());
    if (!settings.Editing)
        return {};
    std::vector<QRect> bands = DrawnBands(*settings.Editing, PictureView(settings, state), bandHeight);
    // Two pixels more on every side: the back buffer is painted bottom-up,
    // where a slanting line or a glyph may fall a pixel further.
    for (QRect& band : bands)
        band = band.adjusted(-2, -2, 2, 2).translated(state.Picture.left, state.Picture.top);
    return bands;
}

void CImageDlg::DrawTargetOverlay(QPainter& painter, const OVERLAYSETTINGS& settings, const MEASUREVIEW& view,
                                  QPoint intervalTextAt)
{
    if (!settings.HasCalibration || (!settings.Target.ShowCircle && !settings.Target.ShowCrossLine))
        return;
    DrawTarget(painter, settings.Target, settings.Calibration, view, intervalTextAt);
    // The target is drawn at width 1 and the settings say so from now on;
    // only the user-interface thread writes them.
    if (settings.Target.CircleWidth != 1 || settings.Target.LineWidth != 1)
        PostToObjectThread(this, [] {
            std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
            theApp.m_Target.CircleWidth = 1;
            theApp.m_Target.LineWidth = 1;
        });
}

const CDibImage& CImageDlg::ShownPicture(const CDibImage& frame, CDibImage& reduced) const
{
    if (frame.m_BitCount != 16)
        return frame;
    if (reduced.Create(frame.m_Width, frame.m_Height, 8) && ReduceToShown(reduced, frame) != IMG_OK)
        reduced.Destroy();
    return reduced;
}

IMGRESULT CImageDlg::ReduceToShown(CDibImage& picture, const CDibImage& samples) const
{
    return CFrameProcessor::ReduceToDisplay(theApp.m_Camera[m_CameraIndex & 1], picture, samples, 0);
}

int32_t CImageDlg::DrawOverlays(CDibImage& backBuffer, const CDibImage& samples)
{
    return DrawOverlays(backBuffer, samples, GetViewState());
}

int32_t CImageDlg::DrawOverlays(CDibImage& backBuffer, const CDibImage& samples, const VIEWSTATE& state)
{
    CDibImage reduced;
    const CDibImage& frame = ShownPicture(samples, reduced);
    const SIZE units = PictureUnits(state);
    const int32_t width = units.cx, height = units.cy;
    const SIZE device = DevicePictureSize(state);
    if ((backBuffer.m_Width != device.cx || backBuffer.m_Height != device.cy || backBuffer.m_BitCount != 24) &&
        !backBuffer.Create(device.cx, device.cy, 24))
        return 0;
    if (frame.IsEmpty() || !backBuffer.m_hDC)
        return 0;
    ScaleFrameInto(backBuffer, frame, state, m_Processor.PicturePool(backBuffer));

    // Copied before the chain's lock is taken: no pass holds both.
    const std::vector<QLine> profiles = CopyProfileLines(theApp.m_ProfileList);
    std::shared_lock lock(theApp.m_MeasureChain.m_Lock);
    const OVERLAYSETTINGS settings = ReadOverlaySettings({frame.m_Width, frame.m_Height});
    const QString unitText = settings.HasCalibration ? ScaleUnitText(settings.Calibration.Unit) : QString();
    if (settings.BinaryFlg)
        BinarizeImage(backBuffer, settings.BinaryType, settings.Binary);
    // Drawn in window units on a painter scaled to the screen's pixels.
    QPainter& painter = *backBuffer.m_hDC;
    MEASUREVIEW view = PictureView(settings, state);
    view.ratio = UsableRatio(state.Ratio);
    painter.save();
    painter.scale(view.ratio, view.ratio);
    if (settings.Grid.ShowFlg)
        DrawGrid(painter, settings.Grid, frame.m_Width, frame.m_Height, view);
    DrawTargetOverlay(painter, settings, view, {width - 150, height - 20});
    if (settings.Editing)
        DrawMeasureObject(&painter, settings.Editing, view);
    for (const CMeasureBase* object = theApp.m_MeasureChain.m_Head; object; object = object->m_Next)
        DrawMeasureObject(&painter, object, view);
    DrawProfileLines(painter, profiles, view);
    if (settings.HasCalibration && settings.Scale.ShowCAL)
        DrawReferenceCross(painter, settings.Calibration, view);
    if (settings.HasCalibration && settings.Scale.ShowScale)
        DrawScaleBarOverlay(painter, settings.Calibration, view, unitText);
    painter.restore();
    return 1;
}

int32_t CImageDlg::RenderOverlayImage(CDibImage& dst, const CDibImage& src)
{
    if (src.IsEmpty() || !dst.Create(src.m_Width, src.m_Height, src.m_BitCount))
        return 0;
    if (src.m_BitCount == 8 && src.ColorTable())
        dst.SetPalette(2, src.ColorTable(), 0, 256);
    std::memcpy(dst.Row(0), src.Row(0), std::min(dst.ImageSize(), src.ImageSize()));
    // 16-bit samples take the drawings as grey at their data bits, through
    // two grey layers (imaging/GreyBurnIn.h), never as colour codes.
    const bool samples = src.m_BitCount == 16;
    CGreyBurnIn layers;
    if (samples && !layers.Create(src.m_Width, src.m_Height))
        return 0;
    std::shared_lock lock(theApp.m_MeasureChain.m_Lock);
    const OVERLAYSETTINGS settings = ReadOverlaySettings({src.m_Width, src.m_Height});
    if (settings.BinaryFlg)
        BinarizeImage(dst, settings.BinaryType, settings.Binary);
    const MEASUREVIEW view = OverlayView(settings, 0.0, 0.0, {0, 0, src.m_Width, src.m_Height}, 1.0, 1.0);
    const auto draw = [&](QPainter& painter) {
        if (settings.Grid.ShowFlg && settings.Grid.Save)
            DrawGrid(painter, settings.Grid, src.m_Width, src.m_Height, view);
        if (settings.Target.SaveFlg)
            DrawTargetOverlay(painter, settings, view, {src.m_Width - 150, src.m_Height - 20});
        if (settings.HasCalibration && settings.Scale.ShowScale && settings.Calibration.Scale.Save)
            DrawScaleBarOverlay(painter, settings.Calibration, view, ScaleUnitText(settings.Calibration.Unit));
        for (const CMeasureBase* object = theApp.m_MeasureChain.m_Head; object; object = object->m_Next)
            if (SavedWithImage(*object, settings))
                DrawMeasureObject(&painter, object, view);
    };
    if (!samples) {
        if (dst.m_hDC)
            draw(*dst.m_hDC);
        return 1;
    }
    draw(*layers.OverBlack());
    draw(*layers.OverWhite());
    lock.unlock();
    const CCameraContext& camera = theApp.m_Camera[m_CameraIndex & 1];
    return layers.BurnInto(dst, camera.GetDataBitDepth(), SaveRawFlag()) ? 1 : 0;
}

bool CImageDlg::OnPaint(QPainter& painter)
{
    const int32_t mode = theApp.m_Camera[m_CameraIndex & 1].m_CaptureMode;
    if (mode != CAPTURE_STOPPED && mode != CAPTURE_STILL)
        return false;
    // The still is the window's published picture; a capture start may
    // remake the rings meanwhile, never the still while its lock is held.
    const VIEWSTATE state = GetViewState();
    {
        const auto lock = m_Still.Lock();
        const CDibImage& still = m_Still.Image(lock);
        if (still.IsEmpty() || !DrawOverlays(m_PaintBuffer, still, state))
            return false;
    }
    QImage picture;
    m_PaintBuffer.UprightRgb32(picture, m_Processor.PicturePool(m_PaintBuffer));
    picture.setDevicePixelRatio(UsableRatio(state.Ratio));
    painter.drawImage(0, 0, picture);
    return true;
}
