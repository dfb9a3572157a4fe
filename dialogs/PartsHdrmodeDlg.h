#pragma once
// The gain mode of a USB3-J5 camera: high, low or (kind 14) middle gain.
// Set-up records the camera's mode in the record's gain mode.
#include "dialogs/PartsBaseDlg.h"

class QComboBox;

class CPartsHdrmodeDlg : public CPartsBaseDlg {
    Q_OBJECT
public:
    explicit CPartsHdrmodeDlg(QWidget* parent);

    void SetDefault() override {}
    int IsAvailable() override;
    int RefreshControls() override;

    // An entry of the list was chosen.
    void OnSelectMode();

protected:
    void OnInitDialog() override;

private:
    // Selects the entry of a gain-mode code; other codes select nothing.
    void SelectMode(int32_t mode);

    QComboBox* m_List = nullptr;  // 11014
};
