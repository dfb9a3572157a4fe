#pragma once
// The counter page of the drawing settings: the colour of the count marks
// and burning them into saved images. Its mark combo offers "+" alone and
// stores nothing.
#include "dialogs/TabPageDlg.h"

class CTabCounterDlg : public CTabPageDlg {
    Q_OBJECT
public:
    explicit CTabCounterDlg(QWidget* parent = nullptr);
};
