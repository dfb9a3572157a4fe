#include "view/ImageDlg.h"

#include "app/ZurazuzApp.h"

#include <QKeyEvent>
#include <QPainter>

CImageDlg::CImageDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName("102");
}

CImageDlg::~CImageDlg() = default;

int CImageDlg::Create(QWidget* parent)
{
    setParent(parent, Qt::Widget);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_Created = true;
    OnInitDialog();
    return 1;
}

void CImageDlg::OnInitDialog() {}

int CImageDlg::StartCapture()
{
    // Capture is not built yet: nothing starts.
    return 0;
}

void CImageDlg::StopCapture()
{
    theApp.m_Camera[m_CameraIndex & 1].m_CaptureMode = CAPTURE_STOPPED;
}

void CImageDlg::LayoutPicture()
{
    UpdateScrollBars();
    InvalidatePicture();
}

void CImageDlg::UpdateScrollBars() {}

RECT* CImageDlg::GetVisibleRect(RECT* rect)
{
    if (rect)
        *rect = {0, 0, 0, 0};
    return rect;
}

void CImageDlg::InvalidatePicture()
{
    if (m_Created)
        update();
}

int CImageDlg::SaveImage()
{
    return 0;
}

int CImageDlg::OpenImageFile(const char16_t*)
{
    return 0;
}

int CImageDlg::ComposeAllInFocus()
{
    return 0;
}

void CImageDlg::StartSlideShow() {}
void CImageDlg::StopSlideShow() {}
void CImageDlg::SlideNext(int32_t) {}
void CImageDlg::SlidePrevious(int32_t) {}
void CImageDlg::SlideAutoForward() {}
void CImageDlg::SlideAutoBackward() {}
void CImageDlg::SlidePause() {}
void CImageDlg::DeleteObjectAtCursor() {}
void CImageDlg::AutoCountByLevel(int32_t) {}
void CImageDlg::AutoCountByColor(int32_t) {}

void CImageDlg::paintEvent(QPaintEvent*)
{
    // The picture control: a black frame over the whole window.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(48, 48, 48));
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CImageDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
