#include "companion/picture_file.h"

#include "platform/regular_file.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

namespace zaz {

namespace {

// Far beyond any picture of ours; a larger file is not one of them.
constexpr qsizetype maxPictureFileSize = qsizetype(16) << 20;

QImage decodeAs(const QByteArray &bytes, const QByteArray &format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

QImage readPictureFile(const QString &path)
{
    const FileRead read = readRegularFile(path, maxPictureFileSize);
    if (read.outcome != FileRead::Outcome::Ok)
        return QImage();
    const QImage named = decodeAs(read.bytes, QFileInfo(path).suffix().toLatin1());
    return named.isNull() ? QImage::fromData(read.bytes) : named;
}

} // namespace zaz
