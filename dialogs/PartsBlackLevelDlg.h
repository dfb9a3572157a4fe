#pragma once
// The black-level panel: the camera's black level typed in its range (the
// USB3-J5 cameras that have one, and the YH26 head through its sensor
// register 0x301E) and, where the camera has it, the automatic adjustment.
// A value outside the shown range is not sent; nothing is stored.
#include "dialogs/PartsBaseDlg.h"

class QCheckBox;
class QLabel;
class QLineEdit;

class CPartsBlackLevelDlg : public CPartsBaseDlg {
    Q_OBJECT
public:
    explicit CPartsBlackLevelDlg(QWidget* parent);

    void SetDefault() override;
    int IsAvailable() override;
    void OnAutoClicked();

protected:
    void OnInitDialog() override;

private:
    void OnTextChanged();
    // Sends a black level; non-zero when the camera took it.
    int32_t SendLevel(int32_t value);

    QLineEdit* m_Edit = nullptr;
    QLabel* m_Range = nullptr;
    QCheckBox* m_Auto = nullptr;
    int32_t m_Min = 0;
    int32_t m_Max = 0;
};
