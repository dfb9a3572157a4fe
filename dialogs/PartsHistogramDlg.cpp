/*
 * Draws the camera's histogram and lets the user set the grey range used for its correction. The
 * range and the two flags, correction on and following on, live in the camera record; handlers
 * change them there and then call PublishFrameSettings. One timer repaints the graph, and a slower
 * one copies the range into the edit fields while something other than typing changes it. Draw
 * also leaves behind what other methods need: the marker rectangles for the mouse code and the
 * lowest and highest level for the Auto button.
 */
#include "dialogs/PartsHistogramDlg.h"

#include "camera/CameraContext.h"
#include "dialogs/DialogControls.h"
#include "imaging/DibImage.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <vector>

namespace {

constexpr int32_t IDD_PARTS_HISTOGRAM = 10009;
constexpr int kFrameId = 11010;
constexpr int kCorrectionId = 14058;
constexpr int kHistogramAutoId = 11011;
constexpr int kFollowId = 11021;
constexpr int kMinId = 11031;
constexpr int kMaxId = 11032;
constexpr int kMarkerSize = 16;
constexpr int kMarkerPicture = 17000;  // a grey up-arrow with alpha

// The counts as the capture thread last stored them, at most levels of them.
std::vector<uint32_t> TakeCounts(const HISTOGRAMBUFFER& buffer, int32_t levels)
{
    // A negative level count is taken as 0, and a buffer with more counts than levels is cut: 4096
    // counts with 256 levels give 256.
    const size_t n = std::min(buffer.Counts.size(), size_t(std::max(levels, 0)));
    std::vector<uint32_t> counts(n);
    // Each count is loaded atomically, so none is half written, but relaxed order ties no count to
    // another: one copy may mix counts from two updates.
    for (size_t i = 0; i < n; ++i)
        counts[i] = std::atomic_ref<const uint32_t>(buffer.Counts[i]).load(std::memory_order_relaxed);
    return counts;
}

}  // namespace

CPartsHistogramDlg::CPartsHistogramDlg(QWidget* parent)
    : CPartsBaseDlg(IDD_PARTS_HISTOGRAM, QSize(200, 292), parent)
{
    CDibImage marker;
    if (marker.LoadPngResource(kMarkerPicture, u"PNG") && marker.m_BitCount == 32) {
        // The picture's fourth byte is its alpha; rows come bottom row first.
        const QImage view = marker.MemoryView();
        // The inner QImage only borrows the pixels of the local picture. mirrored() gives an image
        // with pixels of its own, so m_Marker stays valid after the constructor, and it puts the
        // top row first.
        m_Marker = QImage(view.constBits(), view.width(), view.height(), view.bytesPerLine(), QImage::Format_ARGB32)
                       .mirrored();
    }
    // The timers are members and children at once. Members are destroyed before the QWidget base,
    // and a destroyed timer leaves its parent's child list, so the parent does not delete it a
    // second time.
    m_RepaintTimer.setParent(this);
    m_EditTimer.setParent(this);
    m_RepaintTimer.setObjectName(QString::number(kRepaintTimer));
    m_RepaintTimer.setInterval(kRepaintMs);
    m_EditTimer.setObjectName(QString::number(kEditTimer));
    m_EditTimer.setInterval(kEditMs);
    connect(&m_RepaintTimer, &QTimer::timeout, this, [this] { OnTimer(kRepaintTimer); });
    connect(&m_EditTimer, &QTimer::timeout, this, [this] { OnTimer(kEditTimer); });
    // Without a usable picture a transparent one stands in, so the marker rectangles keep a size
    // and can still be grabbed.
    if (m_Marker.isNull()) {
        m_Marker = QImage(kMarkerSize, kMarkerSize, QImage::Format_ARGB32);
        m_Marker.fill(Qt::transparent);
    }
    // Without tracking, Qt sends move events only while a button is held, and the hover state
    // would not follow the pointer.
    setMouseTracking(true);
}

int CPartsHistogramDlg::IsAvailable()
{
    return Camera().IsInGaAsKind();
}

int32_t CPartsHistogramDlg::Levels() const
{
    return HistogramLevels(Camera().m_Color, Camera().GetSensorBitDepth());
}

bool CPartsHistogramDlg::TimerRuns(int id) const
{
    return (id == kRepaintTimer ? m_RepaintTimer : m_EditTimer).isActive();
}

