#pragma once
// The global-gain panel of every camera outside the infrared heads: the
// row of the global-gain panel in a group box, sent whatever the automatic
// iris does.
#include "dialogs/PartsGainDlg.h"

class CPartsGainGroupboxDlg : public CPartsGainDlg {
    Q_OBJECT
public:
    explicit CPartsGainGroupboxDlg(QWidget* parent);

    int IsAvailable() override;
};
