/*
 * Runs the automatic counter's settings dialog, which edits theApp.m_Counter in place and asks the
 * main window to do the counting. The constructor builds the controls, sizes the dialog and then
 * calls OnInitDialog, which loads the method, makes the preview image and starts the tick. The
 * method is stored as soon as it changes, while the number fields reach the settings only through
 * OnRun. Picking the detection colour is merely started here, by setting the shared measure state
 * under the measure chain's lock. The tick repaints the preview and the detection box until
 * OnClose stops it.
 */
#include "dialogs/CounterSetDlg.h"

#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "dialogs/ColorBox.h"
#include "dialogs/DialogControls.h"
#include "dialogs/PopupPlacement.h"
#include "dialogs/SpinButtonCtrl.h"
#include "platform/UiFont.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <mutex>
#include <shared_mutex>

namespace {

// Method names (combo 1009) and the texts of label 1161.
constexpr uint32_t kColorMethodText = 3084;
constexpr uint32_t kLevelMethodText = 3085;
constexpr uint32_t kToleranceText = 3241;
constexpr uint32_t kLevelText = 3244;

// Indexes into m_Fields. OnRun writes through the Setting pointer of every element, so each one
// must have been filled by Field() before the first run.
enum { FIELD_LEVEL, FIELD_MIN, FIELD_MAX, FIELD_ROWS };

QGroupBox* Group(QWidget* parent, const char* japanese, const char* english)
{
    return new QGroupBox(LangText(japanese, english), parent);
}

}  // namespace

CCounterSetDlg::CCounterSetDlg(QWidget* parent) : CModelessSetDlg(WM_COUNTERSET_CLOSED, parent)
{
    setObjectName("133");
    setWindowTitle(LangText("自動カウンター", "Automatic Counter"));
    CreateControls();
    adjustSize();
    OnInitDialog();
}

// Makes an edit with its spin button and ties them to a setting. A stored value outside the range
// is shown clamped, but the setting itself keeps it until OnRun writes back. Both widgets start as
// children of the dialog and move under the group box when they join its layout. The pointer is
// kept for the dialog's life, so the setting must outlive it.
COUNTERFIELD CCounterSetDlg::Field(int editId, int spinId, int lower, int upper, int32_t* setting)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(editId));
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("00000000")) + 12);
    auto* spin = new CSpinButtonCtrl(spinId, this);
    spin->SetBuddy(edit);
    spin->SetRange32(lower, upper);
    spin->SetPos32(std::clamp(*setting, lower, upper));
    SetEditInt(edit, spin->GetPos());
    return {edit, spin, setting};
}

void CCounterSetDlg::AddFieldRow(QGridLayout* layout, int row, QLabel* label, const COUNTERFIELD& field)
{
    layout->addWidget(label, row, 0);
    layout->addLayout(MakeRow({field.Edit, field.Spin}), row, 1);
}

QWidget* CCounterSetDlg::CreateMethodGroup()
{
    QGroupBox* group = Group(this, "検出方式", "Detection method");
    auto* layout = new QVBoxLayout(group);
    m_Method = new QComboBox(group);
    m_Method->setObjectName("1009");
    // The order of the two entries is the stored value: index 0 is Type 0, colour, and index 1 is
    // the level method.
    m_Method->addItem(theApp.LoadText(kColorMethodText));
    m_Method->addItem(theApp.LoadText(kLevelMethodText));
    layout->addWidget(m_Method);
    return group;
}

QWidget* CCounterSetDlg::CreateDetectGroup()
{
    QGroupBox* group = Group(this, "検出設定", "Detection settings");
    auto* layout = new QGridLayout(group);
    m_DetectBox = new CColorBox(5023, group);
    // The box asks for its colour through DetectBoxColor, so it follows the method. It gets no
    // m_Store, unlike the mark colour's box, because the event filter takes its mouse presses
    // first.
    m_DetectBox->m_Colour = [this] { return DetectBoxColor(); };
    m_DetectBox->installEventFilter(this);
    layout->addWidget(MakeLabel(group, LangText("検出色", "Detection color")), 0, 0);
    layout->addLayout(MakeRow({m_DetectBox}), 0, 1);
    // Left empty here; ShowMethod supplies the text, as the one field below holds either a
    // tolerance or a level.
    m_LevelLabel = MakeLabel(group, QString(), 1161);
    m_Fields[FIELD_LEVEL] = Field(2512, 2513, 1, 255, &theApp.m_Counter.Level);
    AddFieldRow(layout, 1, m_LevelLabel, m_Fields[FIELD_LEVEL]);
    return group;
}

