// GIF and other pictures through Qt's image readers.
#include "imaging/DibImage.h"
#include "imaging/FileBuffer.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>

int CDibImage::LoadPictureFile(const char16_t* path)
{
    CFileBuffer file;
    const uint8_t* data = file.Load(path);
    if (!data)
        return 0;
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(file.m_Size));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid() && int64_t(size.width()) * size.height() > kDibMaxPixels)
        return 0;
    QImage picture;
    if (!reader.read(&picture) || picture.isNull())
        return 0;
    if (!m_hDC && !Create(picture.width(), picture.height(), 24))
        return 0;
    // The picture is drawn upright over what the image holds (black in a new
    // one), so transparent areas keep the image's pixels.
    const QImage upsideDown = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied).mirrored(false, true);
    m_hDC->save();
    m_hDC->resetTransform();
    m_hDC->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_hDC->drawImage(QPoint(0, m_Height - upsideDown.height()), upsideDown);
    m_hDC->restore();
    return 1;
}
