#pragma once
// "サークル設定", the modeless circle settings dialog of the drawing picker:
// the target overlay's centre, centre cross and concentric circles, written
// straight into theApp.m_Target and drawn at once (every change asks the
// pictures that are not live to be drawn again). It shows a centre dragged in the image
// window within one 400 ms tick. Closing (its button, Enter, Escape or the
// title bar) hides it and tells its parent, the main window, which deletes
// it.
#include "dialogs/ModelessSetDlg.h"

#include <cstdint>

class CColorBox;
class CSpinButtonCtrl;
class QCheckBox;
class QComboBox;
class QLineEdit;

constexpr int TIMER_TARGET_CENTRE = 1425;
constexpr int TARGET_CENTRE_PERIOD = 400;  // ms
constexpr int TARGET_POS_MAX = 5000;
constexpr int TARGET_CIRCLES_MAX = 50;

class CTargetSetDlg : public CModelessSetDlg {
    Q_OBJECT
public:
    explicit CTargetSetDlg(QWidget* parent = nullptr);

    // One tick of timer 1425: a centre moved elsewhere shows in the edits.
    void OnCentreTimer();

    int32_t m_LastPosX = 0;  // the centre the edits last showed
    int32_t m_LastPosY = 0;
    QLineEdit* m_PosX = nullptr;  // 1150
    QLineEdit* m_PosY = nullptr;  // 1151

protected:
    void OnTick() override { OnCentreTimer(); }

private:
    void CreateControls();
    QWidget* CreateCentreGroup();
    QWidget* CreateLineGroup();
    QWidget* CreateCircleGroup();
    QCheckBox* Check(int id, const char* japanese, const char* english, int32_t* setting);
    QComboBox* StyleCombo(int id, int32_t* setting);
    QLineEdit* Edit(int id, int32_t* setting);
    CColorBox* ColourBox(int id, int32_t* setting);
    CSpinButtonCtrl* Spin(int id, QLineEdit* buddy, int lower, int upper, int position);
    void OnInitDialog();
    void OnEditChanged(QLineEdit* edit, int32_t* setting);

    QComboBox* m_Unit = nullptr;  // 5032
};
