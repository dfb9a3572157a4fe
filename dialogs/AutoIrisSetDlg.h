#pragma once
// The automatic-exposure popup of the control panel's auto-iris item: two
// check boxes choose whether the active camera's exposure follows the
// picture by shutter speed (1010) or by global gain (1011), and a trackbar,
// number edit and up-down set the target level. It opens at the pointer and
// closes once the pointer leaves it, on a right press, Enter or Escape; what
// it stored stays.
#include "dialogs/PopupDlg.h"

#include <cstdint>

class CSpinButtonCtrl;
class CTrackBar;
class QCheckBox;
class QLineEdit;

constexpr int IDC_AI_SHUTTER = 1010;
constexpr int IDC_AI_GAIN = 1011;
constexpr int IDC_AI_LEVEL_SLIDER = 1105;
constexpr int IDC_AI_LEVEL_EDIT = 2512;
constexpr int IDC_AI_LEVEL_SPIN = 2513;

class CAutoIrisSetDlg : public CPopupDlg {
    Q_OBJECT
public:
    explicit CAutoIrisSetDlg(QWidget* parent = nullptr);

    // The highest target level of a camera: 255, or 2^data bits - 1 for a
    // monochrome camera of 16-bit samples (Color 1): the sensor's bits, or
    // those of a 16-bit picture file the camera's window holds.
    static int32_t LevelMaximum(int32_t color, int32_t dataBits);

    // Check box 1010 (gain false) or 1011 clicked.
    void OnModeClicked(bool gain);
    // Edit 2512 changed: the level is stored (and copied with the "AI" link).
    void OnLevelChanged();
    // The trackbar moved.
    void OnSliderMoved(int position);

    int32_t m_CameraIndex = 0;
    int32_t m_Initialized = 0;
    int32_t m_LevelMax = 255;
    QCheckBox* m_Shutter = nullptr;
    QCheckBox* m_Gain = nullptr;
    CTrackBar* m_Slider = nullptr;
    QLineEdit* m_Edit = nullptr;
    CSpinButtonCtrl* m_Spin = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void OnInitDialog();
};
