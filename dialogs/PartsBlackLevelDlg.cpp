/*
 * Reads the black level and its range from the camera and sends typed values straight back to it.
 * A USB3-J5 object takes precedence; otherwise the YH26 kind goes through its sensor register.
 * OnInitDialog fixes m_Min and m_Max, which OnTextChanged then checks before SendLevel. The check
 * box works the driver's conversion gain and is separate from the level.
 */
#include "dialogs/PartsBlackLevelDlg.h"

#include "app/ModelSettings.h"
#include "app/ZurazuzApp.h"
#include "camera/CameraContext.h"
#include "dialogs/DialogControls.h"
#include "dialogs/ExposureText.h"
#include "drivers/j5/RadUvaU3J5Base.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace {

constexpr int32_t IDD_PARTS_BLACK_LEVEL = 10022;
constexpr int kBlackLevelLabelId = 14081;
constexpr int kBlackLevelEditId = 14082;
constexpr int kBlackLevelRangeId = 14083;
constexpr int kAutoId = 14084;
constexpr int kRangeTextId = 16000;
constexpr uint16_t kYH26BlackLevel = 0x301E;
constexpr int32_t kYH26Default = 300;

}  // namespace

CPartsBlackLevelDlg::CPartsBlackLevelDlg(QWidget* parent)
    : CPartsBaseDlg(IDD_PARTS_BLACK_LEVEL, QSize(197, 34), parent)
{
}

int CPartsBlackLevelDlg::IsAvailable()
{
    CCameraContext& camera = Camera();
    if (CRadUvaU3J5Base* j5 = J5Object(camera))
        return j5->IsBlackLevelAvailable() ? 1 : 0;
    return camera.m_Kind == CAMKIND_YH26_KEZ ? 1 : 0;
}

void CPartsBlackLevelDlg::OnInitDialog()
{
    CCameraContext& camera = Camera();
    PlaceControl(MakeLabel(this, LangText("黒レベル", "Black level"), kBlackLevelLabelId), 5, 6, 44, 8);
    m_Edit = new QLineEdit(this);
    m_Edit->setObjectName(QString::number(kBlackLevelEditId));
    PlaceControl(m_Edit, 50, 4, 50, 14);
    m_Range = MakeLabel(this, LangText("設定範囲", "Range"), kBlackLevelRangeId);
    PlaceControl(m_Range, 104, 6, 90, 8);
    m_Auto = MakeCheckBox(this, kAutoId, LangText("自動調整", "Automatic"));
    PlaceControl(m_Auto, 5, 21, 90, 10);

    int32_t value = 0;
    CRadUvaU3J5Base* j5 = J5Object(camera);
    if (j5) {
        m_Min = j5->GetBlackLevelMin();
        m_Max = j5->GetBlackLevelMax();
        value = j5->GetBlackLevel();
    } else if (camera.m_Kind == CAMKIND_YH26_KEZ) {
        // m_Min keeps its initial 0, so the range here is 0 to 65535.
        m_Max = 0xFFFF;
        value = int32_t(camera.ReadSensorRegister(kYH26BlackLevel));
    }
    SetEditInt(m_Edit, value);
    // The loaded text is a format that takes the two bounds, lower first.
    m_Range->setText(QString::fromStdString(
        FillIntTextFormat(theApp.LoadText(kRangeTextId).toStdString(), {m_Min, m_Max}, {"", ""})));
    if (j5 && j5->IsConversionGainAvailable()) {
        int32_t on = 0;
        // When the read fails the box stays unchecked.
        if (j5->GetConversionGain(&on))
            m_Auto->setChecked(on != 0);
    } else {
        // Also hidden for the register-driven head, which has no USB3-J5 object to switch.
        m_Auto->hide();
    }
    // Connected after the edit was filled, so the level just read is not sent back to the camera.
    connect(m_Edit, &QLineEdit::textChanged, this, [this] {
        if (m_Initialized)
            OnTextChanged();
    });
    connect(m_Auto, &QCheckBox::clicked, this, &CPartsBlackLevelDlg::OnAutoClicked);
    m_Initialized = 1;
}

// Passes on the result of the driver or register write. A camera with neither gets 0, which
// SetDefault treats as a refusal.
int32_t CPartsBlackLevelDlg::SendLevel(int32_t value)
{
    CCameraContext& camera = Camera();
    if (CRadUvaU3J5Base* j5 = J5Object(camera))
        return j5->SetBlackLevel(value);
    if (camera.m_Kind == CAMKIND_YH26_KEZ)
        return camera.WriteSensorRegister(kYH26BlackLevel, uint32_t(value));
    return 0;
}

void CPartsBlackLevelDlg::OnTextChanged()
{
    int32_t value = 0;
    // This runs on each change of the text, so with a range of 0 to 65535 typing 300 sends 3, 30
    // and 300. Text without a number or outside the range leaves the camera at the last level
    // sent.
    if (!ParseDlgInt(m_Edit->text(), &value) || value < m_Min || value > m_Max)
        return;
    SendLevel(value);
}

void CPartsBlackLevelDlg::OnAutoClicked()
{
    if (!m_Initialized)
        return;
    if (CRadUvaU3J5Base* j5 = J5Object(Camera()))
        j5->SetConversionGain(m_Auto->isChecked() ? 1 : 0);
}

void CPartsBlackLevelDlg::SetDefault()
{
    CCameraContext& camera = Camera();
    int32_t value = 0;
    if (CRadUvaU3J5Base* j5 = J5Object(camera))
        value = j5->GetBlackLevelDefault();
    else if (camera.m_Kind == CAMKIND_YH26_KEZ)
        value = kYH26Default;
    else
        return;
    // A refused default leaves the edit showing what it showed before.
    if (!SendLevel(value))
        return;
    // The change handling sends it once more.
    if (m_Edit->text() == QString::number(value))
        emit m_Edit->textChanged(m_Edit->text());
    else
        SetEditInt(m_Edit, value);
}
