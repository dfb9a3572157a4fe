#pragma once
// The image settings of the infrared heads (kinds 2 to 31 and 66): the
// panels that apply in one column, the histogram beside them.
#include "dialogs/ImageSetDlgBase.h"

class CImageSetDlgInGaAs : public CImageSetDlgBase {
    Q_OBJECT
public:
    explicit CImageSetDlgInGaAs(QWidget* parent = nullptr);

    void LayoutPanels() override;
};
