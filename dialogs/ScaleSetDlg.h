#pragma once
// The zoom popup of the control panel's zoom item: a trackbar 0..1600 and
// the step buttons "<<" and ">>" set the active image window's zoom (both
// windows' with two cameras and the "Scale" link), re-lay out the image
// windows and show the zoom in the status bar. It opens centred under the
// pointer and closes once the pointer is more than 30 pixels away from it,
// or on a right press.
#include "dialogs/PopupDlg.h"

#include <cstdint>

class CTrackBar;
class QPushButton;

constexpr int IDC_ZOOM_SLIDER = 1013;
constexpr int IDC_ZOOM_DOWN = 1165;
constexpr int IDC_ZOOM_UP = 1166;
constexpr int ZOOM_SLIDER_MAX = 1600;

class CScaleSetDlg : public CPopupDlg {
    Q_OBJECT
public:
    explicit CScaleSetDlg(QWidget* parent = nullptr);

    // The trackbar moved to position.
    void OnSliderMoved(int position);
    // "<<" (forward false) and ">>".
    void OnStep(bool forward);
    // Stores zoom as the camera's (and the other camera's when linked) and
    // tells the main window.
    void ApplyZoom(int32_t zoom);

    int32_t m_CameraIndex = 0;
    int32_t m_Initialised = 0;
    CTrackBar* m_Slider = nullptr;
    QPushButton* m_Down = nullptr;
    QPushButton* m_Up = nullptr;

protected:
    void OnInitDialog();
};
