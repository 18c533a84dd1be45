#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// The picture files the viewer reads, told apart by their extension.
enum class PictureKind { Bitmap, Jpeg, Icon, Metafile, EnhancedMetafile, Unknown };
PictureKind pictureKindOf(const QString &path);

// The open dialog's filters: every picture the viewer reads, then each kind.
QStringList pictureFilters();

// Reads a picture file. Raises AppError naming the file and the fault when it
// cannot be read or is not a picture of its kind.
QImage loadPicture(const QString &path);
