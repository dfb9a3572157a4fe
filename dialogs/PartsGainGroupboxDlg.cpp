/*
 * Reuses CPartsGainDlg with its grouped flag set, under its own template id and size, and replaces
 * only the test for the camera kind.
 */
#include "dialogs/PartsGainGroupboxDlg.h"

#include "camera/CameraContext.h"
#include "camera/CameraKind.h"

namespace {

constexpr int32_t IDD_PARTS_GAIN_GROUPBOX = 10026;
constexpr KindSet kGroupedGainKinds = "33-65, 67-128, 131-141";

}  // namespace

CPartsGainGroupboxDlg::CPartsGainGroupboxDlg(QWidget* parent)
    : CPartsGainDlg(IDD_PARTS_GAIN_GROUPBOX, QSize(197, 36), true, parent)
{
}

int CPartsGainGroupboxDlg::IsAvailable()
{
    return kGroupedGainKinds.Has(Camera().m_Kind) ? 1 : 0;
}
