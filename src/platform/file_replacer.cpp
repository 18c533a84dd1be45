#include "platform/file_replacer.h"

#include "platform/regular_file.h"

bool DiskFileReplacer::replace(const QString &path, QByteArrayView bytes, QString &error)
{
    return replaceFileWhole(path, bytes, error);
}
