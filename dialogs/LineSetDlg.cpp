/*
 * Builds the grid popup and writes each change straight into theApp.m_Grid through
 * StoreOverlaySetting. For pitch and offsets the edit is the hub: a moved trackbar only rewrites
 * the edit's text, and the edit's change handler stores the value and brings spin and trackbar
 * into line. The constructor creates and connects the controls first, and OnInitDialog then fills
 * them from the stored grid. There is no cancel path, as closing the popup leaves the stored
 * values in place.
 */
#include "dialogs/LineSetDlg.h"

#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "dialogs/ColorBox.h"
#include "dialogs/DialogControls.h"
#include "dialogs/NumberEdit.h"
#include "dialogs/PopupPlacement.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TrackBar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Indexes into m_Triples. The names, ids and settings arrays in CreateControls and the positions
// in OnDefaults follow the same order.
enum { kPitch, kOffsetX, kOffsetY };
constexpr int kLineSetTick = 25;
constexpr int kDefaultPitch = 100;
constexpr COLORREF kDefaultColor = 0xFF8000;

}  // namespace

CLineSetDlg::CLineSetDlg(QWidget* parent) : CPopupDlg(130, POPUP_GRACE_GRID, false, parent)
{
    setWindowTitle(LangText("グリッド設定", "Grid Settings"));
    CreateControls();
    adjustSize();
    OnInitDialog();
}

// A typed 1 becomes 2 and a typed 900 becomes 500.
int32_t CLineSetDlg::ClampPitch(int32_t pitch)
{
    return std::clamp(pitch, int32_t(GRID_PITCH_MIN), int32_t(GRID_PITCH_MAX));
}

// The edit and the spin take the two ids after the slider's, so 5016 also uses 5017 and 5018.
// Slider ids must therefore leave room for them. Giving the dialog as parent lets Qt delete all
// three with it.
GRIDTRIPLE CLineSetDlg::MakeTriple(int sliderId, int32_t* setting)
{
    auto* slider = new CTrackBar(sliderId, this);
    slider->setMinimumWidth(160);
    auto* edit = new CNumberEdit(sliderId + 1, this);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("-0000")) + 12);
    return {slider, edit, new CSpinButtonCtrl(sliderId + 2, this), setting};
}

void CLineSetDlg::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    m_Show = MakeCheckBox(this, 5019, LangText("グリッドを表示する", "Show the grid"));
    layout->addWidget(m_Show);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(4);
    const char* names[3][2] = {{"グリッド間隔", "Grid pitch"}, {"X オフセット", "X offset"}, {"Yオフセット", "Y offset"}};
    const int ids[3] = {5016, 5020, 5023};
    int32_t* settings[3] = {&theApp.m_Grid.Interval, &theApp.m_Grid.OffsetX, &theApp.m_Grid.OffsetY};
    for (int i = 0; i < 3; ++i) {
        m_Triples[i] = MakeTriple(ids[i], settings[i]);
        grid->addWidget(MakeLabel(this, LangText(names[i][0], names[i][1])), i, 0);
        grid->addWidget(m_Triples[i].Slider, i, 1);
        grid->addWidget(m_Triples[i].Edit, i, 2);
        grid->addWidget(m_Triples[i].Spin, i, 3);
        connect(m_Triples[i].Slider, &QSlider::valueChanged, this, [this, i] { OnSliderMoved(i); });
        // Catches typed text as well as text set by OnSliderMoved, OnDefaults and ShowStoredPitch.
        connect(m_Triples[i].Edit, &QLineEdit::textChanged, this, [this, i] { OnEditChanged(i); });
    }
    // Waits for the end of editing, because a number being typed can be out of range for a moment:
    // on the way to 150 the edit reads 1.
    connect(m_Triples[kPitch].Edit, &QLineEdit::editingFinished, this, &CLineSetDlg::ShowStoredPitch);
    layout->addLayout(grid);

    auto* style = new QHBoxLayout;
    style->addWidget(MakeLabel(this, LangText("太さ", "Width")));
    m_WidthEdit = new QLineEdit(this);
    m_WidthEdit->setObjectName("5026");
    m_WidthEdit->setReadOnly(true);
    m_WidthEdit->setFixedWidth(m_WidthEdit->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
    m_WidthSpin = new CSpinButtonCtrl(5027, this);
    style->addWidget(m_WidthEdit);
    style->addWidget(m_WidthSpin);
    style->addSpacing(16);
    style->addWidget(MakeLabel(this, LangText("グリッド色", "Grid color")));
    m_ColorBox = new CColorBox(1130, this);
    // The box gets its colour through these two functions, so the grid setting is the only copy
    // kept by this dialog.
    m_ColorBox->m_Colour = [] { return COLORREF(theApp.m_Grid.Color); };
    m_ColorBox->m_Store = [](COLORREF c) { StoreOverlaySetting(theApp.m_Grid.Color, int32_t(c)); };
    style->addWidget(m_ColorBox);
    style->addStretch(1);
    QLabel* unitLabel = MakeLabel(this, LangText("単位", "Unit"));
    m_Unit = new QComboBox(this);
    m_Unit->setObjectName("1171");
    unitLabel->hide();
    m_Unit->hide();
    style->addWidget(unitLabel);
    style->addWidget(m_Unit);
    layout->addLayout(style);
    connect(m_WidthEdit, &QLineEdit::textChanged, this, &CLineSetDlg::OnWidthChanged);

    m_Save = MakeCheckBox(this, 1132, LangText("グリッドを画像に保存する", "Save the grid in the image"));
    layout->addWidget(m_Save);
    auto* buttons = new QHBoxLayout;
    QPushButton* defaults = MakePushButton(this, 3, LangText("規定値", "Default"));
    QPushButton* close = MakePushButton(this, 2, LangText("閉じる", "Close"));
    buttons->addStretch(1);
    buttons->addWidget(defaults);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(m_Show, &QCheckBox::toggled, this, &CLineSetDlg::OnShowChanged);
    connect(m_Save, &QCheckBox::toggled, this, &CLineSetDlg::OnSaveChanged);
    connect(defaults, &QPushButton::clicked, this, &CLineSetDlg::OnDefaults);
    connect(close, &QPushButton::clicked, this, [this] { done(2); });
}

