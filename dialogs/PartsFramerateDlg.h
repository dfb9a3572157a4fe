#pragma once
// The frame-rate row: an edit and its range text. No camera takes a frame
// rate from it, so it is never shown; what is typed changes nothing.
#include "dialogs/PartsBaseDlg.h"

class CPartsFramerateDlg : public CPartsBaseDlg {
    Q_OBJECT
public:
    explicit CPartsFramerateDlg(QWidget* parent);

    void SetDefault() override {}
    int IsAvailable() override { return 0; }

protected:
    void OnInitDialog() override;
};