QWidget* CCounterSetDlg::CreateSizeGroup()
{
    QGroupBox* group = Group(this, "パターンサイズ (Pixel)", "Pattern size (pixels)");
    auto* layout = new QGridLayout(group);
    m_Fields[FIELD_MIN] = Field(2508, 2509, 1, 10000, &theApp.m_Counter.Min);
    m_Fields[FIELD_MAX] = Field(2510, 2511, 1, 1000000, &theApp.m_Counter.Max);
    AddFieldRow(layout, 0, MakeLabel(group, LangText("最小サイズ", "Minimum size")), m_Fields[FIELD_MIN]);
    AddFieldRow(layout, 1, MakeLabel(group, LangText("最大サイズ", "Maximum size")), m_Fields[FIELD_MAX]);
    return group;
}

QWidget* CCounterSetDlg::CreateResultGroup()
{
    QGroupBox* group = Group(this, "結果表示", "Results");
    auto* layout = new QHBoxLayout(group);
    // The same limits as ClampListRows, so a number accepted here is shown unchanged by the
    // panel's list.
    COUNTERFIELD& rows = m_Fields[FIELD_ROWS] = Field(5027, 5028, 1, 1000, &theApp.m_Counter.ListCount);
    layout->addWidget(MakeLabel(group, LangText("表示数", "Rows shown")));
    layout->addWidget(rows.Edit);
    layout->addWidget(rows.Spin);
    layout->addStretch(1);
    return group;
}

QWidget* CCounterSetDlg::CreateMarkGroup()
{
    QGroupBox* group = Group(this, "マーク色", "Mark color");
    auto* layout = new QHBoxLayout(group);
    auto* box = new CColorBox(1164, group);
    box->m_Colour = [] { return theApp.m_CounterStyle.m_PenColor; };
    // Takes effect at once, without a run. The lock is the one that OnDetectColorClick holds while
    // it changes the measuring state, taken exclusively for the write.
    box->m_Store = [](COLORREF colour) {
        std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
        theApp.m_CounterStyle.m_PenColor = colour;
    };
    layout->addWidget(box);
    layout->addStretch(1);
    return group;
}

QWidget* CCounterSetDlg::CreatePreviewColumn()
{
    auto* column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    m_PreviewArea = new QWidget(column);
    m_PreviewArea->setObjectName("1158");
    // The scaled size counts twice: adjustSize fits the dialog to it, and OnInitDialog reads it as
    // the size of the preview image before shrinking the area.
    m_PreviewArea->setFixedSize(DpiScaleX(COUNTER_PREVIEW_WIDTH), DpiScaleY(COUNTER_PREVIEW_HEIGHT));
    m_PreviewArea->installEventFilter(this);
    m_Result = new QPlainTextEdit(column);
    m_Result->setObjectName("1163");
    m_Result->setReadOnly(true);
    m_Result->setFixedHeight(m_Result->fontMetrics().lineSpacing() * 5);
    layout->addWidget(m_PreviewArea);
    layout->addWidget(m_Result);
    return column;
}

void CCounterSetDlg::CreateControls()
{
    auto* settings = new QVBoxLayout;
    // A braced list is evaluated from left to right, so the groups are made and stacked in the
    // order written. CreateDetectGroup has to run before OnInitDialog, which needs m_LevelLabel.
    for (QWidget* group : {CreateMethodGroup(), CreateDetectGroup(), CreateSizeGroup(), CreateResultGroup(),
                           CreateMarkGroup()})
        settings->addWidget(group);
    settings->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(settings);
    columns->addWidget(CreatePreviewColumn(), 0, Qt::AlignTop);

    QPushButton* run = MakePushButton(this, 1, LangText("実行", "Run"));
    QPushButton* test = MakePushButton(this, 3, LangText("テスト実行", "Test run"));
    QPushButton* close = MakePushButton(this, 2, LangText("閉じる", "Close"));
    run->setDefault(true);
    // Run and Test run differ only in the argument: 1 asks the main window to add points, 0 does
    // not.
    connect(run, &QPushButton::clicked, this, [this] { OnRun(1); });
    connect(test, &QPushButton::clicked, this, [this] { OnRun(0); });
    connect(close, &QPushButton::clicked, this, &CCounterSetDlg::OnClose);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {run, test, close})
        buttons->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);
}

void CCounterSetDlg::OnInitDialog()
{
    PlacePopupLeftOfCursor(this);
    // Any stored type other than 0 selects the second entry. The signal is connected only after
    // this, so loading the dialog does not write the type back.
    m_Method->setCurrentIndex(theApp.m_Counter.Type != 0 ? 1 : 0);
    ShowMethod(theApp.m_Counter.Type);
    connect(m_Method, &QComboBox::currentIndexChanged, this, &CCounterSetDlg::OnMethodChanged);
    // The preview keeps the area's designed size; the area itself shows
    // 280 x 210 pixels of it.
    const QSize designed = m_PreviewArea->size();
    m_PreviewArea->setFixedSize(COUNTER_PREVIEW_WIDTH, COUNTER_PREVIEW_HEIGHT);
    m_PreviewImage.Create(designed.width(), designed.height(), 32);
    StartTick(COUNTER_PREVIEW_PERIOD);
    m_Initialized = 1;
}

