#pragma once
// The cooler switch: on or off, sent to the camera and kept in the record.
#include "dialogs/PartsBaseDlg.h"

class QCheckBox;

class CPartsPertierDlg : public CPartsBaseDlg {
    Q_OBJECT
public:
    explicit CPartsPertierDlg(QWidget* parent);

    void SetDefault() override {}
    int IsAvailable() override;
    int RefreshControls() override;

    // The check box was clicked.
    void OnClickPeltier();

protected:
    void OnInitDialog() override;

private:
    QCheckBox* m_Box = nullptr;  // 11015
};
