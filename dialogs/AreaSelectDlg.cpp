/*
 * Hands the shared tool picker its area template and theApp.m_AreaTool; all behaviour comes from
 * CToolSelectDlg.
 */
#include "dialogs/AreaSelectDlg.h"

#include "app/ZurazuzApp.h"
#include "dialogs/PopupPlacement.h"

const PICKERTEMPLATE CAreaSelectDlg::s_Template = {
    127,
    {{5004, 0, 150}, {5005, 50, 150}, {5008, 0, 200}, {5009, 50, 200}, {5002, -1, -1}, {5003, -1, -1}},
    POPUP_GRACE_PICKER};

CAreaSelectDlg::CAreaSelectDlg(QWidget* parent) : CToolSelectDlg(s_Template, theApp.m_AreaTool, parent) {}
