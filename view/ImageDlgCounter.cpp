// The automatic counter run on the image window's current picture: the
// count itself, what the counter dialog shows of it and the count-points
// object it can add.
#include "view/ImageDlg.h"

#include "app/ZurazuzApp.h"
#include "measure/CountPoints.h"
#include "measure/CounterResultView.h"

#include <QPainter>
#include <cstring>
#include <mutex>
#include <shared_mutex>

namespace {

constexpr uint32_t kPreviewHit = 0xFFFFFFFF;
constexpr uint32_t kPreviewMiss = 0;
constexpr COLORREF kMaxColour = 0x00FF00;
constexpr COLORREF kMinColour = 0x0000FF;
constexpr int kMarkerArm = 2;
constexpr int kLabelHeight = 20;

// The mark image stretched nearest-neighbour onto the preview: marked
// pixels white, all else black.
void StretchMarks(CDibImage& preview, const CAutoCounter& counter)
{
    const int32_t pw = preview.m_Width, ph = preview.m_Height, mw = counter.Width(), mh = counter.Height();
    if (preview.m_BitCount != 32 || pw <= 0 || ph <= 0 || mw <= 0 || mh <= 0)
        return;
    for (int32_t y = 0; y < ph; ++y) {
        const uint32_t* marks = counter.Marks() + size_t(int64_t(y) * mh / ph) * size_t(mw);
        auto* out = reinterpret_cast<uint32_t*>(preview.Row(y));
        for (int32_t x = 0; x < pw; ++x)
            out[x] = marks[int64_t(x) * mw / pw] == MARK_HIT ? kPreviewHit : kPreviewMiss;
    }
}

// A cross of +-2 pixels and a label at centre, in colour.
void DrawMarker(CDibImage& preview, POINT centre, COLORREF colour, const char16_t* label)
{
    QPainter* dc = preview.m_hDC;
    preview.SetSolidPen(1, colour);
    dc->drawLine(centre.x - kMarkerArm, centre.y, centre.x + kMarkerArm, centre.y);
    dc->drawLine(centre.x, centre.y - kMarkerArm, centre.x, centre.y + kMarkerArm);
    dc->drawText(QRect(centre.x, centre.y, preview.m_Width, preview.m_Height), Qt::AlignLeft | Qt::AlignTop,
                 QString::fromUtf16(label));
}

// A blob centre of the mark image in preview pixels.
POINT ToPreview(POINT centre, const CDibImage& preview, const CAutoCounter& counter)
{
    return {int32_t(centre.x * (double(preview.m_Width) / counter.Width())),
            int32_t(centre.y * (double(preview.m_Height) / counter.Height()))};
}

// The largest blob in green ("Max") and, with two or more, the smallest in
// red ("Min"), with a transparent background.
void DrawMarkers(CDibImage& preview, const CAutoCounter& counter, const AUTOCOUNTSUMMARY& summary)
{
    if (!preview.m_hDC || counter.Width() <= 0 || counter.Height() <= 0)
        return;
    preview.m_hDC->save();
    preview.m_hDC->setBackgroundMode(Qt::TransparentMode);
    LOGFONTW font = theApp.m_CounterStyle.m_Font;
    font.lfHeight = kLabelHeight;
    preview.SetFont(font);
    DrawMarker(preview, ToPreview(summary.MaxCenter, preview, counter), kMaxColour, u"Max");
    if (summary.Count >= 2)
        DrawMarker(preview, ToPreview(summary.MinCenter, preview, counter), kMinColour, u"Min");
    preview.m_hDC->restore();
}

}  // namespace

void CImageDlg::AutoCountByLevel(int32_t addPoints)
{
    RunAutoCount(1, addPoints);
}

void CImageDlg::AutoCountByColor(int32_t addPoints)
{
    RunAutoCount(0, addPoints);
}

bool CImageDlg::CopyDisplayImage(CDibImage& copy)
{
    // The capture thread and the capture start write the rings under the
    // capture lock; workers, saves and the navigator write a slot under its
    // image lock. The copy is taken under both.
    std::lock_guard lock(m_CaptureLock);
    const int32_t slot = m_DisplaySlot.load();
    if (slot < 0 || slot >= RING_SLOT_COUNT)
        return false;
    std::lock_guard images(m_SlotImageLock[slot]);
    const CDibImage& shown = m_DisplayImage[slot];
    if (shown.IsEmpty())
        return false;
    if (!copy.CreateMemory(shown.m_Width, shown.m_Height, shown.m_BitCount))
        return false;
    std::memcpy(copy.m_pBits, shown.m_pBits, shown.ImageSize());
    return true;
}

void CImageDlg::RunAutoCount(int32_t type, int32_t addPoints)
{
    const COUNTEROPTIONS& options = theApp.m_Counter;
    const AUTOCOUNTPARAM param = {type, COLORREF(options.Color), options.Level, options.Min, options.Max};
    std::unique_ptr<CAutoCounter> counter = m_CounterFactory ? m_CounterFactory() : std::make_unique<CAutoCounter>();
    CDibImage frame;
    theApp.m_Blobs.clear();
    theApp.m_BlobCount = 0;
    if (!counter || !CopyDisplayImage(frame) || !counter->Mark(frame, param))
        return;

    auto* view = dynamic_cast<CCounterResultView*>(theApp.m_CounterSetDlg);
    CDibImage* preview = view ? view->PreviewImage() : nullptr;
    if (preview)
        StretchMarks(*preview, *counter);
    std::vector<BLOBINFO> blobs;
    const int count = counter->Label(frame, param, blobs);
    theApp.m_Blobs = std::move(blobs);
    theApp.m_BlobCount = count;
    if (count > 0 && view) {
        const AUTOCOUNTSUMMARY summary = CAutoCounter::Summarize(theApp.m_Blobs);
        if (preview)
            DrawMarkers(*preview, *counter, summary);
        view->SetResultText(CAutoCounter::ResultText(summary));
    }
    if (count > 0 && addPoints)
        AddCountPoints(theApp.m_Blobs);
    // A window that draws no frames shows the new object at once.
    const int32_t mode = theApp.m_Camera[m_CameraIndex].m_CaptureMode;
    if (mode == CAPTURE_STOPPED || mode == CAPTURE_STILL)
        InvalidatePicture();
}

void CImageDlg::AddCountPoints(const std::vector<BLOBINFO>& blobs)
{
    auto points = std::make_unique<CCountPoints>();
    points->CopyStyle(theApp.m_CounterStyle);
    points->m_Kind = MK_COUNTPOINTS;
    points->m_CameraIndex = m_CameraIndex;
    for (size_t i = 0; i < blobs.size(); ++i)
        points->SetPoint(int32_t(i), DPOINT{double(blobs[i].centerX), double(blobs[i].centerY)});
    points->m_PointCount = int32_t(blobs.size());
    std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
    CCountPoints* added = static_cast<CCountPoints*>(theApp.m_MeasureChain.AddToList(points.release(), theApp.m_CounterList));
    added->CalcPointCount();
}
