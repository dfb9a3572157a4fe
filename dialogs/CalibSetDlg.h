#pragma once
// "校正値設定", the modeless calibration dialog of the control panel: the
// named calibrations of m_ScaleChain, to pick the one in use, create new
// ones by name and delete them, and two pages that edit the selected one
// (its reference cross, and its scale bar). Timer 1324 keeps the lengths
// per pixel in step with reference ends dragged in the image window.
// Closing (its button, Enter, Escape or the title bar) takes the combo's
// selection as the calibration in use, hides the reference cross, hides the
// dialog and sends WM_CALIBSET_CLOSED (wParam 1) to the main window, which
// deletes it.
#include "dialogs/ModelessSetDlg.h"

#include <cstdint>

class CTabCalibScaleDlg;
class CTabCalibrationDlg;
class QComboBox;
class QTabWidget;

constexpr int TIMER_CALIBRATION = 1324;
constexpr int CALIBRATION_PERIOD = 200;  // ms

class CCalibSetDlg : public CModelessSetDlg {
    Q_OBJECT
public:
    explicit CCalibSetDlg(QWidget* parent = nullptr);

    void OnClose() override;
    // Selecting calibration index in combo 6200.
    void OnSelChange(int index);
    // "新規作成" and "削除".
    void OnNew();
    void OnDelete();
    // One tick of timer 1324.
    void OnCalibrationTimer();

    int32_t m_Initialized = 0;
    QComboBox* m_Combo = nullptr;  // 6200
    QTabWidget* m_Tab = nullptr;   // 6203
    CTabCalibrationDlg* m_CalibrationPage = nullptr;
    CTabCalibScaleDlg* m_ScalePage = nullptr;

protected:
    void OnTick() override { OnCalibrationTimer(); }

private:
    void CreateControls();
    void OnInitDialog();
    // Fills both pages from the selected calibration.
    void ShowSelected();
    // The program's caption, for its questions.
    static QString Caption();
};
