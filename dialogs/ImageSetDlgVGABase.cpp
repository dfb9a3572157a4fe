/*
 * Creates the controls of both monitor dialogs, fills them from the camera and turns edits into
 * register writes. The edit field is the hub of a row: a slider move or a program write changes
 * its text, textChanged runs OnRowChanged, and that stores the value and moves slider and spin
 * back to what was kept. m_Initialized mutes this path while the dialog is being filled, and
 * m_LineRead blocks changes to a figure whose registers were not all read. What differs between
 * the register layouts is left to the virtual methods, so the derived constructor has to call
 * Build.
 */
#include "dialogs/ImageSetDlgVGABase.h"

#include "app/ModelSettings.h"
#include "app/ZurazuzApp.h"
#include "dialogs/DialogControls.h"
#include "dialogs/NumberEdit.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TrackBar.h"
#include "platform/MessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRowCap = 32767;  // the rows' stated limit
constexpr int kWhiteBalanceMax = 1023;
constexpr int kWhiteBalanceTick = 64;
constexpr int kImageSetDlgVGABaseGainTick = 16;
constexpr int kShutterTick = 128;
constexpr int kToleranceMax = 255;
constexpr int kDefaultWhiteBalance = 256;
constexpr uint32_t kToleranceRegister = 24;

constexpr uint32_t IDS_SAVE_TO_CAMERA = 3245;

// Defaults of the figures: centre X, centre Y, radius X, radius Y.
constexpr int32_t kDefaultFigure[2][4] = {{360, 360, 180, 180}, {920, 360, 180, 180}};

// Slider, edit and spin ids of each row (0: none).
struct ROWIDS {
    int Slider;
    int Edit;
    int Spin;
};
// Indexed by VGAROW, so the entries must follow the order of that enum. The last two are the
// tolerance rows, whose slider id 0 means that no slider is created.
constexpr ROWIDS kRowIds[VROW_COUNT] = {
    {4004, 4005, 4006}, {4007, 4008, 4009}, {4010, 4011, 4012}, {4031, 4032, 4033}, {4046, 4047, 4048},
    {1501, 1502, 1503}, {1504, 1505, 1506}, {1507, 1508, 1509}, {1510, 1511, 1512}, {1601, 1602, 1603},
    {1604, 1605, 1606}, {1607, 1608, 1609}, {1610, 1611, 1612}, {0, 4013, 4014},    {0, 4015, 4016},
};

// The kinds' save values of registers 192 and 195 (kinds 120 to 127).
struct SAVECODES {
    int32_t FirstKind;
    int32_t LastKind;
    uint32_t Mode;     // register 192
    uint32_t Sensor;   // register 195
    bool ReadsSensor;  // registers 198 to 200 from sensor register 32
};
// Both ends of a range are inclusive and the ranges do not overlap, so a kind matches one entry at
// most. Kind 122, for example, takes the first entry. A kind outside 120 to 127 has no codes, and
// StoreInCamera then leaves registers 192, 195 and 198 to 200 alone.
constexpr SAVECODES kSaveCodes[] = {{120, 124, 9, 53, true}, {125, 126, 1, 2, false}, {127, 127, 0, 0, false}};
constexpr uint16_t kSavedSensorRegister = 32;

// Covers rows 5 to 12, the four rows of each figure, and relies on the tolerance rows following
// them directly in the enum.
bool IsFigureRow(VGAROW row)
{
    return row >= VROW_FIGURE0 && row < VROW_TOLERANCE_LOW;
}

// The gain rows are 0 to 2, which is why a row number also serves as an index into
// kMonitorGainRegister.
bool IsGainRow(VGAROW row)
{
    return row <= VROW_GAIN_R;
}

}  // namespace

