#pragma once
// The area picker: polygon, circle, rectangle and parallelogram.
#include "dialogs/ToolSelectDlg.h"

class CAreaSelectDlg : public CToolSelectDlg {
    Q_OBJECT
public:
    explicit CAreaSelectDlg(QWidget* parent = nullptr);

    static const PICKERTEMPLATE s_Template;
};
