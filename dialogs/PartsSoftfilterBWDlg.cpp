/*
 * Fixes the shared filter panel to its form without hue and saturation, offered where IsInGaAsKind
 * holds.
 */
#include "dialogs/PartsSoftfilterBWDlg.h"

#include "camera/CameraContext.h"

CPartsSoftfilterBWDlg::CPartsSoftfilterBWDlg(QWidget* parent)
    : CPartsSoftfilterDlg(10003, QSize(202, 86), false, parent)
{
}

int CPartsSoftfilterBWDlg::IsAvailable()
{
    return Camera().IsInGaAsKind() ? 1 : 0;
}