void CPartsHistogramDlg::OnInitDialog()
{
    m_Frame = new QFrame(this);
    m_Frame->setObjectName(QString::number(kFrameId));
    m_Frame->setFrameShape(QFrame::Box);
    // The frame lies over the graph, so it must let mouse events through to the panel, whose
    // handlers do the dragging.
    m_Frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    PlaceControl(m_Frame, 8, 7, 171, 221);
    QCheckBox* correction = MakeCheckBox(this, kCorrectionId, LangText("ヒストグラム補正", "Histogram correction"));
    PlaceControl(correction, 8, 240, 100, 10);
    QPushButton* automatic = MakePushButton(this, kHistogramAutoId, LangText("オート", "Auto"));
    PlaceControl(automatic, 129, 237, 50, 14);
    QCheckBox* follow = MakeCheckBox(this, kFollowId, LangText("自動追従", "Auto follow"));
    PlaceControl(follow, 8, 256, 100, 10);
    PlaceControl(MakeLabel(this, LangText("範囲", "Range")), 8, 274, 24, 9);
    PlaceControl(new QLineEdit(this), 34, 272, 50, 12);
    PlaceControl(MakeLabel(this, QStringLiteral("-")), 88, 274, 6, 9);
    PlaceControl(new QLineEdit(this), 96, 272, 50, 12);
    // The fields are told apart by creation order alone: the first one made becomes the minimum,
    // the second the maximum. Another line edit created earlier on this panel would shift the ids.
    const QList<QLineEdit*> edits = findChildren<QLineEdit*>(Qt::FindDirectChildrenOnly);
    edits[0]->setObjectName(QString::number(kMinId));
    edits[1]->setObjectName(QString::number(kMaxId));

    m_RepaintTimer.start();
    CCameraContext& camera = Camera();
    correction->setChecked(camera.m_HistogramFlg != 0);
    if (camera.m_HistogramFlg) {
        if (camera.m_HistogramAuto) {
            edits[0]->setEnabled(false);
            edits[1]->setEnabled(false);
        }
        m_EditTimer.start();
    } else {
        automatic->setEnabled(false);
        follow->setEnabled(false);
    }
    int32_t min = LoadSharedSetting(camera.m_HistogramMin);
    int32_t max = LoadSharedSetting(camera.m_HistogramMax);
    // A reversed range is swapped in the record, for example 200 to 50 becomes 50 to 200. The
    // locals keep the old order, which is why the rows below load the record again.
    if (max < min)
        SetRange(max, min);
    follow->setChecked(camera.m_HistogramAuto != 0);
    SetupSliderRow(0, kMinId, 0, 0, 0, LoadSharedSetting(camera.m_HistogramMin), 0);
    SetupSliderRow(0, kMaxId, 0, 0, 0, LoadSharedSetting(camera.m_HistogramMax), 0);
    connect(correction, &QCheckBox::clicked, this, &CPartsHistogramDlg::OnCorrection);
    connect(automatic, &QPushButton::clicked, this, &CPartsHistogramDlg::OnAuto);
    connect(follow, &QCheckBox::clicked, this, &CPartsHistogramDlg::OnFollow);
    m_Initialized = 1;
}

void CPartsHistogramDlg::SetRange(int32_t min, int32_t max)
{
    CCameraContext& camera = Camera();
    StoreSharedSetting(camera.m_HistogramMin, min);
    StoreSharedSetting(camera.m_HistogramMax, max);
    // Publishing after both stores means that it finds the new pair and not one new end beside an
    // old one.
    camera.PublishFrameSettings();
}

void CPartsHistogramDlg::WriteRange()
{
    WriteEditInt(kMinId, LoadSharedSetting(Camera().m_HistogramMin));
    WriteEditInt(kMaxId, LoadSharedSetting(Camera().m_HistogramMax));
}

void CPartsHistogramDlg::OnEditChange(int editId)
{
    CCameraContext& camera = Camera();
    // While following is on, the fields only display the range, so their text is not stored.
    if (LoadSharedSetting(camera.m_HistogramAuto))
        return;
    int32_t value = 0;
    // Text that does not parse counts as 0.
    if (!ParseDlgInt(Control<QLineEdit>(editId)->text(), &value))
        value = 0;
    // The number is stored as typed, without a check against the other end. Switching the
    // correction on, or moving the mouse with the correction on and no drag or following, passes
    // the pair through NormaliseHistogramRange.
    StoreSharedSetting(editId == kMinId ? camera.m_HistogramMin : camera.m_HistogramMax, value);
    camera.PublishFrameSettings();
}

