/*
 * Sets up the main window and publishes it in g_MainDlg; the destructor clears that pointer only
 * while it still names this object, so another window's registration survives.
 */
#include "app/MainDlg.h"

#include "app/ZurazuzApp.h"
#include "platform/WideText.h"

CMainDlg* g_MainDlg = nullptr;

CMainDlg::CMainDlg(QWidget* parent) : QDialog(parent)
{
    g_MainDlg = this;
    setObjectName("101");
    OnInitDialog();
}

CMainDlg::~CMainDlg()
{
    if (g_MainDlg == this)
        g_MainDlg = nullptr;
}

void CMainDlg::OnInitDialog()
{
    setWindowTitle(QString::fromUtf16(theApp.m_Caption, qsizetype(TextLength(theApp.m_Caption, 256))));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    resize(1024, 768);
    theApp.m_SingleInstance.StampWindow(this);
}
