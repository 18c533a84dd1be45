/*
 * Turns a path into a decoded image, with the decoder picked by the file's extension alone.
 * loadPicture reads the whole file into memory, asks pictureKindOf for the kind and hands the
 * bytes to Qt's reader or to the JPEG and metafile decoders. Each decoder reports failure as a
 * null image plus a reason, which loadPicture turns into an AppError.
 */
#include "pictures/picture_file.h"

#include "core/app_error.h"
#include "pictures/jpeg_decoder.h"
#include "pictures/metafile/metafile_picture.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace {

// Qt's own readers for the kinds it knows; told the format, so that a file
// is never read as some other kind than its name says.
QImage readWithQt(const QByteArray &bytes, const char *format, QString *error)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    if (image.isNull())
        *error = reader.errorString();
    return image;
}

} // namespace

PictureKind pictureKindOf(const QString &path)
{
    // Only the text after the last dot counts, in any case: "scan.old.JPG" gives "jpg", while a
    // name without a dot gives an empty suffix and ends as Unknown.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("bmp"))
        return PictureKind::Bitmap;
    if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        return PictureKind::Jpeg;
    if (suffix == QLatin1String("ico"))
        return PictureKind::Icon;
    if (suffix == QLatin1String("wmf"))
        return PictureKind::Metafile;
    if (suffix == QLatin1String("emf"))
        return PictureKind::EnhancedMetafile;
    return PictureKind::Unknown;
}

QStringList pictureFilters()
{
    // The patterns repeat the extensions tested in pictureKindOf; a new one must go into both, and
    // into the first filter too.
    return {
        QStringLiteral("Все рисунки (*.bmp *.jpg *.jpeg *.ico *.wmf *.emf)"),
        QStringLiteral("Точечные рисунки (*.bmp)"),
        QStringLiteral("Рисунки JPEG (*.jpg *.jpeg)"),
        QStringLiteral("Значки (*.ico)"),
        QStringLiteral("Метафайлы (*.wmf)"),
        QStringLiteral("Расширенные метафайлы (*.emf)"),
    };
}

QImage loadPicture(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    // Both values go into one arg call, so a "%2" within a file name is not taken for a
    // placeholder.
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(
            QStringLiteral("Не удалось открыть файл %1: %2").arg(name, file.errorString()));
    const QByteArray bytes = file.readAll();
    QString why;
    QImage image;
    switch (pictureKindOf(path)) {
    case PictureKind::Bitmap: image = readWithQt(bytes, "bmp", &why); break;
    case PictureKind::Icon: image = readWithQt(bytes, "ico", &why); break;
    case PictureKind::Jpeg: image = decodeJpeg(bytes, &why); break;
    case PictureKind::Metafile: image = renderWmf(bytes, &why); break;
    case PictureKind::EnhancedMetafile: image = renderEmf(bytes, &why); break;
    case PictureKind::Unknown: why = QStringLiteral("рисунки этого вида не поддерживаются"); break;
    }
    // An Unknown kind arrives here with the image still null, so it raises the same error as a
    // failed decode.
    if (image.isNull())
        throw AppError(QStringLiteral("Файл %1 не является рисунком: %2").arg(name, why));
    return image;
}
