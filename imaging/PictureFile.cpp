// GIF and other pictures through Qt's image readers.
#include "imaging/DibImage.h"
#include "imaging/FileBuffer.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

// The size a file declares: its reader's where that knows one, and a GIF's
// logical screen, which the reader fills whole while it tells only the size
// of the first frame.
QSize DeclaredSize(const uint8_t* data, size_t size, QImageReader& reader)
{
    QSize declared = reader.size().isValid() ? reader.size() : QSize(0, 0);
    if (size >= 10 && (std::memcmp(data, "GIF87a", 6) == 0 || std::memcmp(data, "GIF89a", 6) == 0))
        declared = declared.expandedTo(QSize(data[6] | data[7] << 8, data[8] | data[9] << 8));
    return declared;
}

// The file's first picture, or a null image. The reader's own reference to
// it goes with the reader, so that the picture can be changed in place.
QImage ReadPictureFile(const char16_t* path)
{
    CFileBuffer file;
    const uint8_t* data = file.Load(path);
    if (!data)
        return {};
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(file.m_Size));
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    // The size, where the file tells it, is checked before anything is read.
    const auto tooLarge = [](QSize size) { return int64_t(size.width()) * size.height() > kPictureMaxPixels; };
    if (tooLarge(DeclaredSize(data, file.m_Size, reader)))
        return {};
    QImage picture;
    if (!reader.read(&picture) || tooLarge(picture.size()))
        return {};
    return picture;
}

}  // namespace

int CDibImage::LoadPictureFile(const char16_t* path)
{
    QImage picture = ReadPictureFile(path);
    if (picture.isNull())
        return 0;
    if (!m_hDC && !Create(picture.width(), picture.height(), 24))
        return 0;
    // The picture is drawn upright from the image's top left corner over what
    // the image holds (black in a new one), so transparent areas keep the
    // image's pixels. Only the part that lands on the image is turned over,
    // in its own storage.
    if (picture.width() > m_Width || picture.height() > m_Height)
        picture = picture.copy(0, 0, std::min(picture.width(), m_Width), std::min(picture.height(), m_Height));
    picture.convertTo(QImage::Format_ARGB32_Premultiplied);
    picture.mirror(false, true);
    m_hDC->save();
    m_hDC->resetTransform();
    m_hDC->setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_hDC->drawImage(QPoint(0, m_Height - picture.height()), picture);
    m_hDC->restore();
    return 1;
}