void CPartsHistogramDlg::OnTimer(int id)
{
    if (id == kRepaintTimer) {
        const QRect frame = FrameRect();
        // The area starts at the panel's left edge and reaches a marker's width past the frame,
        // because a marker at either end hangs over by half its width, 8 pixels for one of 16.
        update(QRect(0, frame.top(), frame.right() + 1 + m_Marker.width(), frame.height() + m_Marker.height()));
        return;
    }
    // The fields are rewritten only during a drag or while following; doing it at other times
    // would overwrite what the user is typing.
    if (id == kEditTimer && (m_Drag != HISTDRAG_NONE || LoadSharedSetting(Camera().m_HistogramAuto)))
        WriteRange();
}

void CPartsHistogramDlg::OnCorrection(bool on)
{
    CCameraContext& camera = Camera();
    StoreSharedSetting(camera.m_HistogramFlg, on ? 1 : 0);
    if (on) {
        int32_t min = LoadSharedSetting(camera.m_HistogramMin);
        int32_t max = LoadSharedSetting(camera.m_HistogramMax);
        const bool changed = NormaliseHistogramRange(min, max, Levels(), true);
        // This runs even when the range did not change, because it also publishes the flag stored
        // above.
        SetRange(min, max);
        if (changed)
            WriteRange();
        if (LoadSharedSetting(camera.m_HistogramAuto)) {
            Control<QWidget>(kMinId)->setEnabled(false);
            Control<QWidget>(kMaxId)->setEnabled(false);
        }
        m_EditTimer.start();
    } else {
        // Following depends on the correction, so it ends with it. The edit timer stops too, and
        // the WriteRange below leaves the final range in the fields before they are enabled.
        StoreSharedSetting(camera.m_HistogramAuto, 0);
        Control<QCheckBox>(kFollowId)->setChecked(false);
        m_EditTimer.stop();
        camera.PublishFrameSettings();
        WriteRange();
        Control<QWidget>(kMinId)->setEnabled(true);
        Control<QWidget>(kMaxId)->setEnabled(true);
    }
    Control<QWidget>(kHistogramAutoId)->setEnabled(on);
    Control<QWidget>(kFollowId)->setEnabled(on);
}

void CPartsHistogramDlg::OnAuto()
{
    // Both ends come from the latest Draw, so the button uses the histogram last shown and does
    // not count afresh.
    SetRange(m_Lowest, m_Highest);
    update();
    WriteRange();
}

void CPartsHistogramDlg::OnFollow(bool on)
{
    CCameraContext& camera = Camera();
    if (LoadSharedSetting(camera.m_HistogramFlg)) {
        Control<QWidget>(kHistogramAutoId)->setEnabled(!on);
        StoreSharedSetting(camera.m_HistogramAuto, on ? 1 : 0);
        camera.PublishFrameSettings();
        // Once following is off the edit timer no longer refreshes the fields, so they get the
        // last followed range here.
        if (!on)
            WriteRange();
    }
    Control<QWidget>(kMinId)->setEnabled(!on);
    Control<QWidget>(kMaxId)->setEnabled(!on);
}

void CPartsHistogramDlg::SetDefault()
{
    CCameraContext& camera = Camera();
    StoreSharedSetting(camera.m_HistogramFlg, 0);
    StoreSharedSetting(camera.m_HistogramAuto, 0);
    // SetRange publishes as well, so the two flags must be cleared before it.
    SetRange(0, Levels());
    // setChecked does not emit clicked, so OnCorrection and OnFollow do not run, and the controls
    // they would switch are set by hand below.
    Control<QCheckBox>(kCorrectionId)->setChecked(false);
    Control<QCheckBox>(kFollowId)->setChecked(false);
    WriteRange();
    Control<QWidget>(kHistogramAutoId)->setEnabled(false);
    Control<QWidget>(kFollowId)->setEnabled(false);
    Control<QWidget>(kMinId)->setEnabled(true);
    Control<QWidget>(kMaxId)->setEnabled(true);
}

