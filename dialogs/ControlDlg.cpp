/*
 * Builds a scrolling column of foldable sections and keeps it in step with the application's
 * state. Create makes the child widgets once; after that Layout positions them, and folding,
 * scrolling and resizing all end there. The captions take no mouse events themselves: the panel
 * compares the pointer with their rectangles, so hovering and clicks depend on the geometry Layout
 * last set. Modes, recording and tool choices live in theApp, and a timer reads them again to
 * recolour the items.
 */
#include "dialogs/ControlDlg.h"

#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "imaging/FileBuffer.h"
#include "imaging/PngFile.h"
#include "platform/UiFont.h"
#include "view/ThumbnailCursor.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimerEvent>
#include <QTreeWidget>
#include <QWheelEvent>

namespace {

// Edge of a square cell in the icon sheet. The source rectangle uses it as it is; the place on
// screen is scaled by Dx and Dy.
constexpr int32_t ICON_SIZE = 22;
constexpr int32_t HIT_WIDEN = 22;  // unscaled
constexpr int32_t WHEEL_STEP = 10;

// Scales a length given for 96 dpi: at 144 dpi, 22 becomes 33.
int32_t Dx(int32_t v)
{
    return MulDiv(v, theApp.m_DpiX, 96);
}

int32_t Dy(int32_t v)
{
    return MulDiv(v, theApp.m_DpiY, 96);
}

QString Caption(const char16_t* japanese, const char16_t* english)
{
    return QString::fromUtf16(theApp.m_Language != 0 ? english : japanese);
}

// A COLORREF keeps red in its lowest byte, so 0x0000FF is pure red.
QColor FromColorRef(COLORREF c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

}  // namespace

// Items start unhovered and enabled both in and outside live mode; OnInitDialog then narrows this
// for some. No child widgets exist until Create.
CControlDlg::CControlDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName("103");
    for (int i = 0; i < CONTROL_ITEM_COUNT; ++i)
        m_Items[i] = {g_ControlItems[i].Id, 0, 1, 1};
}

CControlDlg::~CControlDlg()
{
    // Must happen here, while the lists still exist: the QWidget destructor deletes them as
    // children afterwards.
    UnregisterLists();
}

int CControlDlg::Create(QWidget* parent)
{
    setParent(parent, Qt::Widget);
    // Set before OnInitDialog, because Layout and RefreshItems return at once while it is false.
    m_Created = true;
    OnInitDialog();
    return 1;
}

void CControlDlg::OnInitDialog()
{
    setMouseTracking(true);
    setFont(UiFont(QStringLiteral("MS UI Gothic"), 9));
    CDibImage sheet;
    // mirrored() turns the rows upside down. If loading fails, the sheet stays null and DrawIcons
    // draws nothing.
    if (LoadPngFromResource(&sheet, GetLanguageModule(theApp.m_Language), 157, u"Png") && !sheet.IsEmpty())
        m_IconSheet = sheet.MemoryView().mirrored();
    m_ItemCursor = ThumbnailCursor();
    CreateSections();
    CreateItems();
    // Auto iris, focus value, multi-focus and recording work in live mode only.
    for (const int32_t index : {ITEM_AUTOIRIS, ITEM_FOCUS, ITEM_MULTIFOCUS, ITEM_RECORD})
        m_Items[index].EnabledNotLive = 0;
    m_ScrollBar = new QScrollBar(Qt::Vertical, this);
    m_ScrollBar->hide();
    connect(m_ScrollBar, &QScrollBar::valueChanged, this, [this](int value) {
        // Layout moves the bar with its signals blocked, so a value arriving here comes from the
        // bar itself being used.
        if (value != m_ScrollPos) {
            m_ScrollPos = value;
            Layout();
        }
    });
    // Restores the folds that OnDestroy stored; this has to precede the first Layout.
    for (int s = 0; s < CONTROL_SECTION_COUNT; ++s)
        m_Open[s] = theApp.m_Category.Show[s] != 0;
    m_TimerId = startTimer(CONTROL_TIMER_PERIOD);
    UpdateRecordLabel();
    // Comes last because it reads the headers, lists, labels and scroll bar made above.
    Layout();
}

