/*
 * Edits the selected calibration and carries it over to the measurements. A handler first stores
 * its own value in the calibration, then calls Apply, which adjusts the reaches, copies unit,
 * decimals and lengths per pixel into the measurement styles and refreshes the labels. With a link
 * on, one length edit writes the other, whose own handler then stores the copy. At most one of the
 * two links is on, and this keeps the edits from writing each other in circles.
 */
#include "dialogs/TabCalibrationDlg.h"

#include "dialogs/CalibSetDlgRules.h"
#include "dialogs/DialogControls.h"
#include "dialogs/SpinButtonCtrl.h"
#include "dialogs/TabCalibScaleDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cstring>

namespace {

// What a calibration gives a measurement style.
struct CALIBSTYLE {
    // Apply compares two of these byte by byte, so a new member must not leave padding, whose
    // bytes could differ between equal values.
    MEASUREUNIT Unit;
    int32_t Decimals;
    double XPerPixel;
    double YPerPixel;
};

// Also the number of decimals shown while no calibration is selected.
constexpr int kDigitsMin = 1;
constexpr int kDigitsMax = 9;
constexpr double kDefaultLength = 10.0;

QLineEdit* LengthEdit(QWidget* parent, int id)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000.00")) + 12);
    return edit;
}

}  // namespace

CTabCalibrationDlg::CTabCalibrationDlg(QWidget* parent) : CTabPageDlg(6229, parent)
{
    CreateControls();
    EndInit();
}

QWidget* CTabCalibrationDlg::CreateLinkGroup()
{
    auto* group = new QGroupBox(LangText("連動", "Link"), this);
    auto* layout = new QHBoxLayout(group);
    m_LinkXButton = MakePushButton(group, 6212, QStringLiteral("X"));
    m_LinkYButton = MakePushButton(group, 6213, QStringLiteral("Y"));
    for (QPushButton* button : {m_LinkXButton, m_LinkYButton}) {
        button->setCheckable(true);
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("XX")) + 24);
        layout->addWidget(button);
    }
    connect(m_LinkXButton, &QPushButton::clicked, this, [this] { OnLinkClicked(true); });
    connect(m_LinkYButton, &QPushButton::clicked, this, [this] { OnLinkClicked(false); });
    return group;
}

