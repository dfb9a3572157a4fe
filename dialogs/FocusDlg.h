#pragma once
// The focus meter of the control panel's focus-value item: a bar in a black
// frame (1012) shows the focus value the active camera's image window
// computes from each frame, green up to the current value and magenta up to
// the highest value since the meter opened; 300 fills the frame. It opens
// at the pointer and stays when the pointer leaves it; a right press, Enter
// or Escape closes it, and every way of closing ends the computation.
#include "dialogs/PopupDlg.h"
#include "platform/WinTypes.h"

#include <cstdint>

class QFrame;

constexpr int IDC_FOCUS_FRAME = 1012;

// The two bars of a value and the highest value in the frame rectangle
// frame: each from the frame's left edge to left + value x width / 300 (cut
// toward zero), as tall as the frame; values above 300 reach past it.
struct FOCUSBARS {
    RECT Peak;     // magenta
    RECT Current;  // green, drawn over it
};

class CFocusDlg : public CPopupDlg {
    Q_OBJECT
public:
    explicit CFocusDlg(QWidget* parent = nullptr);
    ~CFocusDlg() override;

    static FOCUSBARS FocusBars(const RECT& frame, int32_t value, int32_t peak);

    int32_t m_Peak = 0;
    QFrame* m_Frame = nullptr;

    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void OnInitDialog();
    void paintEvent(QPaintEvent* event) override;

private:
    // Clears the meter's pointer and stops the computation.
    void EndMeter();
};
