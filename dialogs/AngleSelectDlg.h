#pragma once
// The angle picker: three points and two lines.
#include "dialogs/ToolSelectDlg.h"

class CAngleSelectDlg : public CToolSelectDlg {
    Q_OBJECT
public:
    explicit CAngleSelectDlg(QWidget* parent = nullptr);

    static const PICKERTEMPLATE s_Template;
};