void CControlDlg::CreateSections()
{
    for (int s = 0; s < CONTROL_SECTION_COUNT; ++s) {
        const CONTROLSECTIONDEF& def = g_ControlSections[s];
        auto* frame = new QFrame(this);
        frame->setObjectName(QString::number(def.FrameId));
        frame->setFrameShape(QFrame::Box);
        frame->setFrameShadow(QFrame::Sunken);
        // The frame is decoration that covers its whole section; without this it would take the
        // clicks meant for the panel.
        frame->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_Frames[s] = frame;
        auto* header = new QPushButton(Caption(def.Japanese, def.English), this);
        header->setObjectName(QString::number(def.HeaderId));
        header->setFocusPolicy(Qt::NoFocus);
        header->installEventFilter(this);
        header->setMouseTracking(true);
        // The id is copied into the lambda, which outlives this loop.
        connect(header, &QPushButton::clicked, this, [this, id = def.HeaderId] { ToggleSection(id); });
        m_Headers[s] = header;
    }
    m_MeasureList = CreateList(3010, 4);
    m_CounterList = CreateList(3013, 2);
    RegisterLists();
}

QTreeWidget* CControlDlg::CreateList(int32_t id, int32_t columns)
{
    auto* list = new QTreeWidget(this);
    list->setObjectName(QString::number(id));
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setColumnCount(columns);
    QStringList titles = {QStringLiteral("No.")};
    // A two-column list uses the first two widths, 31 and 50, before scaling.
    const int32_t widths[] = {31, 50, 50, 40};
    if (columns == 4)
        titles << theApp.LoadText(3039) << theApp.LoadText(3040) << theApp.LoadText(3041);
    else
        titles << theApp.LoadText(3042);
    list->setHeaderLabels(titles);
    for (int c = 0; c < columns; ++c)
        list->setColumnWidth(c, Dx(widths[c]));
    return list;
}

void CControlDlg::CreateItems()
{
    QFont itemFont = font();
    // A pixel size does not follow the dpi by itself, hence Dy.
    itemFont.setPixelSize(Dy(14));
    for (int i = 0; i < CONTROL_ITEM_COUNT; ++i) {
        const CONTROLITEMDEF& def = g_ControlItems[i];
        auto* label = new QLabel(Caption(def.Japanese, def.English), this);
        label->setObjectName(QString::number(def.Id));
        label->setFont(itemFont);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_Labels[i] = label;
    }
    // The tool items name the tool in use.
    const uint32_t toolNames[] = {3151, 3158, 3149, 3234};
    // Relies on the four tool items having consecutive indices from ITEM_LENGTH, in the order of
    // toolNames.
    for (int k = 0; k < 4; ++k)
        m_Labels[ITEM_LENGTH + k]->setText(theApp.LoadText(toolNames[k]));
}

int32_t CControlDlg::ListHeight(const QTreeWidget* list, int32_t rows) const
{
    // Four pixels are allowed per row beyond the font height, so a 12 pixel font counts as 16
    // pixel rows.
    const int32_t rowHeight = list->fontMetrics().height() + 4;
    const int32_t header = list->header()->sizeHint().height();
    return ListHeightForRows(rows, header, rowHeight, 2 * list->frameWidth());
}

int32_t CControlDlg::ItemHeight() const
{
    int32_t height = 0;
    for (const QLabel* label : m_Labels)
        height = std::max(height, label->sizeHint().height());
    return height;
}

