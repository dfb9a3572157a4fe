/*
 * Edits the scale bar of the selected calibration. Each handler looks the calibration up again
 * through SelectedCalibration, so the page keeps no pointer that a changed selection could leave
 * behind. Values go out through ChangeOverlaySetting, and the handlers for size, type and position
 * store only while m_Initialized is set and a calibration is selected. ShowCalibration runs the
 * other way and fills the controls, partly through those same handlers.
 */
#include "dialogs/TabCalibScaleDlg.h"

#include "dialogs/CalibSetDlgRules.h"
#include "dialogs/DialogControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

// Shown for both lengths while no calibration is selected.
constexpr double kDefaultBar = 100.0;

}  // namespace

SCALEPARAM* SelectedCalibration()
{
    return CalibrationAt(theApp.m_ScaleChain, theApp.m_Scale.Select);
}

CTabCalibScaleDlg::CTabCalibScaleDlg(QWidget* parent) : CTabPageDlg(6230, parent)
{
    CreateControls();
    EndInit();
}

// Fills the combo with count consecutive string resources: firstText 3092 and count 5 load 3092 to
// 3096, so an entry's index is its offset from firstText.
QComboBox* CTabCalibScaleDlg::TextCombo(int id, uint32_t firstText, int count)
{
    auto* combo = new QComboBox(this);
    combo->setObjectName(QString::number(id));
    for (int i = 0; i < count; ++i)
        combo->addItem(theApp.LoadText(firstText + uint32_t(i)));
    return combo;
}

void CTabCalibScaleDlg::CreateControls()
{
    auto* layout = new QGridLayout(this);
    auto makeEdit = [this](int id) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::number(id));
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000.00")) + 12);
        return edit;
    };
    m_SizeX = makeEdit(6215);
    m_SizeY = makeEdit(6217);
    m_UnitX = MakeLabel(this, QString(), 6216);
    m_UnitY = MakeLabel(this, QString(), 6218);
    layout->addWidget(MakeLabel(this, QStringLiteral("X")), 0, 0);
    layout->addLayout(MakeRow({m_SizeX, m_UnitX}), 0, 1);
    layout->addWidget(MakeLabel(this, QStringLiteral("Y")), 1, 0);
    layout->addLayout(MakeRow({m_SizeY, m_UnitY}), 1, 1);
    m_Type = TextCombo(6219, 3090, 2);
    AddSettingRow(layout, 2, LangText("表示タイプ", "Display type"), {m_Type});
    m_Position = TextCombo(6220, 3092, 5);
    // Starts with no entry chosen, so that picking the first one also counts as a change and
    // reaches OnPositionChanged.
    m_Position->setCurrentIndex(-1);
    AddSettingRow(layout, 3, LangText("表示位置", "Position"), {m_Position});
    m_ShowScale = MakeCheckBox(this, 6221, LangText("スケールを表示", "Show the scale"));
    layout->addWidget(m_ShowScale, 4, 0, 1, 2);
    layout->setRowStretch(5, 1);
    layout->setColumnStretch(1, 1);

    connect(m_SizeX, &QLineEdit::textChanged, this, [this] { OnSizeChanged(true); });
    connect(m_SizeY, &QLineEdit::textChanged, this, [this] { OnSizeChanged(false); });
    connect(m_Type, &QComboBox::currentIndexChanged, this, &CTabCalibScaleDlg::OnTypeChanged);
    connect(m_Position, &QComboBox::currentIndexChanged, this, &CTabCalibScaleDlg::OnPositionChanged);
    connect(m_ShowScale, &QCheckBox::clicked, this, &CTabCalibScaleDlg::OnShowScale);
}

void CTabCalibScaleDlg::ShowCalibration(const SCALEPARAM* scale)
{
    // With no calibration the fill runs with m_Initialized at 0. With one, SetEditText raises
    // textChanged even for equal text, so OnSizeChanged runs for both edits.
    ShowOnly(!scale, [&] {
        SetEditText(m_SizeX, LengthText(scale ? scale->Scale.Size.x : kDefaultBar));
        SetEditText(m_SizeY, LengthText(scale ? scale->Scale.Size.y : kDefaultBar));
        // Keeps OnTypeChanged from running while the combo is filled. Types other than 1 show as
        // the first entry.
        const QSignalBlocker blocker(m_Type);
        m_Type->setCurrentIndex(scale && scale->Scale.Type == 1 ? 1 : 0);
    });
}

void CTabCalibScaleDlg::ResetPosition()
{
    // Without the blocker, the change of index would run OnPositionChanged and move the bar.
    const QSignalBlocker blocker(m_Position);
    m_Position->setCurrentIndex(0);
}

void CTabCalibScaleDlg::RefreshUnits()
{
    if (const SCALEPARAM* scale = SelectedCalibration()) {
        m_UnitX->setText(UnitText(scale->Unit));
        m_UnitY->setText(UnitText(scale->Unit));
    }
}

void CTabCalibScaleDlg::OnSizeChanged(bool x)
{
    SCALEPARAM* scale = SelectedCalibration();
    if (!m_Initialized || !scale)
        return;
    // A reference, so the store below writes straight into the chosen axis of the calibration.
    // Text that ReadLength rejects leaves the stored length alone.
    double& size = x ? scale->Scale.Size.x : scale->Scale.Size.y;
    double value = size;
    if (ReadLength((x ? m_SizeX : m_SizeY)->text(), &value))
        ChangeOverlaySetting(size, value);
}

void CTabCalibScaleDlg::OnTypeChanged(int index)
{
    SCALEPARAM* scale = SelectedCalibration();
    // The index is -1 when the combo has no current entry, which is no type to store.
    if (!m_Initialized || !scale || index < 0)
        return;
    ChangeOverlaySetting(scale->Scale.Type, int32_t(index));
}

void CTabCalibScaleDlg::OnPositionChanged(int index)
{
    SCALEPARAM* scale = SelectedCalibration();
    if (!m_Initialized || !scale || index < 0)
        return;
    // Worked out from the lengths in the edits and the image size at the moment of choosing, so
    // m_ImageWidth and m_ImageHeight must be handed over first. The scale is taken without any
    // link between the axes.
    const POINT pos = ScaleBarPosition(index, LeadingInt(m_SizeX->text()), LeadingInt(m_SizeY->text()),
                                       CalibrationPerPixel(*scale, CALIB_LINK_NONE), m_ImageWidth, m_ImageHeight);
    ChangeOverlaySetting(scale->Scale.Pos, pos);
}

void CTabCalibScaleDlg::OnShowScale(bool on)
{
    ChangeOverlaySetting(theApp.m_Scale.ShowScale, int32_t(on ? 1 : 0));
}
