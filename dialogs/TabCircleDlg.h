#pragma once
// The circle page of the drawing settings: colours, widths (their edits are
// hidden) and line styles of the target's circles and cross line, its text
// font and colour, the centre text and burning into saved images.
#include "dialogs/TabPageDlg.h"

class CTabCircleDlg : public CTabPageDlg {
    Q_OBJECT
public:
    explicit CTabCircleDlg(QWidget* parent = nullptr);
};
