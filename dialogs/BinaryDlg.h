#pragma once
// The binarisation popup of the control panel's binarise item: a check box
// (1008) switches the active camera's binarised display, a list (1009)
// chooses the channel and a trackbar, number edit and up-down set the
// threshold 0..255. A stopped picture is drawn again at each change of the
// switch or the threshold. It opens at the pointer and closes once the
// pointer is neither on it nor on its dropped-down list, on a right press,
// Enter or Escape.
#include "dialogs/PopupDlg.h"
#include "platform/WinTypes.h"

#include <cstdint>

class CSpinButtonCtrl;
class CTrackBar;
class QCheckBox;
class QComboBox;
class QLineEdit;

constexpr int IDC_BINARY_FLAG = 1008;
constexpr int IDC_BINARY_TYPE = 1009;
constexpr int IDC_BINARY_SLIDER = 1005;
constexpr int IDC_BINARY_EDIT = 1006;
constexpr int IDC_BINARY_SPIN = 1007;

class CBinaryDlg : public CPopupDlg {
    Q_OBJECT
public:
    explicit CBinaryDlg(QWidget* parent = nullptr);

    // Whether a popup at window closes with the cursor there: outside the
    // window, and not on the list's dropped part (list) while it is down.
    static bool ClosesAt(POINT cursor, const RECT& window, bool dropped, const RECT& list);

    void OnFlagClicked(bool checked);
    void OnTypeChanged(int index);
    // Edit 1006 changed: the threshold is stored and the picture refreshed.
    void OnThresholdChanged();
    void OnSliderMoved(int position);
    // One tick of the close check.
    void OnTimer();

    int32_t m_CameraIndex = 0;
    int32_t m_Initialized = 0;
    QCheckBox* m_Flag = nullptr;
    QComboBox* m_Type = nullptr;
    CTrackBar* m_Slider = nullptr;
    QLineEdit* m_Edit = nullptr;
    CSpinButtonCtrl* m_Spin = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void OnInitDialog();
    void timerEvent(QTimerEvent* event) override;

private:
    // Whether the binarisation link applies.
    bool Linked() const;
    // Asks the main window to draw each stopped picture of the change again.
    void Refresh();

    int m_Timer = 0;
};
