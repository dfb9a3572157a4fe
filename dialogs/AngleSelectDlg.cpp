/*
 * Hands the shared tool picker its angle template and theApp.m_AngleTool; all behaviour comes from
 * CToolSelectDlg.
 */
#include "dialogs/AngleSelectDlg.h"

#include "app/ZurazuzApp.h"
#include "dialogs/PopupPlacement.h"

const PICKERTEMPLATE CAngleSelectDlg::s_Template = {
    128,
    {{5010, 0, 250}, {5011, 50, 250}, {5000, -1, -1}, {5001, -1, -1}, {5002, -1, -1}, {5003, -1, -1}},
    POPUP_GRACE_PICKER};

CAngleSelectDlg::CAngleSelectDlg(QWidget* parent) : CToolSelectDlg(s_Template, theApp.m_AngleTool, parent) {}
