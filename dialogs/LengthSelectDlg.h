#pragma once
// The length picker: line, circle, perpendicular, polyline and two circles.
#include "dialogs/ToolSelectDlg.h"

class CLengthSelectDlg : public CToolSelectDlg {
    Q_OBJECT
public:
    explicit CLengthSelectDlg(QWidget* parent = nullptr);

    static const PICKERTEMPLATE s_Template;
};
