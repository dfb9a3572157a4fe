/*
 * Supplies the base dialog with its sizes and title, starts its initialisation from the
 * constructor, and places the panels in one column.
 */
#include "dialogs/ImageSetDlgInGaAs.h"

#include "dialogs/DialogControls.h"

CImageSetDlgInGaAs::CImageSetDlgInGaAs(QWidget* parent)
    : CImageSetDlgBase(10000, QSize(389, 331), QRect(222, 305, 50, 14), parent)
{
    setWindowTitle(LangText("イメージ設定", "Image Settings"));
    OnInitDialog();
}

void CImageSetDlgInGaAs::LayoutPanels()
{
    ApplyLayout(LayoutOneColumn(PanelShapes(), TemplateClient(), OkButtonRect()));
}
