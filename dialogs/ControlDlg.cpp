#include "dialogs/ControlDlg.h"

#include <QPainter>

CControlDlg::CControlDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName("103");
    for (CONTROLITEM& item : m_Items)
        item = {0, 0, 1, 1};
}

CControlDlg::~CControlDlg() = default;

int CControlDlg::Create(QWidget* parent)
{
    setParent(parent, Qt::Widget);
    m_Created = true;
    OnInitDialog();
    return 1;
}

void CControlDlg::OnInitDialog() {}

void CControlDlg::ApplySettings(int32_t) {}

void CControlDlg::UpdateRecordLabel() {}

void CControlDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().mid().color());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
