#pragma once
// The cross-line page of the drawing settings: pen colour and width, label
// font and colour of new cross lines, and whether they show their
// coordinates. Its "画像に保存する" check stores nothing.
#include "dialogs/TabPageDlg.h"

class CTabCrosslineDlg : public CTabPageDlg {
    Q_OBJECT
public:
    explicit CTabCrosslineDlg(QWidget* parent = nullptr);
};
