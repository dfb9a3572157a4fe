/*
 * Passes the length picker's button template and theApp.m_LengthTool to CToolSelectDlg and adds no
 * behaviour of its own.
 */
#include "dialogs/LengthSelectDlg.h"

#include "app/ZurazuzApp.h"
#include "dialogs/PopupPlacement.h"

const PICKERTEMPLATE CLengthSelectDlg::s_Template = {
    126,
    {{5004, 0, 0}, {5005, 50, 0}, {5006, 0, 50}, {5007, 50, 50}, {1155, 0, 100}, {5003, -1, -1}},
    POPUP_GRACE_PICKER};

CLengthSelectDlg::CLengthSelectDlg(QWidget* parent) : CToolSelectDlg(s_Template, theApp.m_LengthTool, parent) {}
