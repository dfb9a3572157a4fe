#pragma once
// The software filter of every other camera: brightness, contrast, hue,
// saturation, sharpness and gamma; hue and saturation only for colour.
#include "dialogs/PartsSoftfilterDlg.h"

class CPartsSoftfilterColorDlg : public CPartsSoftfilterDlg {
    Q_OBJECT
public:
    explicit CPartsSoftfilterColorDlg(QWidget* parent);

    int IsAvailable() override;
};