int CPartsHistogramDlg::RefreshControls()
{
    CCameraContext& camera = Camera();
    Control<QCheckBox>(kCorrectionId)->setChecked(camera.m_HistogramFlg != 0);
    if (!camera.m_HistogramFlg)
        Control<QWidget>(kHistogramAutoId)->setEnabled(false);
    Control<QCheckBox>(kFollowId)->setChecked(camera.m_HistogramAuto != 0);
    return 1;
}

// ---- drawing --------------------------------------------------------------------------------------------

QRect CPartsHistogramDlg::FrameRect() const
{
    // Before set-up there is no frame, and the empty rectangle stands for that.
    return m_Frame ? m_Frame->geometry() : QRect();
}

QRect CPartsHistogramDlg::FrameAndMarkers() const
{
    const QRect frame = FrameRect();
    return frame.adjusted(0, 0, 0, m_Marker.height());
}

void CPartsHistogramDlg::paintEvent(QPaintEvent* event)
{
    (void)event;
    QPainter painter(this);
    Draw(painter);
}

void CPartsHistogramDlg::Draw(QPainter& painter)
{
    CCameraContext& camera = Camera();
    // Holding the shared pointer keeps the buffer alive until drawing ends, even if the record
    // lets go of it meanwhile.
    const std::shared_ptr<HISTOGRAMBUFFER> buffer = camera.HistogramBuffer();
    if (!buffer || !m_Frame || m_Frame->isHidden())
        return;
    const int32_t levels = Levels();
    // The frame is narrowed to levels + 1 pixels when it is wider: with 256 levels a frame of 300
    // becomes 257. Nothing here widens it again.
    if (levels + 1 < m_Frame->width())
        m_Frame->resize(levels + 1, m_Frame->height());
    const QRect frame = FrameRect();
    // One pixel is left free on each side for the frame's box line, so a frame of 257 leaves 255
    // columns for the graph.
    const QRect area = frame.adjusted(1, 1, -1, -1);
    if (area.width() <= 0 || area.height() <= 0)
        return;
    HISTOGRAMLOOK look;
    look.Correction = LoadSharedSetting(camera.m_HistogramFlg) != 0;
    look.Min = LoadSharedSetting(camera.m_HistogramMin);
    look.Max = LoadSharedSetting(camera.m_HistogramMax);
    look.BandHover = m_Hover == HISTDRAG_BAND;
    QImage image(area.size(), QImage::Format_RGB32);
    const std::vector<uint32_t> counts = TakeCounts(*buffer, levels);
    const HISTOGRAMSTATS stats = DrawHistogram(image, counts.data(), int32_t(counts.size()), levels, look);
    // Kept for OnAuto, which turns them into the range.
    m_Highest = stats.Highest;
    m_Lowest = stats.Lowest;
    DrawMarkers(painter, frame, HistogramMarkers(look.Correction, look.Min, look.Max, area.width(), levels));
    painter.drawImage(area.topLeft(), image);
}

void CPartsHistogramDlg::DrawMarkers(QPainter& painter, const QRect& frame, HISTOGRAMMARKERS at)
{
    const int32_t bottom = frame.y() + frame.height();
    // The strip is cleared over the whole panel width, so that markers from the previous drawing
    // vanish, including the parts outside the frame.
    painter.fillRect(QRect(0, bottom, width(), m_Marker.height()), palette().color(QPalette::Window));
    // Shifting by half a marker centres it on its column: with the frame at x 12 and a marker 16
    // wide, MinX 0 puts its left edge at 4.
    const int32_t left = frame.x() - m_Marker.width() / 2;
    m_MarkerRect[0] = QRect(QPoint(left + at.MinX, bottom), m_Marker.size());
    m_MarkerRect[1] = QRect(QPoint(left + at.MaxX, bottom), m_Marker.size());
    for (const QRect& r : m_MarkerRect)
        painter.drawImage(r.topLeft(), m_Marker);
}

// ---- mouse ------------------------------------------------------------------------------------------------

HISTOGRAMAXIS CPartsHistogramDlg::Axis() const
{
    const QRect frame = FrameRect();
    return {frame.x(), frame.width(), Levels()};
}

