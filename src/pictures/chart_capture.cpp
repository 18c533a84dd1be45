/*
 * Cuts the chart's picture out of the panel's pixels, proposes a file name from the time and
 * writes the picture as a BMP.
 */
#include "pictures/chart_capture.h"

#include "core/app_error.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

QImage chartPictureFromPanel(QSize mainOuterSize, const QImage &panelPixels)
{
    // A 1000×700 window over an 800×600 panel gives 846×571, held to 800×571; a window narrower
    // than 154 gives width 0, not a negative one.
    const QSize size =
        QSize(std::max(0, mainOuterSize.width() - 154), std::max(0, mainOuterSize.height() - 129))
            .boundedTo(panelPixels.size());
    if (size.isEmpty()) // copy() of an empty rectangle would copy it all
        return QImage(size, QImage::Format_RGB32);
    return panelPixels.copy(QRect(QPoint(0, 0), size)).convertToFormat(QImage::Format_RGB32);
}

QString chartPictureName(const QDateTime &at)
{
    return at.toString(QStringLiteral("MM.dd.yy_hh.mm.ss")) + QStringLiteral(".bmp");
}

void writeBitmap(const QImage &picture, const QString &path)
{
    // QSaveFile puts the file in place only at commit(), so a failure before that leaves an
    // earlier file of this name as it was.
    QSaveFile file(path);
    QString fault;
    if (!file.open(QIODevice::WriteOnly)) {
        fault = file.errorString();
    } else {
        QImageWriter writer(&file, "bmp");
        if (!writer.write(picture))
            fault = writer.errorString();
        else if (!file.commit())
            fault = file.errorString();
    }
    if (!fault.isEmpty())
        throw AppError(QStringLiteral("Не удалось записать файл %1: %2")
                           .arg(QFileInfo(path).fileName(), fault));
}
