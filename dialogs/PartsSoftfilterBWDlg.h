#pragma once
// The software filter of the short-wave-infrared and cooled cameras: brightness,
// contrast, sharpness and gamma.
#include "dialogs/PartsSoftfilterDlg.h"

class CPartsSoftfilterBWDlg : public CPartsSoftfilterDlg {
    Q_OBJECT
public:
    explicit CPartsSoftfilterBWDlg(QWidget* parent);

    int IsAvailable() override;
};
