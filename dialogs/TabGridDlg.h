#pragma once
// The grid page of the drawing settings: colour, width and burning the grid
// into saved images.
#include "dialogs/TabPageDlg.h"

class CTabGridDlg : public CTabPageDlg {
    Q_OBJECT
public:
    explicit CTabGridDlg(QWidget* parent = nullptr);
};
