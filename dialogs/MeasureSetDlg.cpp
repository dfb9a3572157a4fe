/*
 * Builds the drawing settings dialog and keeps its preview current. A timer tick draws the
 * selected tab's sample into an off-screen image and asks the preview area to repaint; an event
 * filter on that area then copies the image to the screen. The pages and the preview are not
 * connected directly: each tick reads the settings afresh, so a change shows at the next tick.
 * Drawing and painting share the image and its pixel ratio.
 */
#include "dialogs/MeasureSetDlg.h"

#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "dialogs/DialogControls.h"
#include "dialogs/PopupPlacement.h"
#include "dialogs/TabCircleDlg.h"
#include "dialogs/TabCounterDlg.h"
#include "dialogs/TabCrosslineDlg.h"
#include "dialogs/TabGridDlg.h"
#include "dialogs/TabResultDlg.h"
#include "dialogs/TabScaleDlg.h"
#include "view/ViewGeometry.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Japanese and English label of each tab, in the order of MEASURESETTAB, because CreateControls
// uses one index for labels and pages.
const char* const kTabLabels[TAB_COUNT][2] = {{"計測", "Measure"},   {"十字線", "CrossLine"}, {"グリッド", "Grid"},
                                              {"スケール", "Scale"}, {"サークル", "Circle"},  {"カウンター", "Counter"}};

}  // namespace

// The controls must exist before adjustSize can measure them, and the size is settled before
// OnInitDialog places the window.
CMeasureSetDlg::CMeasureSetDlg(QWidget* parent) : CModelessSetDlg(WM_MEASURESET_CLOSED, parent)
{
    setObjectName("6102");
    setWindowTitle(LangText("描画設定", "Drawing Settings"));
    CreateControls();
    adjustSize();
    OnInitDialog();
}

void CMeasureSetDlg::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    m_Tab = new QTabWidget(this);
    m_Tab->setObjectName("6001");
    // Every tab label shows whole.
    m_Tab->setUsesScrollButtons(false);
    m_Tab->setElideMode(Qt::ElideNone);
    m_Pages[TAB_RESULT] = new CTabResultDlg(m_Tab);
    m_Pages[TAB_CROSSLINE] = new CTabCrosslineDlg(m_Tab);
    m_Pages[TAB_GRID] = new CTabGridDlg(m_Tab);
    m_Pages[TAB_SCALE] = new CTabScaleDlg(m_Tab);
    m_Pages[TAB_CIRCLE] = new CTabCircleDlg(m_Tab);
    m_Pages[TAB_COUNTER] = new CTabCounterDlg(m_Tab);
    // Pages are added in index order, so the tab widget's current index is also a TAB_ value,
    // which OnPreviewTimer relies on.
    for (int i = 0; i < TAB_COUNT; ++i)
        m_Tab->addTab(m_Pages[i], LangText(kTabLabels[i][0], kTabLabels[i][1]));
    columns->addWidget(m_Tab);
    m_PreviewArea = new QWidget(this);
    m_PreviewArea->setObjectName("1159");
    m_PreviewArea->setFixedSize(MEASURE_PREVIEW_WIDTH, MEASURE_PREVIEW_HEIGHT);
    // Filtering the area's paint event lets a plain QWidget show the preview without a class of
    // its own.
    m_PreviewArea->installEventFilter(this);
    columns->addWidget(m_PreviewArea, 0, Qt::AlignTop);
    layout->addLayout(columns);
    QPushButton* close = MakePushButton(this, 2, LangText("閉じる", "Close"));
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &CMeasureSetDlg::OnClose);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

void CMeasureSetDlg::OnInitDialog()
{
    PlacePopupLeftOfCursor(this);
    m_Tab->setCurrentIndex(0);
    m_Pages[TAB_RESULT]->setFocus();
    // One tick is run by hand so that the preview has a picture at once rather than after the
    // first 33 ms.
    OnPreviewTimer();
    StartTick(MEASURE_PREVIEW_PERIOD);
}

void CMeasureSetDlg::OnPreviewTimer()
{
    // The preview area in the screen's own pixels, as the picture's
    // overlays are drawn; made anew on a screen of another scale.
    m_PreviewRatio = UsableRatio(m_PreviewArea->devicePixelRatioF());
    const int32_t width = DeviceExtent(m_PreviewArea->width(), m_PreviewRatio);
    const int32_t height = DeviceExtent(m_PreviewArea->height(), m_PreviewRatio);
    // The image is kept from tick to tick and made anew when the size in device pixels changes, as
    // when the dialog moves to a screen of another scale.
    if (m_PreviewImage.m_Width != width || m_PreviewImage.m_Height != height)
        m_PreviewImage.Create(width, height, 24);
    // The cast holds because CreateControls puts a CTabScaleDlg at TAB_SCALE. The page is asked at
    // each tick, since its current calibration may change or be null.
    const auto* scalePage = static_cast<const CTabScaleDlg*>(m_Pages[TAB_SCALE]);
    DrawMeasurePreview(m_PreviewImage, m_Tab->currentIndex(), ReadPreviewSettings(scalePage->Current()),
                       m_PreviewRatio);
    m_PreviewArea->update();
}

void CMeasureSetDlg::OnClose()
{
    // The timer stops first because the base class then sends the closing message, on which the
    // dialog is deleted; nothing here may touch the dialog after that call.
    StopTick();
    CModelessSetDlg::OnClose();
}

bool CMeasureSetDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_PreviewArea && event->type() == QEvent::Paint) {
        QPainter painter(m_PreviewArea);
        if (const QImage view = m_PreviewImage.MemoryView(); !view.isNull()) {
            // The bitmap's rows run from bottom to top, so the view is flipped vertically. With
            // the pixel ratio set, an image 540 pixels wide at ratio 1.5 covers 360 window units
            // instead of being enlarged again.
            QImage upright = view.mirrored(false, true);
            upright.setDevicePixelRatio(m_PreviewRatio);
            painter.drawImage(0, 0, upright);
        }
        // Returning true ends the event here, so the widget's own paint handling does not run.
        return true;
    }
    return CModelessSetDlg::eventFilter(watched, event);
}
