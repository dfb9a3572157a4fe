// The control panel's navigator: the source window's picture with a red
// frame around its visible part, which the user drags to scroll it.
#include "dialogs/ControlDlg.h"

#include "app/AppMessages.h"
#include "app/ZurazuzApp.h"
#include "dialogs/Navigator.h"
#include "imaging/Resize.h"

#include <QCursor>
#include <QFrame>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <iterator>
#include <mutex>

namespace {

// The picture at the navigator's size, upright in 32-bit RGB, made straight
// from the image's pixels under the lock: a larger picture is reduced by
// averaging (no full-size copy is made while the display threads wait for
// the lock, and no full-size conversion follows), a smaller one enlarged
// bilinearly. An image the resizing refuses comes at its own size. Qt turns
// the small picture upright itself: the painter may spread the drawing over
// Qt's worker threads, whose hand-off ThreadSanitizer follows only for
// pixels Qt wrote.
QImage NavigatorPicture(const CDibImage& image, const QSize& size)
{
    if (size.width() > 0 && size.height() > 0 && size != QSize(image.m_Width, image.m_Height)) {
        CDibImage resized;
        IMGRESIZEPARAM param = {};
        InitResizeParam(&param);
        const bool smaller = size.width() < image.m_Width && size.height() < image.m_Height;
        param.mode = smaller ? IMGRESIZE_AREA : IMGRESIZE_BILINEAR;
        if (resized.CreateMemory(size.width(), size.height(), image.m_BitCount) &&
            resized.ApplyOperation(ImgResize, &image, reinterpret_cast<IMGPARAM*>(&param)) == IMG_OK) {
            std::copy(std::begin(image.m_ColorTable), std::end(image.m_ColorTable), resized.m_ColorTable);
            return resized.MemoryView().mirrored().convertToFormat(QImage::Format_RGB32);
        }
    }
    return image.MemoryView().mirrored().convertToFormat(QImage::Format_RGB32);
}

RECT ToRECT(const QRect& r)
{
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

QRect ToQRect(const RECT& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

int32_t ImageWidth()
{
    return theApp.m_NavigatorImage ? theApp.m_NavigatorImage->m_Width : 0;
}

int32_t ImageHeight()
{
    return theApp.m_NavigatorImage ? theApp.m_NavigatorImage->m_Height : 0;
}

}  // namespace

RECT CControlDlg::NavigatorInner() const
{
    const QFrame* frame = Frame(SECTION_NAVIGATOR);
    if (!frame)
        return {};
    // The frame's own border (a sunken box of two lines) is drawn over
    // what the panel paints beneath it.
    return NavigatorInnerRect(ToRECT(frame->geometry()), Header(SECTION_NAVIGATOR)->height(), frame->frameWidth());
}

RECT CControlDlg::GetNavigatorRect(bool relative) const
{
    if (!m_Open[SECTION_NAVIGATOR])
        return {};
    std::lock_guard<std::mutex> lock(theApp.m_NavigatorLock);
    if (!theApp.m_NavigatorImage)
        return {};
    const RECT inner = NavigatorInner();
    const RECT display = FitRectToImage(inner, ImageWidth(), ImageHeight());
    return NavigatorFrameRect(theApp.m_NavigatorView, display, inner, ImageWidth(), ImageHeight(), relative);
}

void CControlDlg::InvalidateNavigator(bool)
{
    if (m_Open[SECTION_NAVIGATOR] && Frame(SECTION_NAVIGATOR))
        update(ToQRect(NavigatorInner()));
}

bool CControlDlg::BeginNavigatorDrag(QPoint point)
{
    const RECT inner = NavigatorInner();
    const RECT frame = GetNavigatorRect(true);
    const int32_t x = point.x() - inner.left;
    const int32_t y = point.y() - inner.top;
    const bool inFrame = x >= frame.left && x < frame.right && y >= frame.top && y < frame.bottom;
    if (!m_Open[SECTION_NAVIGATOR] || !inFrame)
        return false;
    m_NavigatorDrag = 1;
    m_NavigatorLast = point;
    return true;
}

void CControlDlg::DragNavigator(QPoint point)
{
    const RECT inner = NavigatorInner();
    {
        std::lock_guard<std::mutex> lock(theApp.m_NavigatorLock);
        theApp.m_NavigatorView =
            DragNavigatorView(theApp.m_NavigatorView, point.x() - m_NavigatorLast.x(), point.y() - m_NavigatorLast.y(),
                              inner.right - inner.left, inner.bottom - inner.top, ImageWidth(), ImageHeight());
    }
    m_NavigatorLast = point;
    SendMessageW(theApp.m_pMainWnd, WM_NAVIGATOR_SCROLL);
    InvalidateNavigator(false);
}

void CControlDlg::OnNavigatorTimer()
{
    int32_t changed = 0;
    {
        std::lock_guard<std::mutex> lock(theApp.m_NavigatorLock);
        changed = theApp.m_NavigatorChanged;
    }
    if (changed != 0)
        InvalidateNavigator(changed < 0);
    if (m_NavigatorDrag && !ToQRect(NavigatorInner()).contains(mapFromGlobal(QCursor::pos())))
        EndNavigatorDrag();
}

void CControlDlg::DrawNavigator(QPainter& painter)
{
    if (!m_Open[SECTION_NAVIGATOR])
        return;
    const RECT inner = NavigatorInner();
    QImage picture;
    RECT display = {};
    RECT frame = {};
    {
        // The picture is made at the navigator's size under the lock (the
        // display threads wait for it); only a picture the resizing refused
        // is scaled, outside.
        std::lock_guard<std::mutex> lock(theApp.m_NavigatorLock);
        const CDibImage* image = theApp.m_NavigatorImage.get();
        if (!image || image->IsEmpty())
            return;
        display = FitRectToImage(inner, image->m_Width, image->m_Height);
        frame = NavigatorFrameRect(theApp.m_NavigatorView, display, inner, image->m_Width, image->m_Height, false);
        // Another depth than 8 or 24 bits shows black.
        if (image->m_BitCount != 8 && image->m_BitCount != 24)
            m_NavigatorPicture = QImage();
        else if (m_NavigatorPicture.isNull() || m_NavigatorPictureRevision != theApp.m_NavigatorRevision ||
                 m_NavigatorPicture.size() != ToQRect(display).size())
            m_NavigatorPicture = NavigatorPicture(*image, ToQRect(display).size());
        m_NavigatorPictureRevision = theApp.m_NavigatorRevision;
        picture = m_NavigatorPicture;
    }
    const QRect target = ToQRect(display);
    if (!picture.isNull() && picture.size() != target.size())
        picture = picture.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (picture.isNull())
        painter.fillRect(target, Qt::black);
    else
        painter.drawImage(target.topLeft(), picture);
    painter.setPen(QPen(QColor(255, 0, 0), 1));
    painter.setBrush(Qt::NoBrush);
    const QRect outline(target.left() + frame.left, target.top() + frame.top, frame.right - frame.left - 1,
                        frame.bottom - frame.top - 1);
    painter.drawRect(outline);
}