// Creates no controls. The layout flag has to be set here because CreateControls chooses the
// controls by it.
CImageSetDlgVGABase::CImageSetDlgVGABase(int templateId, bool secondLayout, QWidget* parent)
    : QDialog(parent), m_SecondLayout(secondLayout)
{
    setObjectName(QString::number(templateId));
    setWindowTitle(LangText("外部モニター出力設定", "Monitor output settings"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

// The controls must exist before OnInitDialog, which uses the row and check box pointers without
// testing them. The size is adjusted last, when the layout is complete.
void CImageSetDlgVGABase::Build()
{
    CreateControls();
    OnInitDialog();
    adjustSize();
}

// Uses the index taken at the opening, so the dialog stays with that camera even if another one
// becomes active later. The mask keeps the index at 0 or 1.
CCameraContext& CImageSetDlgVGABase::Camera() const
{
    return theApp.m_Camera[m_CameraIndex & 1];
}

int32_t CImageSetDlgVGABase::Kind() const
{
    return Camera().m_Type;
}

// Finds a control by its id, which is its object name in decimal. The result is null for a control
// that the current layout does not have, so callers test it before use.
QWidget* CImageSetDlgVGABase::Control(int id) const
{
    return findChild<QWidget*>(QString::number(id));
}

// ---- controls -------------------------------------------------------------------------------------------

QGroupBox* CImageSetDlgVGABase::MakeRowGroup(const char* japanese, const char* english,
                                            std::initializer_list<ROWTEXT> rows, QWidget* beside)
{
    auto* group = new QGroupBox(LangText(japanese, english), this);
    auto* grid = new QGridLayout(group);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    int line = 0;
    for (const ROWTEXT& text : rows) {
        const VGAROW row = text.Row;
        const ROWIDS& ids = kRowIds[row];
        ROWCONTROLS& controls = m_Rows[row];
        if (ids.Slider) {
            controls.Slider = new CTrackBar(ids.Slider, group);
            controls.Slider->setMinimumWidth(130);
            grid->addWidget(controls.Slider, line, 1);
            // The row is captured by value because the handler outlives this loop.
            connect(controls.Slider, &QSlider::valueChanged, this, [this, row] { OnSliderMoved(row); });
        }
        controls.Edit = new CNumberEdit(ids.Edit, group);
        controls.Edit->setFixedWidth(controls.Edit->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 12);
        controls.Spin = new CSpinButtonCtrl(ids.Spin, group);
        grid->addWidget(MakeLabel(group, LangText(text.Japanese, text.English)), line, 0);
        grid->addWidget(controls.Edit, line, 2);
        grid->addWidget(controls.Spin, line, 3);
        // textChanged also fires for changes made by the program, which is what lets sliders,
        // defaults and typing share OnRowChanged.
        connect(controls.Edit, &QLineEdit::textChanged, this, [this, row] { OnRowChanged(row); });
        ++line;
    }
    // The widget beside the rows goes into column 4 and spans every line added above.
    if (beside)
        grid->addWidget(beside, 0, 4, line, 1);
    return group;
}

QWidget* CImageSetDlgVGABase::MakeFigureGroup(int32_t figure)
{
    const VGAROW first = VGAROW(figure == 0 ? VROW_FIGURE0 : VROW_FIGURE1);
    m_ColourField[figure] = new QFrame(this);
    m_ColourField[figure]->setObjectName(QString::number(figure == 0 ? 1119 : 1120));
    m_ColourField[figure]->setFrameShape(QFrame::Box);
    // Painting and clicks of the plain frame are taken over in eventFilter, which hands them to
    // the derived class.
    m_ColourField[figure]->installEventFilter(this);
    const QString name = figure == 0 ? LangText("ライン1", "Line 1") : LangText("ライン2", "Line 2");
    m_FigureOn[figure] = MakeCheckBox(this, figure == 0 ? 1117 : 1118, name);
    // clicked reports user actions but not setChecked, so the opening can set the box without
    // writing to the camera.
    connect(m_FigureOn[figure], &QCheckBox::clicked, this, [this, figure] { OnFigureOn(figure); });
    // The first layout has its colour field beside the rows, the second below.
    QWidget* beside = m_SecondLayout ? nullptr : m_ColourField[figure];
    if (beside)
        beside->setFixedSize(30, 90);
    QGroupBox* rows = MakeRowGroup("", "",
                                 {{first, "中心座標 X", "Centre X"},
                                  {VGAROW(first + 1), "中心座標 Y", "Centre Y"},
                                  {VGAROW(first + 2), "半径 X", "Radius X"},
                                  {VGAROW(first + 3), "半径 Y", "Radius Y"}},
                                 beside);
    rows->setTitle(QString());
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_FigureOn[figure]);
    column->addWidget(rows);
    // The second layout places its colour field under the rows and makes it wide and low, as it
    // shows a strip of palette cells.
    if (m_SecondLayout) {
        m_ColourField[figure]->setFixedHeight(22);
        m_ColourField[figure]->setMinimumWidth(260);
        column->addWidget(m_ColourField[figure]);
    }
    return box;
}

// Builds the whole control tree for either layout. The first layout adds the live, snapshot,
// colour, lock, iris and tolerance controls; the second leaves them out, so later code looks these
// up with Control or tests m_SecondLayout.
void CImageSetDlgVGABase::CreateControls()
{
    auto* left = new QVBoxLayout;
    if (!m_SecondLayout) {
        auto* live = MakeCheckBox(this, 1100, LangText("動画表示", "Live picture"));
        live->setStyleSheet(QString());
        auto* snapshot = MakePushButton(this, 1099, LangText("スナップショット", "Snapshot"));
        left->addLayout(MakeRow({live, snapshot}));
        left->addWidget(MakeCheckBox(this, 4500, LangText("カラー／白黒", "Color / monochrome")));
    }
    m_WhiteBalance = MakeCheckBox(this, 4514, LangText("オートホワイトバランスON／OFF", "Automatic white balance on/off"));
    connect(m_WhiteBalance, &QCheckBox::clicked, this, [this] { OnOutputMode(); });
    left->addWidget(m_WhiteBalance);
    if (!m_SecondLayout)
        left->addWidget(MakeCheckBox(this, 4515, LangText("オートホワイトバランス固定", "Automatic white balance locked")));
    // The two layouts tie the B and R labels to opposite rows. In the second one the line labelled
    // B is VROW_GAIN_R, register 102, and the line labelled R is VROW_GAIN_B, register 98. Go by
    // the labels and not by the enum names when changing a gain.
    if (m_SecondLayout)
        left->addWidget(MakeRowGroup("ベイヤー変換", "Bayer conversion",
                                     {{VROW_GAIN_R, "B ゲイン", "B gain"},
                                      {VROW_GAIN_G, "G ゲイン", "G gain"},
                                      {VROW_GAIN_B, "R ゲイン", "R gain"}}));
    else
        left->addWidget(MakeRowGroup("ベイヤー変換", "Bayer conversion",
                                     {{VROW_GAIN_B, "B ゲイン", "B gain"},
                                      {VROW_GAIN_G, "G ゲイン", "G gain"},
                                      {VROW_GAIN_R, "R ゲイン", "R gain"}}));
    if (!m_SecondLayout) {
        auto* iris = new QGroupBox(LangText("オートアイリス", "Automatic iris"), this);
        auto* irisLayout = new QVBoxLayout(iris);
        irisLayout->addLayout(MakeRow({MakeCheckBox(iris, 1122, LangText("ゲイン", "Gain")),
                                       MakeCheckBox(iris, 1123, LangText("シャッター", "Shutter"))}));
        irisLayout->addWidget(MakeRowGroup("許容範囲", "Tolerance",
                                           {{VROW_TOLERANCE_LOW, "最低", "Lowest"},
                                            {VROW_TOLERANCE_HIGH, "最高", "Highest"}}));
        left->addWidget(iris);
    }
    left->addWidget(MakeRowGroup("手動調整", "Manual setting",
                                 {{VROW_MANUAL_GAIN, "ゲイン", "Gain"}, {VROW_SHUTTER, "シャッター", "Shutter"}}));
    left->addStretch(1);

    auto* right = new QVBoxLayout;
    right->addWidget(MakeFigureGroup(0));
    right->addWidget(MakeFigureGroup(1));
    right->addStretch(1);

    // Two lists the dialog fills but never shows.
    auto* clock = new QComboBox(this);
    clock->setObjectName(QStringLiteral("1096"));
    clock->addItem(QStringLiteral("24 MHz"));
    clock->setCurrentIndex(0);
    clock->hide();
    auto* size = new QComboBox(this);
    size->setObjectName(QStringLiteral("4501"));
    size->addItems({QStringLiteral("800x600"), QStringLiteral("1280x1024")});
    size->setCurrentIndex(1);
    size->hide();

    QPushButton* save = MakePushButton(this, 1089, LangText("設定保存", "Save settings"));
    QPushButton* ok = MakePushButton(this, 1, QStringLiteral("OK"));
    ok->setDefault(true);
    QPushButton* defaults = MakePushButton(this, 1095, LangText("規定値", "Default"));
    QPushButton* cancel = MakePushButton(this, 2, LangText("キャンセル", "Cancel"));
    connect(save, &QPushButton::clicked, this, &CImageSetDlgVGABase::OnSaveToCamera);
    // OK just closes the dialog, because OnRowChanged and the click handlers have already written
    // the changes. For the same reason Cancel takes nothing back.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(defaults, &QPushButton::clicked, this, &CImageSetDlgVGABase::OnDefaults);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(defaults);
    buttons->addWidget(cancel);

    auto* top = new QGridLayout(this);
    top->addLayout(left, 0, 0);
    top->addLayout(right, 0, 1);
    top->addLayout(buttons, 1, 0, 1, 2);
}

// ---- opening ---------------------------------------------------------------------------------------------

void CImageSetDlgVGABase::BindRow(VGAROW row, int min, int max, int position, int tick)
{
    const ROWCONTROLS& controls = m_Rows[row];
    // A setting range that ends at 40000 is cut to 32767 here. The upper bound of the clamp below
    // is never less than min, since std::clamp needs ordered bounds. A gain register holding 1100
    // is shown as 1023, and nothing is written back for it.
    max = std::min(max, kRowCap);
    // A register or setting past the row's ends shows as the end.
    position = std::clamp(position, min, std::max(min, max));
    if (controls.Slider) {
        {
            // setRange can move the slider's value and emit valueChanged, so its signals are held
            // back for this call.
            const QSignalBlocker blocker(controls.Slider);
            controls.Slider->setRange(min, max);
        }
        controls.Slider->SetTic(tick);
        controls.Slider->SetPosQuiet(position);
    }
    controls.Spin->SetRange(min, max);
    controls.Spin->SetBuddy(controls.Edit);
    controls.Spin->SetPos(position);
    // Filling the edit must not count as typing, or showing a value would write it to the camera.
    // The cleared m_Initialized gives the same protection during the opening.
    const QSignalBlocker blocker(controls.Edit);
    SetEditInt(controls.Edit, position);
}

void CImageSetDlgVGABase::SetupRows()
{
    CCameraContext& camera = Camera();
    for (int32_t r = VROW_GAIN_B; r <= VROW_GAIN_R; ++r) {
        uint32_t value = 0;
        // The result is not tested: after a failed read the value is 0 and the row shows 0.
        ReadRegister(kMonitorGainRegister[r], &value);
        BindRow(VGAROW(r), 0, kWhiteBalanceMax, int(value), kWhiteBalanceTick);
    }
    // Manual gain and shutter come from the settings held in the camera object and not from a
    // monitor register, and their ranges depend on the camera.
    const SETTINGRANGE gain = CameraSettingRange(camera, CAMERASETTING::GlobalGain);
    BindRow(VROW_MANUAL_GAIN, gain.Min, gain.Max, camera.m_GlobalGain, kImageSetDlgVGABaseGainTick);
    const SETTINGRANGE shutter = CameraSettingRange(camera, CAMERASETTING::Exposure);
    BindRow(VROW_SHUTTER, shutter.Min, shutter.Max, camera.m_Exposure, kShutterTick);
    if (!m_SecondLayout) {
        // One register holds both limits, the lowest in bits 0 to 7 and the highest in bits 8 to
        // 15. A value of 0xC840 gives 64 and 200.
        uint32_t tolerance = 0;
        ReadRegister(kToleranceRegister, &tolerance);
        BindRow(VROW_TOLERANCE_LOW, 0, kToleranceMax, int(tolerance & 0xFF), 0);
        BindRow(VROW_TOLERANCE_HIGH, 0, kToleranceMax, int((tolerance >> 8) & 0xFF), 0);
    }
    for (int32_t figure = 0; figure < 2; ++figure) {
        for (int32_t field = 0; field < 4; ++field) {
            // The derived class sets the range of each field. A range that reaches kFigureValueMax
            // gets ticks 256 apart, a smaller one, such as a radius of 0 to 7, a tick at each
            // step.
            const int max = FigureFieldMax(field);
            BindRow(VGAROW(VROW_FIGURE0 + 4 * figure + field), 0, max, FigureValue(figure, field),
                    max >= kFigureValueMax ? 256 : 1);
        }
    }
}

void CImageSetDlgVGABase::EnableFigure(int32_t figure, bool enabled)
{
    m_FigureOn[figure]->setEnabled(enabled);
    m_ColourField[figure]->setEnabled(enabled);
    for (int32_t field = 0; field < 4; ++field) {
        // Rows are found by arithmetic: figure 1, field 2 is row 5 + 4 + 2 = 11. Figure rows all
        // have a slider, so it needs no null test here.
        const ROWCONTROLS& controls = m_Rows[VROW_FIGURE0 + 4 * figure + field];
        controls.Slider->setEnabled(enabled);
        controls.Edit->setEnabled(enabled);
        controls.Spin->setEnabled(enabled);
    }
}

// The figures are enabled first because OnInitDialog can disable them but does not enable them.
// Otherwise a figure that failed to read once would stay disabled even after a good read.
void CImageSetDlgVGABase::Reopen()
{
    for (int32_t figure = 0; figure < 2; ++figure)
        EnableFigure(figure, true);
    OnInitDialog();
}

void CImageSetDlgVGABase::OnInitDialog()
{
    // The camera is chosen before the first register access, since ReadRegister goes through
    // Camera().
    m_CameraIndex = theApp.m_ActiveCamera & 1;
    // Keeps OnRowChanged and OnSliderMoved from acting while the controls are filled, which
    // matters when Reopen runs this on a dialog already in use.
    m_Initialized = 0;
    // Has to precede SetupRows and the figure check boxes, as FigureValue and FigureIsOn take
    // their values from the shadows.
    ReadShadows();
    uint32_t flags = 0;
    // When this read fails flags is 0, so the output is shown as colour without automatic white
    // balance and the gain rows are enabled.
    ReadRegister(kOutputFlagsRegister, &flags);
    const bool monochrome = flags & 1;
    const bool automatic = flags & 2;
    if (auto* colour = qobject_cast<QCheckBox*>(Control(4500)))
        colour->setChecked(!monochrome);
    m_WhiteBalance->setEnabled(!monochrome);
    m_WhiteBalance->setChecked(automatic);
    // This bit is inverted: the lock box is ticked while bit 2 is clear. Flags of 0x8002 thus show
    // automatic white balance on, the lock ticked and the iris gain ticked.
    if (auto* lock = qobject_cast<QCheckBox*>(Control(4515)))
        lock->setChecked(!(flags & 4));
    SetupRows();
    // The gains are set by hand only for a colour output without automatic
    // white balance.
    EnableGains(!monochrome && !automatic);
    if (auto* gain = qobject_cast<QCheckBox*>(Control(1122)))
        gain->setChecked(flags & 0x8000);
    if (auto* shutter = qobject_cast<QCheckBox*>(Control(1123)))
        shutter->setChecked(flags & 0x4000);
    if (auto* live = qobject_cast<QCheckBox*>(Control(1100)))
        live->setChecked(true);
    for (int32_t figure = 0; figure < 2; ++figure) {
        m_FigureOn[figure]->setChecked(FigureIsOn(figure));
        // Comes after SetupRows, so a disabled figure still shows whatever could be read, with 0
        // for registers that failed.
        if (!m_LineRead[figure])
            EnableFigure(figure, false);
    }
    // The iris boxes and the tolerance edits and spins show the camera's state but cannot be
    // changed. The second layout has none of them, so Control returns null there.
    for (int id : {1122, 1123, 4013, 4014, 4015, 4016}) {
        if (QWidget* control = Control(id))
            control->setEnabled(false);
    }
    // Set last: from here on a changed edit reaches the camera.
    m_Initialized = 1;
}

void CImageSetDlgVGABase::ReadShadows()
{
    for (int32_t figure = 0; figure < 2; ++figure) {
        m_LineRead[figure] = true;
        for (int32_t i = 0; i < kFigureRegisters; ++i) {
            uint32_t value = 0;
            // The read stands before the && so that it runs even after an earlier failure. One
            // failed register marks the whole figure as unread, while the others still get their
            // values.
            m_LineRead[figure] = ReadRegister(ShadowRegister(figure, i), &value) && m_LineRead[figure];
            Shadow(figure)[i] = uint16_t(value);
        }
    }
}

// ---- registers -------------------------------------------------------------------------------------------

bool CImageSetDlgVGABase::ReadRegister(uint32_t reg, uint32_t* value)
{
    // Sets *value on both paths. After a failure it is 0, whatever the call returned, and callers
    // that ignore the result depend on that.
    int32_t ok = 0;
    *value = Camera().Fpga_ReadRegister(reg, &ok);
    if (ok)
        return true;
    std::fprintf(stderr, "monitor output: register %u could not be read\n", reg);
    *value = 0;
    return false;
}

// Registers are 16 bits wide here, so higher bits are dropped. No result is reported to the
// caller.
void CImageSetDlgVGABase::WriteRegister(uint32_t reg, uint32_t value)
{
    Camera().Fpga_WriteRegister(reg, value & 0xFFFF);
}

void CImageSetDlgVGABase::EnableGains(bool enabled)
{
    for (int32_t r = VROW_GAIN_B; r <= VROW_GAIN_R; ++r) {
        m_Rows[r].Slider->setEnabled(enabled);
        m_Rows[r].Edit->setEnabled(enabled);
        m_Rows[r].Spin->setEnabled(enabled);
    }
}

// Tries all three registers even if one fails. Slot r belongs to gain row r, and a failed one
// holds 0, so values should be used only when the result is true.
bool CImageSetDlgVGABase::ReadGains(uint32_t values[3])
{
    bool read = true;
    for (int32_t r = VROW_GAIN_B; r <= VROW_GAIN_R; ++r)
        read = ReadRegister(kMonitorGainRegister[r], &values[r]) && read;
    return read;
}

void CImageSetDlgVGABase::ShowGains(const uint32_t values[3])
{
    // WriteRow sends each value through the edit, so the gain registers are written as well as the
    // rows moved. This needs m_Initialized to be set.
    for (int32_t r = VROW_GAIN_B; r <= VROW_GAIN_R; ++r)
        WriteRow(VGAROW(r), int32_t(values[r]));
    EnableGains(true);
}

// ---- rows ---------------------------------------------------------------------------------------------------

void CImageSetDlgVGABase::MoveRow(VGAROW row, int32_t value)
{
    // The tolerance rows have no slider.
    if (m_Rows[row].Slider)
        m_Rows[row].Slider->SetPosQuiet(value);
    m_Rows[row].Spin->SetPos(value);
}

// Brings the row in line with what was stored. If 2000 is typed into a gain row, 1023 is kept:
// slider and spin move there and the edit is rewritten from 2000 to 1023.
void CImageSetDlgVGABase::ShowKept(VGAROW row, int32_t typed, int32_t kept)
{
    MoveRow(row, kept);
    // The spin writes its position into the edit, as the row now holds it.
    int32_t number = 0;
    // Text that is not a number, such as an emptied edit, is not replaced by this step.
    if (kept == typed || !ParseDlgInt(m_Rows[row].Edit->text(), &number))
        return;
    // Without the blocker the corrected text would run OnRowChanged again and write the same value
    // twice.
    const QSignalBlocker blocker(m_Rows[row].Edit);
    SetEditInt(m_Rows[row].Edit, kept);
}

void CImageSetDlgVGABase::WriteRow(VGAROW row, int32_t value)
{
    QLineEdit* edit = m_Rows[row].Edit;
    const QString text = QString::number(value);
    // setText emits nothing when the text stays the same. The signal is then emitted by hand, so
    // that a default equal to the shown value is still written to the camera.
    if (edit->text() == text)
        emit edit->textChanged(text);
    else
        edit->setText(text);
}

// Sets just the edit; its textChanged signal does the storing. The slider is later placed with
// SetPosQuiet, which ends the loop.
void CImageSetDlgVGABase::OnSliderMoved(VGAROW row)
{
    if (m_Initialized)
        SetEditInt(m_Rows[row].Edit, m_Rows[row].Slider->value());
}

void CImageSetDlgVGABase::OnRowChanged(VGAROW row)
{
    if (!m_Initialized)
        return;
    const ROWCONTROLS& controls = m_Rows[row];
    const int32_t typed = EditInt(controls.Edit);
    // Row 11 gives figure 1, as it is not below 9, and field (11 - 5) % 4 = 2, radius X. The
    // derived class limits and writes the value, so the clamp for the other rows does not apply.
    if (IsFigureRow(row)) {
        const int32_t figure = row < VROW_FIGURE1 ? 0 : 1;
        const int32_t field = (row - VROW_FIGURE0) % 4;
        // Storing a value may merge it with the shadow's other bits, and those are not the
        // camera's when the read failed.
        if (!m_LineRead[figure])
            return;
        ShowKept(row, typed, StoreFigureValue(figure, field, typed));
        return;
    }
    // A camera row keeps its value while its text is not a number.
    int64_t number = typed;
    // The number is held in 64 bits so that an entry such as 5000000000 is clamped to the row's
    // end and does not wrap. The clamp below sorts the spin's two ends first, because std::clamp
    // needs them in order.
    if (!ParseDlgNumber(controls.Edit->text(), &number) && (row == VROW_MANUAL_GAIN || row == VROW_SHUTTER))
        return;
    // Typed values past a row's ends are kept at the end.
    const int32_t value = int32_t(std::clamp<int64_t>(number, std::min(controls.Spin->Lower(), controls.Spin->Upper()),
                                                      std::max(controls.Spin->Lower(), controls.Spin->Upper())));
    ShowKept(row, typed, value);
    CCameraContext& camera = Camera();
    if (IsGainRow(row)) {
        WriteRegister(kMonitorGainRegister[row], uint32_t(value));
    } else if (row == VROW_MANUAL_GAIN) {
        StoreSharedSetting(camera.m_GlobalGain, value);
        camera.SetGlobalGain(uint32_t(value));
        // The stored gains of the four colour channels follow the global gain, each limited for
        // its own channel.
        for (int32_t channel = 0; channel < 4; ++channel)
            StoreSharedSetting(camera.m_ColorGain[channel], ClampColorGain(camera, channel, value));
    } else if (row == VROW_SHUTTER) {
        StoreSharedSetting(camera.m_Exposure, value);
        camera.SetExposureTime(uint32_t(value));
    }
}

void CImageSetDlgVGABase::OnFigureOn(int32_t figure)
{
    // A figure that was not read is left as it is in the camera.
    if (m_LineRead[figure])
        WriteFigureOn(figure, m_FigureOn[figure]->isChecked());
}

// ---- defaults and saving ----------------------------------------------------------------------------------

void CImageSetDlgVGABase::OnDefaults()
{
    // The gains are written even while automatic white balance has their edits disabled, since a
    // disabled edit still emits textChanged. Manual gain and shutter have no default here and keep
    // their values.
    for (int32_t r = VROW_GAIN_B; r <= VROW_GAIN_R; ++r)
        WriteRow(VGAROW(r), kDefaultWhiteBalance);
    for (int32_t figure = 0; figure < 2; ++figure) {
        if (!m_LineRead[figure])
            continue;
        // The register is written explicitly because setChecked does not emit clicked and
        // OnFigureOn therefore does not run.
        WriteFigureOn(figure, true);
        m_FigureOn[figure]->setChecked(true);
        // The defaults pass through StoreFigureValue like typed values, so a layout can alter
        // them: with three-bit radii, 180 is kept and shown as 4.
        for (int32_t field = 0; field < 4; ++field)
            WriteRow(VGAROW(VROW_FIGURE0 + 4 * figure + field), kDefaultFigure[figure][field]);
    }
    StoreDefaultColours();
    update();
}

// Storing takes a confirmed question and then the consent of MaySave, which a derived class can
// override to refuse.
void CImageSetDlgVGABase::OnSaveToCamera()
{
    if (MessageBoxW(this, theApp.LoadText(IDS_SAVE_TO_CAMERA), QString(), MB_YESNO) != IDYES)
        return;
    if (!MaySave())
        return;
    StoreInCamera();
}

void CImageSetDlgVGABase::StoreInCamera()
{
    // The store pulse needs register 228 as it is: without it nothing is
    // written.
    uint32_t store = 0;
    if (!ReadRegister(kStoreRegister, &store))
        return;
    CCameraContext& camera = Camera();
    const int32_t kind = Kind();
    const SAVECODES* codes = nullptr;
    for (const SAVECODES& row : kSaveCodes) {
        if (kind >= row.FirstKind && kind <= row.LastKind)
            codes = &row;
    }
    // Exposure and gain come from the camera object, not from the edits. Each is split into two
    // bytes: an exposure of 1000, 0x3E8, puts 3 into register 193 and 232 into 194. Bits above the
    // sixteenth are not stored.
    const auto exposure = uint32_t(camera.m_Exposure);
    const auto gain = uint32_t(camera.m_GlobalGain);
    if (codes)
        WriteRegister(192, codes->Mode);
    WriteRegister(193, (exposure >> 8) & 0xFF);
    WriteRegister(194, exposure & 0xFF);
    if (codes)
        WriteRegister(195, codes->Sensor);
    WriteRegister(196, (gain >> 8) & 0xFF);
    WriteRegister(197, gain & 0xFF);
    // Applies to kinds 120 to 124, whose sensor register is read from the camera at the moment of
    // saving.
    if (codes && codes->ReadsSensor) {
        const uint32_t sensor = camera.ReadSensorRegister(kSavedSensorRegister);
        WriteRegister(198, kSavedSensorRegister);
        WriteRegister(199, sensor >> 8);
        WriteRegister(200, sensor & 0xFFFF);
    }
    // Bit 0 is raised and then lowered while the other bits stay as read: 0x10 becomes 0x11 and
    // then 0x10 again. This has to follow the writes above, which supply the values to be stored.
    WriteRegister(kStoreRegister, store | 1);
    WriteRegister(kStoreRegister, store & ~1u);
}

// ---- colour fields ---------------------------------------------------------------------------------------

bool CImageSetDlgVGABase::eventFilter(QObject* watched, QEvent* event)
{
    for (int32_t figure = 0; figure < 2; ++figure) {
        if (watched != m_ColourField[figure])
            continue;
        // Returning true keeps the frame's own painting from running over the colour field. The
        // derived class may open a QPainter on the frame because this is inside its paint event.
        if (event->type() == QEvent::Paint) {
            PaintColourField(figure, m_ColourField[figure]);
            return true;
        }
        // Acts on release, for a figure that was read and is enabled. Releases of other buttons
        // are swallowed without effect, and events that do not qualify go on to QDialog.
        if (event->type() == QEvent::MouseButtonRelease && m_LineRead[figure] && m_ColourField[figure]->isEnabled()) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton)
                ClickColourField(figure, m_ColourField[figure], mouse->position().toPoint());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
