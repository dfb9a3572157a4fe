/*
 * Offers the cooler as one check box. A click sends 1 or 0 to the camera and then records the same
 * value in m_Peltier, from which RefreshControls sets the box.
 */
#include "dialogs/PartsPertierDlg.h"

#include "camera/CameraContext.h"
#include "dialogs/DialogControls.h"
#include "dialogs/PanelCamera.h"
#include "drivers/j5/RadUvaU3J5Base.h"

#include <QCheckBox>
#include <QSignalBlocker>

namespace {

constexpr int32_t IDD_PARTS_PELTIER = 10013;
constexpr int kPertierBoxId = 11015;

}  // namespace

CPartsPertierDlg::CPartsPertierDlg(QWidget* parent) : CPartsBaseDlg(IDD_PARTS_PELTIER, QSize(197, 16), parent) {}

int CPartsPertierDlg::IsAvailable()
{
    const int32_t kind = Camera().m_Kind;
    // This kind gets the panel without asking the driver. The kinds in kKezCoolerKinds are refused
    // because the voltage panel accepts that same set; others depend on the J5 driver's answer.
    if (kind == CAMKIND_Q42REDE_TEC_J5)
        return 1;
    if (kKezCoolerKinds.Has(kind))
        return 0;
    CRadUvaU3J5Base* j5 = PanelJ5(Camera());
    return j5 && j5->IsPeltierAvailable() ? 1 : 0;
}

void CPartsPertierDlg::OnInitDialog()
{
    m_Box = MakeCheckBox(this, kPertierBoxId, LangText("ペルチエ", "Peltier cooler"));
    PlaceControl(m_Box, 5, 3, 120, 10);
    m_Box->setChecked(PanelCoolerState(Camera(), 0) > 0);
    connect(m_Box, &QCheckBox::clicked, this, [this] {
        if (m_Initialized)
            OnClickPeltier();
    });
    m_Initialized = 1;
}

void CPartsPertierDlg::OnClickPeltier()
{
    const int32_t on = m_Box->isChecked() ? 1 : 0;
    Camera().SetPeltier(on);
    Camera().m_Peltier = on;
}

int CPartsPertierDlg::RefreshControls()
{
    // Holds back the box's signals until the function returns.
    const QSignalBlocker blocker(m_Box);
    m_Box->setChecked(Camera().m_Peltier > 0);
    return 1;
}