void CControlDlg::Layout()
{
    // A resize can arrive before Create, when there are no children to place.
    if (!m_Created)
        return;
    PANELLAYOUTINPUT in = {};
    std::copy(std::begin(theApp.m_Category.Number), std::end(theApp.m_Category.Number), in.Order);
    std::copy(std::begin(m_Open), std::end(m_Open), in.Open);
    in.HeaderHeight = m_Headers[0]->sizeHint().height();
    in.ItemHeight = ItemHeight();
    in.MeasureListHeight = ListHeight(m_MeasureList, theApp.m_ListCount);
    in.CounterListHeight = ListHeight(m_CounterList, theApp.m_Counter.ListCount);
    in.ClientHeight = height();
    in.ScrollPos = m_ScrollPos;
    in.DpiX = theApp.m_DpiX;
    in.DpiY = theApp.m_DpiY;
    m_Layout = ComputePanelLayout(in);
    // The computed position replaces the requested one. ScrollBy checks just the lower bound and
    // leaves the upper one to this step.
    m_ScrollPos = m_Layout.ScrollPos;
    const PANELMETRICS m = PanelMetrics(in.DpiX, in.DpiY);
    const int32_t width = m_Layout.Width;
    for (int s = 0; s < CONTROL_SECTION_COUNT; ++s) {
        const int32_t top = m_Layout.Top[s];
        m_Headers[s]->setGeometry(0, top, width, in.HeaderHeight);
        m_Frames[s]->setGeometry(0, top, width, m_Layout.FrameHeight[s]);
        QTreeWidget* list = s == SECTION_MEASURE ? m_MeasureList : s == SECTION_COUNTER ? m_CounterList : nullptr;
        if (list) {
            const int32_t h = s == SECTION_MEASURE ? in.MeasureListHeight : in.CounterListHeight;
            list->setGeometry(0, top + SectionListOffset(s, m_Layout.RowsExtra, m), width, h);
            list->setVisible(m_Open[s] != 0);
        }
        // Header and frame start at the same corner, so the header has to be lifted above the
        // frame.
        m_Headers[s]->raise();
    }
    for (int i = 0; i < CONTROL_ITEM_COUNT; ++i) {
        const CONTROLITEMDEF& def = g_ControlItems[i];
        QLabel* label = m_Labels[i];
        // At 96 dpi this is 12 + 24 + 8 = 44. DrawIcons goes back 24 from there, so the icon spans
        // 20 to 42. Change the two together.
        label->move(Dx(12) + Dx(ICON_SIZE + 2) + Dx(8),
                    m_Layout.Top[def.Section] + ItemRowOffset(def.Row, in.HeaderHeight, m));
        label->setVisible(m_Open[def.Section] != 0);
    }
    if (m_Layout.ShowScrollBar) {
        // The bar fills what the column leaves free: a 200 pixel panel with a 180 pixel column
        // gives 20. With nothing left over it takes 16 pixels.
        const int barWidth = width < this->width() ? this->width() - width : 16;
        m_ScrollBar->setGeometry(this->width() - barWidth, 0, barWidth, height());
        // setRange may clamp the bar's old value and announce it, which would overwrite
        // m_ScrollPos and start a nested Layout before setValue runs.
        const QSignalBlocker block(m_ScrollBar);
        // The range is the part that does not fit: content of 900 in a height of 600 gives 0 to
        // 300.
        m_ScrollBar->setRange(0, std::max(0, m_Layout.ScrollRange - height()));
        m_ScrollBar->setPageStep(height());
        m_ScrollBar->setValue(m_ScrollPos);
        m_ScrollBar->show();
    } else {
        m_ScrollBar->hide();
    }
    // Needs the new label positions, since hovering is tested against them.
    RefreshItems();
    // A turn of the wheel, a scroll or a fold moves the items under a pointer
    // that stays: the hint follows, as a move would have it.
    if (underMouse())
        OnMouseMove(mapFromGlobal(QCursor::pos()));
    update();
}

void CControlDlg::ToggleSection(int32_t headerId)
{
    for (int s = 0; s < CONTROL_SECTION_COUNT; ++s)
        if (g_ControlSections[s].HeaderId == headerId) {
            m_Open[s] = !m_Open[s];
            Layout();
            return;
        }
}

void CControlDlg::ScrollBy(int32_t delta)
{
    m_ScrollPos = std::max(0, m_ScrollPos + delta);
    Layout();
}

