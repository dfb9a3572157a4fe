/*
 * Joins a check box to a shared correction object that owns the remaining controls: the
 * constructor hands it the dialog and the four control ids, and each click on the box is passed to
 * its OnSwitch. RefreshControls goes the other way and copies the camera's filter flag into the
 * box.
 */
#include "dialogs/PartsDefectPixelCorrectionDlg.h"

#include "camera/CameraContext.h"
#include "dialogs/DialogControls.h"

#include <QCheckBox>

namespace {

constexpr int32_t IDD_PARTS_DEFECT = 10030;
constexpr int kSwitchId = 14089;
constexpr int kDefectPixelCorrectionListId = 14090;
constexpr int kDefectPixelCorrectionEditId = 14091;
constexpr int kDefectPixelCorrectionTextId = 14092;

}  // namespace

CPartsDefectPixelCorrectionDlg::CPartsDefectPixelCorrectionDlg(QWidget* parent)
    : CPartsBaseDlg(IDD_PARTS_DEFECT, QSize(200, 38), parent), m_Correction(*this, kSwitchId, kDefectPixelCorrectionListId, kDefectPixelCorrectionEditId, kDefectPixelCorrectionTextId)
{
}

int CPartsDefectPixelCorrectionDlg::IsAvailable()
{
    CCameraContext& camera = Camera();
    return !camera.HasDefectMask() && HasInCameraCorrection(camera) ? 1 : 0;
}

void CPartsDefectPixelCorrectionDlg::OnInitDialog()
{
    QCheckBox* on = MakeCheckBox(this, kSwitchId, LangText("画素欠陥補正", "Pixel defect correction"));
    PlaceControl(on, 8, 6, 100, 10);
    m_Correction.CreateControls(110, 4, 22);
    // The edit and its text are hidden only after SetUp has run on them, and the panel then gives
    // up the edit's height.
    if (IsAvailable()) {
        m_Correction.SetUp();
        Control<QWidget>(kDefectPixelCorrectionEditId)->hide();
        Control<QWidget>(kDefectPixelCorrectionTextId)->hide();
        setFixedSize(width(), height() - Control<QWidget>(kDefectPixelCorrectionEditId)->height());
    }
    connect(on, &QCheckBox::clicked, this, [this](bool checked) { m_Correction.OnSwitch(checked); });
    m_Initialized = 1;
}

int CPartsDefectPixelCorrectionDlg::RefreshControls()
{
    // setChecked does not emit clicked, so a refresh never runs OnSwitch.
    if (HasInCameraCorrection(Camera()))
        Control<QCheckBox>(kSwitchId)->setChecked(Camera().m_InnerMaskFilterOn != 0);
    return 1;
}
