/*
 * Hands the pieces to replaceFileWhole and passes its result and error text back.
 */
#include "platform/file_replacer.h"

#include "platform/regular_file.h"

bool DiskFileReplacer::replace(const QString &path, const QList<QByteArrayView> &pieces,
                               QString &error)
{
    return replaceFileWhole(path, pieces, error);
}
