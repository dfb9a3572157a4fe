#pragma once
// The drawing picker: cross line, scale bar and text are tools; its grid
// button runs the grid popup and its target button opens the circle settings
// dialog, neither choosing a tool. It tolerates 50 pixels of overshoot
// before it closes.
#include "dialogs/ToolSelectDlg.h"

constexpr int IDC_DRAW_GRID = 5013;
constexpr int IDC_DRAW_TARGET = 1137;

class CLineSelectDlg : public CToolSelectDlg {
    Q_OBJECT
public:
    explicit CLineSelectDlg(QWidget* parent = nullptr);

    void OnToolButton(int index) override;
    // The grid popup, modal; the picker does not close under it.
    void RunGridPopup();
    // The circle settings dialog, created once with the main window as
    // parent; an existing one is only shown.
    void OpenTargetDialog();

    static const PICKERTEMPLATE s_Template;
};
