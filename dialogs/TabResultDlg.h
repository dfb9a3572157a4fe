#pragma once
// The results page of the drawing settings: pen colour and width, label
// font and colour of new measurements, burning them into saved images, the
// number of result rows and row numbers in the labels.
#include "dialogs/TabPageDlg.h"

class CTabResultDlg : public CTabPageDlg {
    Q_OBJECT
public:
    explicit CTabResultDlg(QWidget* parent = nullptr);
};