void CTabCalibrationDlg::CreateControls()
{
    auto* layout = new QGridLayout(this);
    m_EditX = LengthEdit(this, 6205);
    m_EditY = LengthEdit(this, 6206);
    m_UnitX = MakeLabel(this, QString(), 6210);
    m_UnitY = MakeLabel(this, QString(), 6211);
    layout->addWidget(MakeLabel(this, QStringLiteral("X")), 0, 0);
    layout->addLayout(MakeRow({m_EditX, m_UnitX}), 0, 1);
    layout->addWidget(MakeLabel(this, QStringLiteral("Y")), 1, 0);
    layout->addLayout(MakeRow({m_EditY, m_UnitY}), 1, 1);
    layout->addWidget(CreateLinkGroup(), 0, 2, 2, 1);

    m_Unit = new QComboBox(this);
    m_Unit->setObjectName("6207");
    for (int32_t unit = 0; unit <= 3; ++unit)
        m_Unit->addItem(UnitText(unit));
    m_Digits = new QLineEdit(this);
    m_Digits->setObjectName("6208");
    m_Digits->setReadOnly(true);
    m_Digits->setFixedWidth(m_Digits->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
    m_DigitsSpin = new CSpinButtonCtrl(6209, this);
    m_DigitsSpin->SetBuddy(m_Digits);
    m_DigitsSpin->SetRange(kDigitsMin, kDigitsMax);
    // Position and edit get their first value before textChanged is connected below, so building
    // the page stores no digits.
    m_DigitsSpin->SetPos(kDigitsMin);
    SetEditInt(m_Digits, kDigitsMin);
    layout->addWidget(MakeLabel(this, LangText("単位", "Unit")), 2, 0);
    layout->addLayout(MakeRow({m_Unit, MakeLabel(this, LangText("桁数", "Digits")), m_Digits, m_DigitsSpin}), 2, 1, 1, 2);

    m_ShowCal = MakeCheckBox(this, 6204, LangText("基準ラインを表示", "Show the reference lines"));
    layout->addWidget(m_ShowCal, 3, 0, 1, 3);
    m_PerPixelX = MakeLabel(this, QStringLiteral("X = 0.0 [mm/pixel]"), 6214);
    m_PerPixelY = MakeLabel(this, QStringLiteral("Y = 0.0 [mm/pixel]"), 6215);
    layout->addWidget(m_PerPixelX, 4, 0, 1, 3);
    layout->addWidget(m_PerPixelY, 5, 0, 1, 3);
    layout->setRowStretch(6, 1);
    layout->setColumnStretch(1, 1);

    connect(m_EditX, &QLineEdit::textChanged, this, [this] { OnEditLength(true); });
    connect(m_EditY, &QLineEdit::textChanged, this, [this] { OnEditLength(false); });
    connect(m_Unit, &QComboBox::currentIndexChanged, this, &CTabCalibrationDlg::OnUnitChanged);
    connect(m_Digits, &QLineEdit::textChanged, this, &CTabCalibrationDlg::OnDigitsChanged);
    connect(m_ShowCal, &QCheckBox::clicked, this, &CTabCalibrationDlg::OnShowCal);
}

int32_t CTabCalibrationDlg::Link() const
{
    // X would win if both were set, but OnLinkClicked releases one button before it reads the two.
    return m_LinkX ? CALIB_LINK_X : m_LinkY ? CALIB_LINK_Y : CALIB_LINK_NONE;
}

void CTabCalibrationDlg::ShowCalibration(const SCALEPARAM* scale)
{
    // Defaults are only shown: no calibration takes them.
    ShowOnly(!scale, [&] {
        // SetEditText runs OnEditLength even for unchanged text, so with a calibration each line
        // also stores and applies. With X linked and lengths 10 and 20, the first line already
        // copies 10 into y, and the second then shows 10.
        SetEditText(m_EditX, LengthText(scale ? scale->x : kDefaultLength));
        SetEditText(m_EditY, LengthText(scale ? scale->y : kDefaultLength));
        {
            // Keeps OnUnitChanged from running here. A unit outside 0 to 3 is shown as the first
            // entry and stays as it is in the calibration.
            const QSignalBlocker blocker(m_Unit);
            m_Unit->setCurrentIndex(scale && scale->Unit >= 0 && scale->Unit <= 3 ? scale->Unit : 0);
        }
        const int32_t digits = scale ? scale->Da : kDigitsMin;
        // SetPos leaves the edit alone. The line after it fills the edit and so runs
        // OnDigitsChanged, which stores and applies the number.
        m_DigitsSpin->SetPos(digits);
        SetEditText(m_Digits, QString::number(digits));
    });
}

void CTabCalibrationDlg::Apply()
{
    SCALEPARAM* scale = SelectedCalibration();
    if (!scale)
        return;
    const int32_t link = Link();
    // What is drawn follows: the reference cross a link reshapes, and the
    // values of the object being placed.
    bool drawn = false;
    // Both the calibration's reaches and the styles are written inside this one call, and drawn
    // carries the outcome out of it.
    WriteOverlaySettings([&] {
        // A copy taken before LinkReaches, which may change scale->Size in place. The comparison
        // after it tells whether the cross has a new shape.
        const RECT reaches = scale->Size;
        LinkReaches(*scale, link);
        drawn = std::memcmp(&reaches, &scale->Size, sizeof reaches) != 0;
        const CALIBPERPIXEL perPixel = CalibrationPerPixel(*scale, link);
        // The style for new measurements comes first, then the object being placed, which is null
        // when there is none.
        for (CMeasureBase* style : {&theApp.m_MeasureStyle, theApp.m_ActiveMeasure}) {
            if (!style)
                continue;
            const CALIBSTYLE before = {style->m_Unit, style->m_Decimals, style->m_XPerPixel, style->m_YPerPixel};
            style->m_Unit = scale->Unit;
            style->m_Decimals = scale->Da;
            // An axis for which the calibration gives no valid value keeps the length per pixel
            // the style already has.
            if (perPixel.XValid)
                style->m_XPerPixel = perPixel.X;
            if (perPixel.YValid)
                style->m_YPerPixel = perPixel.Y;
            const CALIBSTYLE after = {style->m_Unit, style->m_Decimals, style->m_XPerPixel, style->m_YPerPixel};
            // Only a change to the object being placed counts here, as the style for new
            // measurements has nothing on screen by itself.
            drawn = drawn || (style == theApp.m_ActiveMeasure && std::memcmp(&before, &after, sizeof before) != 0);
        }
    });
    if (drawn)
        RequestOverlayRedraw();
    RefreshLabels();
}

void CTabCalibrationDlg::RefreshLabels()
{
    const SCALEPARAM* scale = SelectedCalibration();
    if (!scale)
        return;
    const QString unit = UnitText(scale->Unit);
    m_UnitX->setText(unit);
    m_UnitY->setText(unit);
    // Where an axis has no valid value, the label falls back to the style of new measurements, the
    // same value that Apply leaves in force.
    const CALIBPERPIXEL perPixel = CalibrationPerPixel(*scale, Link());
    const CMeasureBase& style = theApp.m_MeasureStyle;
    m_PerPixelX->setText(
        PerPixelLabel(QStringLiteral("X"), perPixel.XValid ? perPixel.X : style.m_XPerPixel, scale->Da, unit));
    m_PerPixelY->setText(
        PerPixelLabel(QStringLiteral("Y"), perPixel.YValid ? perPixel.Y : style.m_YPerPixel, scale->Da, unit));
}

void CTabCalibrationDlg::OnEditLength(bool x)
{
    SCALEPARAM* scale = SelectedCalibration();
    if (!m_Initialized || !scale)
        return;
    QLineEdit* edit = x ? m_EditX : m_EditY;
    double& length = x ? scale->x : scale->y;
    // Starts from the stored length and reaches the calibration only if the text can be read and
    // the number is usable.
    double value = length;
    // A length of 0, below 0 or not finite gives no length per pixel: the
    // calibration keeps the one it has.
    if (ReadLength(edit->text(), &value) && UsableLength(value))
        ChangeOverlaySetting(length, value);
    // Writing the other edit runs this method again for that axis. With X linked, typing 25 stores
    // x as 25 and writes it to the Y edit, whose call stores y as 25. That inner call copies
    // nothing back, since the Y link is off, so the chain ends there.
    if (x && m_LinkX)
        SetEditText(m_EditY, LengthText(scale->x));
    else if (!x && m_LinkY)
        SetEditText(m_EditX, LengthText(scale->y));
    Apply();
}

void CTabCalibrationDlg::OnUnitChanged(int index)
{
    SCALEPARAM* scale = SelectedCalibration();
    // An index of -1 means no entry is current. Otherwise the index is the unit itself, because
    // the combo was filled in the order 0 to 3.
    if (!m_Initialized || !scale || index < 0)
        return;
    ChangeOverlaySetting(scale->Unit, MEASUREUNIT(index));
    Apply();
}

void CTabCalibrationDlg::OnDigitsChanged()
{
    SCALEPARAM* scale = SelectedCalibration();
    if (!m_Initialized || !scale)
        return;
    // The edit is read-only, so the number comes from the spin control, held to 1 to 9, or from
    // ShowCalibration.
    const int32_t digits = EditInt(m_Digits);
    ChangeOverlaySetting(scale->Da, digits);
    Apply();
}

void CTabCalibrationDlg::OnLinkClicked(bool x)
{
    QPushButton* other = x ? m_LinkYButton : m_LinkXButton;
    // Releases the other link before the states are read. setChecked does not emit clicked, so
    // this method is not entered again.
    if (other->isChecked())
        other->setChecked(false);
    m_LinkX = m_LinkXButton->isChecked() ? 1 : 0;
    m_LinkY = m_LinkYButton->isChecked() ? 1 : 0;
    // The edit that follows is disabled, so the pair can be changed only from the leading side.
    m_EditY->setEnabled(!m_LinkX);
    m_EditX->setEnabled(!m_LinkY);
    SCALEPARAM* scale = SelectedCalibration();
    if (!m_Initialized || !scale)
        return;
    // The leading length overwrites the other. With x at 10 and y at 20, turning on the X link
    // sets y to 10 and shows it in the Y edit. Releasing a link enters neither branch, so both
    // lengths stay as they are.
    if (m_LinkX) {
        double value = scale->y;
        if (ReadLength(m_EditX->text(), &value) && UsableLength(value))
            ChangeOverlaySetting(scale->y, value);
        // Takes the stored x, not the typed text, so an unusable entry in the X edit is not copied
        // across.
        SetEditText(m_EditY, LengthText(scale->x));
    } else if (m_LinkY) {
        double value = scale->x;
        if (ReadLength(m_EditY->text(), &value) && UsableLength(value))
            ChangeOverlaySetting(scale->x, value);
        SetEditText(m_EditX, LengthText(scale->y));
    }
    RefreshLabels();
    Apply();
}

void CTabCalibrationDlg::OnShowCal(bool on)
{
    ChangeOverlaySetting(theApp.m_Scale.ShowCAL, int32_t(on ? 1 : 0));
}
