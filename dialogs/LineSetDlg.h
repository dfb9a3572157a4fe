#pragma once
// The grid popup of the drawing picker: shows or hides the grid overlay and
// sets its pitch, offsets, colour and width and whether saved images carry
// it, straight into theApp.m_Grid. Every change is drawn at once: the
// pictures that are not live are drawn again (RequestOverlayRedraw).
// The popup opens centred under the pointer and closes once the pointer is
// more than 150 pixels away from it, or with "閉じる" (result 2).
#include "dialogs/PopupDlg.h"

#include <cstdint>

class CColorBox;
class CSpinButtonCtrl;
class CTrackBar;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

constexpr int GRID_PITCH_MIN = 2;
constexpr int GRID_PITCH_MAX = 500;
constexpr int GRID_OFFSET_RANGE = 250;
constexpr int GRID_WIDTH_MIN = 1;
constexpr int GRID_WIDTH_MAX = 3;

// A trackbar with its edit and spin, and the grid setting they edit.
struct GRIDTRIPLE {
    CTrackBar* Slider;
    QLineEdit* Edit;
    CSpinButtonCtrl* Spin;
    int32_t* Setting;
};

class CLineSetDlg : public CPopupDlg {
    Q_OBJECT
public:
    explicit CLineSetDlg(QWidget* parent = nullptr);

    // The pitch a typed value stores: within the trackbar's range.
    static int32_t ClampPitch(int32_t pitch);

    // A trackbar moved: its edit shows the position.
    void OnSliderMoved(int triple);
    // An edit changed: its value is stored and the spin and trackbar follow.
    void OnEditChanged(int triple);
    void OnWidthChanged();
    void OnShowChanged(bool checked);
    void OnSaveChanged(bool checked);
    // "規定値": everything but the show flag back to its default.
    void OnDefaults();

    int32_t m_CameraIndex = 0;
    int32_t m_Initialised = 0;
    GRIDTRIPLE m_Triples[3] = {};  // pitch, X offset, Y offset
    QLineEdit* m_WidthEdit = nullptr;
    CSpinButtonCtrl* m_WidthSpin = nullptr;
    QCheckBox* m_Show = nullptr;
    QCheckBox* m_Save = nullptr;
    CColorBox* m_ColorBox = nullptr;
    QComboBox* m_Unit = nullptr;

private:
    void CreateControls();
    GRIDTRIPLE MakeTriple(int sliderId, int32_t* setting);
    void OnInitDialog();
    void ShowStoredPitch();
};