void CLineSetDlg::OnInitDialog()
{
    PlacePopupAtCursor(this);
    m_CameraIndex = theApp.m_ActiveCamera & 1;
    // While this is 0, OnSliderMoved ignores the trackbars, so setting their ranges and positions
    // below does not rewrite the edits through it.
    m_Initialised = 0;
    const GRIDOPTIONS& g = theApp.m_Grid;
    BindSliderEditSpin(m_Triples[kPitch].Slider, m_Triples[kPitch].Edit, m_Triples[kPitch].Spin, GRID_PITCH_MIN,
                       GRID_PITCH_MAX, g.Interval, kLineSetTick);
    for (int i : {kOffsetX, kOffsetY})
        BindSliderEditSpin(m_Triples[i].Slider, m_Triples[i].Edit, m_Triples[i].Spin, -GRID_OFFSET_RANGE,
                           GRID_OFFSET_RANGE, *m_Triples[i].Setting, kLineSetTick);
    {
        // Showing the stored values must not count as a change by the user; the blockers keep
        // OnShowChanged, OnSaveChanged and OnWidthChanged from running until the block ends.
        const QSignalBlocker showBlocker(m_Show), saveBlocker(m_Save), widthBlocker(m_WidthEdit);
        m_Show->setChecked(g.ShowFlg != 0);
        m_Save->setChecked(g.Save != 0);
        m_WidthSpin->SetBuddy(m_WidthEdit);
        m_WidthSpin->SetRange(GRID_WIDTH_MIN, GRID_WIDTH_MAX);
        m_WidthSpin->SetPos(g.Width);
        SetEditInt(m_WidthEdit, g.Width);
    }
    for (uint32_t id = 3086; id <= 3089; ++id)
        m_Unit->addItem(theApp.LoadText(id));
    m_Initialised = 1;
    StartCloseTimer();
}

// Nothing is stored here: the new text triggers OnEditChanged, which does that.
void CLineSetDlg::OnSliderMoved(int triple)
{
    if (m_Initialised)
        SetEditInt(m_Triples[triple].Edit, m_Triples[triple].Slider->value());
}

// The stored pitch can differ from the text: typing 900 stores 500 and moves spin and trackbar to
// 500, and ShowStoredPitch settles the text later.
void CLineSetDlg::OnEditChanged(int triple)
{
    const GRIDTRIPLE& t = m_Triples[triple];
    int32_t value = EditInt(t.Edit);
    if (triple == kPitch)
        value = ClampPitch(value);
    StoreOverlaySetting(*t.Setting, value);
    // After a drag the trackbar already stands at this value, and QSlider emits valueChanged only
    // for a new one, so the two handlers do not call each other endlessly.
    SetSpinSliderPos(t.Spin, t.Slider, value);
}

void CLineSetDlg::ShowStoredPitch()
{
    const GRIDTRIPLE& t = m_Triples[kPitch];
    // Rewrites the edit only where it disagrees with the setting, such as 1 typed and 2 stored.
    // The blank test restores the number in an emptied edit whatever EditInt reads from it.
    if (EditInt(t.Edit) != *t.Setting || t.Edit->text().trimmed().isEmpty())
        SetEditInt(t.Edit, *t.Setting);
}

void CLineSetDlg::OnWidthChanged()
{
    // The edit is read-only for the user, so its changes come from the program or the spin; the
    // clamp keeps the stored width between 1 and 3.
    StoreOverlaySetting(theApp.m_Grid.Width, std::clamp(EditInt(m_WidthEdit), GRID_WIDTH_MIN, GRID_WIDTH_MAX));
}

void CLineSetDlg::OnShowChanged(bool checked)
{
    StoreOverlaySetting(theApp.m_Grid.ShowFlg, checked ? 1 : 0);
}

void CLineSetDlg::OnSaveChanged(bool checked)
{
    StoreOverlaySetting(theApp.m_Grid.Save, checked ? 1 : 0);
}

void CLineSetDlg::OnDefaults()
{
    GRIDOPTIONS& g = theApp.m_Grid;
    // The settings are stored directly instead of leaving it to the edits, because a QLineEdit
    // whose text is already the default emits no textChanged and its handler would not run.
    StoreOverlaySetting(g.Color, int32_t(kDefaultColor));
    StoreOverlaySetting(g.Interval, kDefaultPitch);
    StoreOverlaySetting(g.OffsetX, 0);
    StoreOverlaySetting(g.OffsetY, 0);
    StoreOverlaySetting(g.Width, GRID_WIDTH_MIN);
    StoreOverlaySetting(g.Save, 0);
    // The edits show the new values; their change handlers move the spins
    // and trackbars.
    const int32_t positions[3] = {kDefaultPitch, 0, 0};
    for (int i = 0; i < 3; ++i)
        SetEditInt(m_Triples[i].Edit, positions[i]);
    m_WidthSpin->SetPos(GRID_WIDTH_MIN);
    SetEditInt(m_WidthEdit, GRID_WIDTH_MIN);
    {
        // The setting was stored above, so OnSaveChanged need not store it again.
        const QSignalBlocker blocker(m_Save);
        m_Save->setChecked(false);
    }
    // The box is told only to repaint, since its m_Colour function reads the grid colour just
    // stored.
    m_ColorBox->update();
}

