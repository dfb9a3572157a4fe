#pragma once
// The scale-bar page of the calibration dialog: the selected calibration's
// bar lengths, its type and where it sits in the image (by the image size
// W x H that the main window hands over), and whether the bar is shown.
#include "dialogs/TabPageDlg.h"

class QLabel;
struct SCALEPARAM;

// The calibration the user has chosen, or null.
SCALEPARAM* SelectedCalibration();

class CTabCalibScaleDlg : public CTabPageDlg {
    Q_OBJECT
public:
    explicit CTabCalibScaleDlg(QWidget* parent = nullptr);

    // Shows a calibration's bar lengths (storing what the edits show) and
    // type; without one the default lengths, storing nothing.
    void ShowCalibration(const SCALEPARAM* scale);
    // The position combo at its first entry, nothing stored.
    void ResetPosition();
    // The unit labels of the selected calibration.
    void RefreshUnits();
    // The bar's position chosen in combo 6220.
    void OnPositionChanged(int index);

    // The size of the image camera 1's window shows; 0 until handed over.
    int32_t m_ImageWidth = 0;   // W
    int32_t m_ImageHeight = 0;  // H
    QLineEdit* m_SizeX = nullptr;      // 6215
    QLineEdit* m_SizeY = nullptr;      // 6217
    QLabel* m_UnitX = nullptr;         // 6216
    QLabel* m_UnitY = nullptr;         // 6218
    QComboBox* m_Type = nullptr;       // 6219
    QComboBox* m_Position = nullptr;   // 6220
    QCheckBox* m_ShowScale = nullptr;  // 6221

private:
    void CreateControls();
    QComboBox* TextCombo(int id, uint32_t firstText, int count);
    void OnSizeChanged(bool x);
    void OnTypeChanged(int index);
    void OnShowScale(bool on);
};
