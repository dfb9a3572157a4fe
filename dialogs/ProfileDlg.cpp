#include "dialogs/ProfileDlg.h"

#include "app/ZurazuzApp.h"

#include <QCloseEvent>
#include <shared_mutex>

CProfileDlg::CProfileDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("6232");
    setWindowFlag(Qt::Window);
    setWindowFlag(Qt::WindowMinimizeButtonHint);
    resize(610, 515);
}

void CProfileDlg::InitControls() {}

void CProfileDlg::closeEvent(QCloseEvent* event)
{
    hide();
    std::shared_lock lock(theApp.m_ProfileList.m_Lock);
    const int32_t count = theApp.m_ProfileList.Count();
    for (int32_t i = 0; i < count; ++i)
        if (PROFILEENTRY* entry = theApp.m_ProfileList.At(i); entry->Window == this)
            entry->Closed = 1;
    event->ignore();
}
