/*
 * Separates editing from applying: a change in the edit moves the slider and rewrites the time
 * text, while OnSet alone stores the value and sends it. Controls, row set-up and the timer come
 * from CPartsExposureDlg.
 */
#include "dialogs/PartsExposureSetDlg.h"

#include "app/ZurazuzApp.h"
#include "camera/CameraContext.h"
#include "dialogs/ControlIds.h"
#include "dialogs/DialogControls.h"
#include "dialogs/ExposureText.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

constexpr int32_t IDD_PARTS_EXPOSURE_SET = 10015;
// The next four ids must equal those in CPartsExposureDlg, whose MakeControls creates these
// controls.
constexpr int kExposureSetLabelId = 14076;
constexpr int kExposureSetSliderId = 14046;
constexpr int kExposureSetEditId = 14047;
constexpr int kExposureSetSpinId = 14048;
constexpr int kSetId = 11018;

}  // namespace

CPartsExposureSetDlg::CPartsExposureSetDlg(QWidget* parent)
    : CPartsExposureDlg(IDD_PARTS_EXPOSURE_SET, QSize(197, 58), parent)
{
}

int CPartsExposureSetDlg::IsAvailable()
{
    return Camera().m_Kind == CAMKIND_Q57ZELT_J5;
}

void CPartsExposureSetDlg::OnInitDialog()
{
    // The button spans 30 to 44 dialog units, so the text starts at 46, below it.
    MakeControls(46);
    QPushButton* set = MakePushButton(this, kSetId, QStringLiteral("Set"));
    PlaceControl(set, 126, 30, 50, 14);
    connect(set, &QPushButton::clicked, this, &CPartsExposureSetDlg::OnSet);
    SetupRow();
    // Follows SetupRow, because the text is computed from the number in the edit.
    ShowExposureText();
    StartFollowing();
    m_Initialized = 1;
}

void CPartsExposureSetDlg::OnEditChange(int editId)
{
    if (editId != kExposureSetEditId)
        return;
    SetSliderPos(kExposureSetSliderId, RowValue(kExposureSetEditId));
    ShowExposureText();
}

void CPartsExposureSetDlg::OnSet()
{
    int32_t value = 0;
    if (!RowSetting(kExposureSetEditId, CAMERASETTING::Exposure, &value))
        return;
    StoreSharedSetting(Camera().m_Exposure, value);
    Camera().SetExposureTime(uint32_t(value));
}

void CPartsExposureSetDlg::ShowExposureText()
{
    // Reads the edit and not the camera, which does not have the typed value until OnSet runs.
    const int32_t typed = EditInt(Control<QLineEdit>(kExposureSetEditId));
    m_Text->setText(QString::fromStdString(ExposureStepsText(double(typed), theApp.m_Language, "  ")));
    m_Text->show();
}

void CPartsExposureSetDlg::EnableControls(int enable)
{
    EnableControlIds(this, {kExposureSetLabelId, kExposureSetSliderId, kExposureSetEditId, kExposureSetSpinId, kSetId}, enable != 0);
}
