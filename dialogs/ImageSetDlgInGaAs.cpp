#include "dialogs/ImageSetDlgInGaAs.h"

CImageSetDlgInGaAs::CImageSetDlgInGaAs(QWidget* parent)
    : CImageSetDlgBase(10000, QSize(389, 331), QRect(222, 305, 50, 14), parent)
{
    setWindowTitle(QStringLiteral("Dialog"));
    OnInitDialog();
}

void CImageSetDlgInGaAs::LayoutPanels()
{
    ApplyLayout(LayoutOneColumn(PanelShapes(), TemplateClient(), OkButtonRect()));
}
