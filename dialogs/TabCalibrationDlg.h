#pragma once
// The calibration page of the calibration dialog: the real lengths of the
// selected calibration's reference cross, its unit and decimals, the links
// between its horizontal and vertical reaches, whether the cross is shown,
// and the resulting lengths per pixel. Every edit is applied at once to the
// calibration, the style of new measurements and the object being placed.
#include "dialogs/TabPageDlg.h"

class CSpinButtonCtrl;
class QLabel;
struct SCALEPARAM;

class CTabCalibrationDlg : public CTabPageDlg {
    Q_OBJECT
public:
    explicit CTabCalibrationDlg(QWidget* parent = nullptr);

    // Shows a calibration's lengths, unit and decimals (storing what the
    // edits show); without one the defaults, storing nothing.
    void ShowCalibration(const SCALEPARAM* scale);
    // Links the reaches, takes the unit, decimals and lengths per pixel of
    // the selected calibration into the style of new measurements and the
    // object being placed, and refreshes the labels.
    void Apply();
    // The unit labels and the per-pixel labels: the values of the selected
    // calibration, or those in effect where it has none to give.
    void RefreshLabels();
    // CALIB_LINK_X, CALIB_LINK_Y or CALIB_LINK_NONE.
    int32_t Link() const;

    int32_t m_LinkX = 0;
    int32_t m_LinkY = 0;
    QLineEdit* m_EditX = nullptr;       // 6205
    QLineEdit* m_EditY = nullptr;       // 6206
    QComboBox* m_Unit = nullptr;        // 6207
    QLineEdit* m_Digits = nullptr;      // 6208
    CSpinButtonCtrl* m_DigitsSpin = nullptr;  // 6209
    QCheckBox* m_ShowCal = nullptr;     // 6204
    QPushButton* m_LinkXButton = nullptr;  // 6212
    QPushButton* m_LinkYButton = nullptr;  // 6213
    QLabel* m_UnitX = nullptr;          // 6210
    QLabel* m_UnitY = nullptr;          // 6211
    QLabel* m_PerPixelX = nullptr;      // 6214
    QLabel* m_PerPixelY = nullptr;      // 6215

private:
    void CreateControls();
    QWidget* CreateLinkGroup();
    void OnEditLength(bool x);
    void OnUnitChanged(int index);
    void OnDigitsChanged();
    void OnLinkClicked(bool x);
    void OnShowCal(bool on);
};