// Sets the flag that decides the label here, the box colour in DetectBoxColor and whether
// OnDetectColorClick reacts, so a change of method must pass through it.
void CCounterSetDlg::ShowMethod(int32_t type)
{
    m_ColorMethod = type == 0 ? 1 : 0;
    m_LevelLabel->setText(theApp.LoadText(m_ColorMethod ? kToleranceText : kLevelText));
}

void CCounterSetDlg::OnMethodChanged(int index)
{
    if (!m_Initialized)
        return;
    // Stored without waiting for a run; the level's number stays as it is and only its meaning and
    // label change.
    theApp.m_Counter.Type = index;
    ShowMethod(index);
}

COLORREF CCounterSetDlg::DetectBoxColor() const
{
    return m_ColorMethod ? COLORREF(theApp.m_Counter.Color) : COUNTER_BOX_DISABLED;
}

// Reads what was typed, starting from the spin position so that this remains the value if
// ReadEditInt sets none. The result is forced into the range and moved to the spin button: 300
// typed as level comes back as 255.
int32_t CCounterSetDlg::ReadField(const COUNTERFIELD& field)
{
    int value = field.Spin->GetPos();
    ReadEditInt(field.Edit, &value);
    // A spin range may be given with its ends swapped, and std::clamp is undefined when low
    // exceeds high, hence the sorting.
    const int low = std::min(field.Spin->Lower(), field.Spin->Upper());
    const int high = std::max(field.Spin->Lower(), field.Spin->Upper());
    field.Spin->SetPos32(std::clamp(value, low, high));
    return field.Spin->GetPos();
}

// Stores the method and all the fields before sending the message, so that the count works with
// what the dialog shows, including numbers typed but not yet confirmed.
void CCounterSetDlg::OnRun(int32_t addPoints)
{
    theApp.m_Counter.Type = m_Method->currentIndex();
    for (const COUNTERFIELD& field : m_Fields)
        *field.Setting = ReadField(field);
    SendMessageW(MainWindow(), WM_RUN_COUNTER, WPARAM(addPoints));
}

void CCounterSetDlg::OnDetectColorClick()
{
    // The level method has no colour to pick, so a click does nothing then.
    if (!m_ColorMethod)
        return;
    // The lock covers all three steps, so a thread that takes it cannot see the deleted object
    // through m_ActiveMeasure or the new state beside the old object. An object still being placed
    // is thrown away.
    std::unique_lock lock(theApp.m_MeasureChain.m_Lock);
    delete theApp.m_ActiveMeasure;
    theApp.m_ActiveMeasure = nullptr;
    theApp.m_MeasureState = MEASURE_STATE_PICK_COLOR;
}

void CCounterSetDlg::SetResultText(const std::u16string& text)
{
    // Windows line ends become plain newlines, so that each counts as one break in the text box.
    m_Result->setPlainText(QString::fromStdU16String(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void CCounterSetDlg::OnPreviewTimer()
{
    // Leaves a border one pixel wide out of the repaint.
    m_PreviewArea->update(m_PreviewArea->rect().adjusted(1, 1, -1, -1));
    // Nothing tells the dialog when theApp.m_Counter.Color changes, so the box is repainted on
    // each tick to pick it up.
    m_DetectBox->update();
}

// The tick ends before the base class closes the dialog, so no further preview repaint is asked
// for meanwhile.
void CCounterSetDlg::OnClose()
{
    StopTick();
    CModelessSetDlg::OnClose();
}

// Accepting the dialog counts and leaves it open, since QDialog::accept is not called.
void CCounterSetDlg::accept()
{
    OnRun(1);
}

bool CCounterSetDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_DetectBox && (event->type() == QEvent::MouseButtonPress ||
                                   event->type() == QEvent::MouseButtonRelease)) {
        // The detection box starts colour picking; it never opens the
        // colour dialog.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
            OnDetectColorClick();
        // Presses and releases of every button end here, though only a left press starts the
        // picking.
        return true;
    }
    if (watched == m_PreviewArea && event->type() == QEvent::Paint) {
        QPainter painter(m_PreviewArea);
        // The image is flipped top to bottom, so its first row in memory is drawn last. A null
        // view draws nothing.
        if (const QImage view = m_PreviewImage.MemoryView(); !view.isNull())
            painter.drawImage(0, 0, view.mirrored(false, true));
        // The paint event is used up here, so the plain widget does not handle it as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
