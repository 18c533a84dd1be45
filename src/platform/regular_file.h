#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QList>
#include <QString>

// What a name leads to once symbolic links are followed.
enum class FileKind { Missing, Regular, Directory, Fifo, Socket, Device, Other };
FileKind fileKindOf(const QString &path);

// Why a name of this kind is not read or replaced as a file; empty for a
// regular file and a missing name.
QString notAFileReason(FileKind kind);

// Opens the file's name for reading, or for appending (created when missing),
// without ever waiting: a FIFO or a device under the name fails with a reason
// instead of blocking until a writer or a carrier comes. Only a regular file
// (or a link to one) opens. On failure the file stays closed and error says
// why.
bool openRegularFile(QFile &file, QIODevice::OpenMode mode, QString &error);

// Whether the name may be replaced by a new file written beside it (a
// missing name, a regular file, a link to one); otherwise error says why.
bool replaceableAsFile(const QString &path, QString &error);

// Writes the bytes under the name whole or not at all: to a temporary file
// beside it, renamed over the name once every byte is in. Unbuffered, so that
// a short write (a full disk) shows before the rename: a buffered QSaveFile
// learns of it only in commit(), which then renames a cut file into place.
// Never replaces what replaceableAsFile refuses. False, with error saying
// why, when it fails; the old file then stays as it was.
bool replaceFileWhole(const QString &path, QByteArrayView bytes, QString &error);
// The same for a file made of pieces, one after the other.
bool replaceFileWhole(const QString &path, const QList<QByteArrayView> &pieces, QString &error);
