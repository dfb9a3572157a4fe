#include "view/ThumbnailDlg.h"

#include <QPainter>

CThumbnailDlg::CThumbnailDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName("104");
}

CThumbnailDlg::~CThumbnailDlg() = default;

int CThumbnailDlg::Create(QWidget* parent)
{
    setParent(parent, Qt::Widget);
    setFocusPolicy(Qt::ClickFocus);
    m_Created = true;
    OnInitDialog();
    return 1;
}

void CThumbnailDlg::OnInitDialog() {}

void CThumbnailDlg::SelectItem(int32_t) {}

void CThumbnailDlg::UpdateScrollRange() {}

void CThumbnailDlg::ApplyOptions() {}

void CThumbnailDlg::OnDelete() {}

void CThumbnailDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    painter.setPen(palette().mid().color());
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
