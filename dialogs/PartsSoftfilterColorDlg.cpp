/*
 * Fixes the shared filter panel to its full six-row form, offered exactly where IsInGaAsKind does
 * not hold.
 */
#include "dialogs/PartsSoftfilterColorDlg.h"

#include "camera/CameraContext.h"

CPartsSoftfilterColorDlg::CPartsSoftfilterColorDlg(QWidget* parent)
    : CPartsSoftfilterDlg(10025, QSize(205, 118), true, parent)
{
}

int CPartsSoftfilterColorDlg::IsAvailable()
{
    return Camera().IsInGaAsKind() ? 0 : 1;
}