// Tests the drawn markers first, then the two ends by grey level, then the middle of the range.
// The order decides overlaps, so the minimum marker wins when both lie on the same spot.
int32_t CPartsHistogramDlg::Hover(QPoint point, int32_t mid) const
{
    if (m_MarkerRect[0].contains(point))
        return HISTDRAG_MIN;
    if (m_MarkerRect[1].contains(point))
        return HISTDRAG_MAX;
    const HISTOGRAMAXIS axis = Axis();
    const int32_t level = HistogramLevelAt(axis, point.x());
    const int32_t tolerance = HistogramTolerance(axis);
    const int32_t min = LoadSharedSetting(Camera().m_HistogramMin);
    const int32_t max = LoadSharedSetting(Camera().m_HistogramMax);
    const int32_t hit = HistogramHit(min, max, level, tolerance);
    if (hit == HISTDRAG_MIN || hit == HISTDRAG_MAX)
        return hit;
    // The band is caught only near its middle: for 100 to 200, mid is 150, and a tolerance of 5
    // accepts levels 146 to 154. The 64-bit difference cannot overflow.
    return std::abs(int64_t(mid) - level) < tolerance ? HISTDRAG_BAND : HISTDRAG_NONE;
}

void CPartsHistogramDlg::mousePressEvent(QMouseEvent* event)
{
    CCameraContext& camera = Camera();
    if (!LoadSharedSetting(camera.m_HistogramFlg) || !m_Frame || m_Frame->isHidden())
        return;
    const QPoint point = event->position().toPoint();
    const HISTOGRAMAXIS axis = Axis();
    const int32_t min = LoadSharedSetting(camera.m_HistogramMin);
    const int32_t max = LoadSharedSetting(camera.m_HistogramMax);
    // This area already holds the strip below the frame, so the marker tests that follow matter
    // only for the parts that hang out to the left or right.
    if (FrameAndMarkers().contains(point)) {
        m_Drag = HistogramHit(min, max, HistogramLevelAt(axis, point.x()), HistogramTolerance(axis));
        m_DragOrigin = point.x();
    } else if (m_MarkerRect[0].contains(point)) {
        m_Drag = HISTDRAG_MIN;
    } else if (m_MarkerRect[1].contains(point)) {
        m_Drag = HISTDRAG_MAX;
    }
}

void CPartsHistogramDlg::mouseReleaseEvent(QMouseEvent* event)
{
    (void)event;
    m_Drag = HISTDRAG_NONE;
}

void CPartsHistogramDlg::mouseMoveEvent(QMouseEvent* event)
{
    CCameraContext& camera = Camera();
    if (!LoadSharedSetting(camera.m_HistogramFlg) || LoadSharedSetting(camera.m_HistogramAuto))
        return;
    const QPoint point = event->position().toPoint();
    int32_t min = LoadSharedSetting(camera.m_HistogramMin);
    int32_t max = LoadSharedSetting(camera.m_HistogramMax);
    // The sum is taken in 64 bits because two large ends could overflow 32. It uses the range as
    // it was before this move changes it.
    const int32_t mid = int32_t((int64_t(min) + max) / 2);
    if (m_Drag != HISTDRAG_NONE) {
        const HISTOGRAMDRAG step = HistogramDragStep({m_Drag, m_DragOrigin, min, max}, Axis(), point.x(),
                                                     camera.m_Color == 0);
        // State and origin are carried over to the next move, so each step starts from the result
        // of the one before.
        m_Drag = step.State;
        m_DragOrigin = step.Origin;
        if (step.Min != min || step.Max != max)
            SetRange(step.Min, step.Max);
    } else if (NormaliseHistogramRange(min, max, Levels(), false)) {
        SetRange(min, max);
        WriteRange();
    }
    const QRect frame = FrameRect();
    if (FrameAndMarkers().contains(point) || m_MarkerRect[0].contains(point) || m_MarkerRect[1].contains(point)) {
        m_Hover = Hover(point, mid);
        update(frame);
    } else if (m_Drag == HISTDRAG_NONE) {
        m_Hover = HISTDRAG_NONE;
    } else if (point.x() < frame.left() || point.x() > frame.x() + frame.width()
               || point.y() >= Control<QWidget>(kCorrectionId)->y()) {
        m_Drag = HISTDRAG_NONE;
    }
    if (m_Hover != HISTDRAG_NONE)
        setCursor(Qt::SizeHorCursor);
    else
        unsetCursor();
}