ITEMSTATEINPUT CControlDlg::CurrentItemState()
{
    // The mask keeps the index at 0 or 1.
    const CCameraContext& camera = theApp.m_Camera[theApp.m_ActiveCamera & 1];
    ITEMSTATEINPUT s = {};
    s.CaptureMode = camera.m_CaptureMode;
    s.Kind = camera.m_Type;
    s.BinaryFlg = camera.m_BinaryFlg;
    s.AutoIris = camera.m_AutoIris;
    s.Recording = camera.m_Recording;
    s.ProfileState = theApp.m_ProfileState;
    s.MeasureState = theApp.m_MeasureState;
    // -1 stands for no active measurement.
    s.ActiveKind = theApp.m_ActiveMeasure ? int32_t(theApp.m_ActiveMeasure->m_Kind) : -1;
    return s;
}

bool CControlDlg::IsItemUsable(int32_t index) const
{
    // Layout hides the labels of closed sections. isHidden() reports just that, whether or not the
    // panel itself is on screen.
    if (index < 0 || index >= CONTROL_ITEM_COUNT || !m_Labels[index] || m_Labels[index]->isHidden())
        return false;
    return IsItemEnabled(index, m_Items[index], CurrentItemState()) != 0;
}

QRect CControlDlg::ItemHitRect(int32_t index) const
{
    // Extends the label over the icon drawn to its left, so that clicking the icon works too.
    return m_Labels[index]->geometry().adjusted(-HIT_WIDEN, 0, 0, 0);
}

int32_t CControlDlg::UsableItemAt(QPoint point) const
{
    for (int i = 0; i < CONTROL_ITEM_COUNT; ++i)
        if (IsItemUsable(i) && ItemHitRect(i).contains(point))
            return i;
    return -1;
}

void CControlDlg::RefreshItems()
{
    if (!m_Created)
        return;
    const ITEMSTATEINPUT state = CurrentItemState();
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    for (int i = 0; i < CONTROL_ITEM_COUNT; ++i) {
        QLabel* label = m_Labels[i];
        const bool usable = IsItemUsable(i);
        // Worked out from the live pointer rather than from m_Items[i].Hovered, so a timer tick
        // corrects it without a mouse event.
        const bool hovered = usable && underMouse() && ItemHitRect(i).contains(cursor);
        const COLORREF color = ItemTextColor(usable, hovered, IsItemOn(i, state));
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, FromColorRef(color));
        label->setPalette(palette);
        QFont f = label->font();
        f.setUnderline(hovered);
        label->setFont(f);
        // Layout moves the labels without sizing them. Fitting them to their text here also sets
        // the width of their hit rectangles.
        label->adjustSize();
    }
}

void CControlDlg::SendHint(int32_t index)
{
    const uint32_t id = index >= 0 ? ItemHintId(index) : 0;
    const QString text = id ? theApp.LoadText(id) : QString();
    // text is a named local so that the buffer behind utf16() lives through the synchronous send.
    // Index -1, or an item with hint id 0, sends an empty text and so clears the hint.
    SendMessageW(theApp.m_pMainWnd, WM_SET_STATUS_TEXT, 0, LPARAM(text.utf16()));
}

void CControlDlg::OnMouseMove(QPoint point)
{
    bool inAny = false;
    for (int i = 0; i < CONTROL_ITEM_COUNT; ++i) {
        if (m_Labels[i]->isHidden())
            continue;
        const bool inside = ItemHitRect(i).contains(point);
        inAny = inAny || inside;
        // The hint goes out once, on entry, and not on each move within the item. Usability is not
        // asked, so a disabled item shows its hint as well.
        if (inside && !m_Items[i].Hovered) {
            m_Items[i].Hovered = 1;
            SendHint(i);
        } else if (!inside && m_Items[i].Hovered) {
            m_Items[i].Hovered = 0;
        }
    }
    if (!inAny)
        SendHint(-1);
    RefreshItems();
    if (UsableItemAt(point) >= 0)
        setCursor(m_ItemCursor);
    else
        unsetCursor();
}

void CControlDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (m_NavigatorDrag)
        DragNavigator(event->position().toPoint());
    OnMouseMove(event->position().toPoint());
    QWidget::mouseMoveEvent(event);
}

void CControlDlg::leaveEvent(QEvent* event)
{
    // A point far outside the items clears the hovered flags, the hint and the cursor through the
    // usual path.
    OnMouseMove(QPoint(-1000, -1000));
    QWidget::leaveEvent(event);
}

