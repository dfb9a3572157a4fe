/*
 * Offers the camera's shutter mode as a two-entry drop list and writes the user's choice back to
 * the driver. The mode is read once, when the dialog is set up; after that, data flows only from
 * the list to the camera. Each access fetches the driver object anew and tests the camera kind, so
 * no driver pointer is kept between calls.
 */
#include "dialogs/PartsShutterModeDlg.h"

#include "app/ZurazuzApp.h"
#include "camera/CameraContext.h"
#include "dialogs/DropList.h"
#include "dialogs/PanelCamera.h"
#include "drivers/j5/RadUvaU3J5Base.h"

#include <QComboBox>

namespace {

constexpr int32_t IDD_PARTS_SHUTTER_MODE = 10014;
constexpr int kShutterModeListId = 11016;
constexpr uint32_t IDS_GLOBAL_SHUTTER = 16009;
constexpr uint32_t IDS_ROLLING_SHUTTER = 16010;
constexpr int32_t kRollingShutter = 0;
constexpr int32_t kGlobalShutter = 1;

}  // namespace

CPartsShutterModeDlg::CPartsShutterModeDlg(QWidget* parent)
    : CPartsBaseDlg(IDD_PARTS_SHUTTER_MODE, QSize(197, 18), parent)
{
}

int CPartsShutterModeDlg::IsAvailable()
{
    CRadUvaU3J5Base* j5 = PanelJ5(Camera());
    return Camera().m_Kind == CAMKIND_Q57ZELT_J5 && j5 && j5->IsShutterModeAvailable() ? 1 : 0;
}

void CPartsShutterModeDlg::OnInitDialog()
{
    const QString rolling = theApp.LoadText(IDS_ROLLING_SHUTTER);
    const QString global = theApp.LoadText(IDS_GLOBAL_SHUTTER);
    m_List = MakeDropList(this, kShutterModeListId, {rolling, global});
    PlaceControl(m_List, 5, 3, 100, 12);
    // activated fires for a choice made by the user, not for a selection set from code, so
    // selecting the current mode below does not write it back to the camera.
    connect(m_List, &QComboBox::activated, this, [this] {
        if (m_Initialized)
            OnSelectMode();
    });
    CRadUvaU3J5Base* j5 = PanelJ5(Camera());
    int32_t mode = 0;
    // Only a missing driver, another camera kind or a failed read disables the list. A mode other
    // than 0 or 1 leaves it enabled, with no entry selected here.
    if (Camera().m_Kind == CAMKIND_Q57ZELT_J5 && j5 && j5->GetShutterMode(&mode)) {
        if (mode == kRollingShutter)
            SelectDropEntry(m_List, rolling);
        else if (mode == kGlobalShutter)
            SelectDropEntry(m_List, global);
    } else {
        m_List->setEnabled(false);
    }
    m_Initialized = 1;
}

void CPartsShutterModeDlg::OnSelectMode()
{
    CRadUvaU3J5Base* j5 = PanelJ5(Camera());
    if (Camera().m_Kind != CAMKIND_Q57ZELT_J5 || !j5)
        return;
    // The text decides the mode, not the entry's position, so the entries can be reordered, but
    // both must keep coming from these two string ids.
    const QString chosen = m_List->currentText();
    if (chosen == theApp.LoadText(IDS_ROLLING_SHUTTER))
        j5->SetShutterMode(kRollingShutter);
    else if (chosen == theApp.LoadText(IDS_GLOBAL_SHUTTER))
        j5->SetShutterMode(kGlobalShutter);
}
