/*
 * Switches the camera's short-exposure mode and keeps the parent informed. The message carries the
 * opposite of the mode, 0 when it is on and 1 when it is off, as it tells whether the exposure
 * panels are enabled.
 */
#include "dialogs/PartsShortExposureModeDlg.h"

#include "app/AppMessages.h"
#include "app/ModelSettings.h"
#include "camera/CameraContext.h"
#include "dialogs/DialogControls.h"
#include "drivers/j5/RadUvaU3J5Base.h"

#include <QCheckBox>

namespace {

constexpr int32_t IDD_PARTS_SHORT_EXPOSURE = 10021;
constexpr int kShortExposureModeId = 14080;

}  // namespace

CPartsShortExposureModeDlg::CPartsShortExposureModeDlg(QWidget* parent)
    : CPartsBaseDlg(IDD_PARTS_SHORT_EXPOSURE, QSize(197, 18), parent)
{
}

int CPartsShortExposureModeDlg::IsAvailable()
{
    CRadUvaU3J5Base* j5 = J5Object(Camera());
    return j5 && j5->IsShortExposureModeAvailable() ? 1 : 0;
}

void CPartsShortExposureModeDlg::OnInitDialog()
{
    m_Mode = MakeCheckBox(this, kShortExposureModeId, QStringLiteral("Short Exposure Mode"));
    PlaceControl(m_Mode, 5, 4, 118, 10);
    connect(m_Mode, &QCheckBox::clicked, this, &CPartsShortExposureModeDlg::OnModeClicked);
    if (CRadUvaU3J5Base* j5 = J5Object(Camera())) {
        // Starting from 0, a read that fails and writes nothing leaves the box clear and sends no
        // message.
        int32_t mode = 0;
        if (j5->GetShortExposureMode(&mode))
            m_Mode->setChecked(mode != 0);
        if (mode != 0)
            SendMessageW(parentWidget(), WM_SHORT_EXPOSURE_MODE, 0);
    }
    m_Initialized = 1;
}

void CPartsShortExposureModeDlg::OnModeClicked()
{
    const bool on = m_Mode->isChecked();
    if (CRadUvaU3J5Base* j5 = J5Object(Camera()))
        j5->SetShortExposureMode(on ? 1 : 0);
    // Sent after the camera call, and also when there is no J5 object.
    SendMessageW(parentWidget(), WM_SHORT_EXPOSURE_MODE, on ? 0 : 1);
}