void CControlDlg::mousePressEvent(QMouseEvent* event)
{
    // Items act on the press, not the release, and come before the navigator. A left press
    // elsewhere starts a drag only if BeginNavigatorDrag finds the point in its frame.
    const int32_t index = UsableItemAt(event->position().toPoint());
    if (index >= 0 && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton))
        OnItemAction(index, event->button() == Qt::LeftButton ? 0 : 1);
    else if (event->button() == Qt::LeftButton)
        BeginNavigatorDrag(event->position().toPoint());
    QWidget::mousePressEvent(event);
}

void CControlDlg::contextMenuEvent(QContextMenuEvent* event)
{
    // An item's right click is its own (a popup, a step back); the panel's
    // background passes it on to the main window's menu.
    event->setAccepted(UsableItemAt(event->pos()) >= 0);
}

void CControlDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        EndNavigatorDrag();
    QWidget::mouseReleaseEvent(event);
}

void CControlDlg::wheelEvent(QWheelEvent* event)
{
    // Each event scrolls a fixed 10 pixels, however large the turn.
    ScrollBy(event->angleDelta().y() <= 0 ? WHEEL_STEP : -WHEEL_STEP);
    event->accept();
}

void CControlDlg::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The height decides whether the scroll bar is needed and how far it reaches.
    Layout();
}

void CControlDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_TimerId) {
        // Camera and tool state can change without any event reaching the panel, so it is polled.
        RefreshItems();
        OnNavigatorTimer();
    }
    else
        QWidget::timerEvent(event);
}

// CreateSections installs this on the header buttons alone, which makes the cast to QWidget valid.
// The events still go on to the button.
bool CControlDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The item cursor over every header button.
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove)
        static_cast<QWidget*>(watched)->setCursor(m_ItemCursor);
    return QWidget::eventFilter(watched, event);
}

void CControlDlg::DrawIcons(QPainter& painter)
{
    if (m_IconSheet.isNull())
        return;
    const ITEMSTATEINPUT state = CurrentItemState();
    // One current choice per tool, in the order length, area, angle, drawing.
    const int32_t tools[4] = {theApp.m_LengthTool, theApp.m_AreaTool, theApp.m_AngleTool, theApp.m_DrawTool};
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (int i = 0; i < CONTROL_ITEM_COUNT; ++i) {
        if (m_Labels[i]->isHidden())
            continue;
        const ICONCELL cell = ItemIconCell(i, IsItemOn(i, state), tools);
        // Column 3, row 1 starts at pixel 66, 22 of the sheet.
        const QRect source(cell.Column * ICON_SIZE, cell.Row * ICON_SIZE, ICON_SIZE, ICON_SIZE);
        const QPoint at = m_Labels[i]->geometry().topLeft();
        painter.drawImage(QRect(at.x() - Dx(24), at.y() - Dy(3), Dx(ICON_SIZE), Dy(ICON_SIZE)), m_IconSheet, source);
    }
}

void CControlDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The background goes first, since icons and navigator are painted over it.
    painter.fillRect(rect(), palette().window());
    DrawIcons(painter);
    DrawNavigator(painter);
}

void CControlDlg::OnDestroy()
{
    for (int s = 0; s < CONTROL_SECTION_COUNT; ++s)
        theApp.m_Category.Show[s] = m_Open[s];
    if (m_TimerId) {
        killTimer(m_TimerId);
        // Zero makes a second call skip killTimer.
        m_TimerId = 0;
    }
}

void CControlDlg::UpdateRecordLabel()
{
    // The label does not exist before CreateItems has run.
    if (!m_Labels[ITEM_RECORD])
        return;
    const bool recording = theApp.m_Camera[theApp.m_ActiveCamera & 1].m_Recording != 0;
    m_Labels[ITEM_RECORD]->setText(recording ? Caption(u"録画中", u"Under recording") : Caption(u"録画", u"REC"));
    // The two texts differ in width, and the hit rectangle follows the label's size.
    m_Labels[ITEM_RECORD]->adjustSize();
}
