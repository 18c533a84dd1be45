/*
 * Sorts paths by what they lead to and opens or replaces only regular files. Opening and replacing
 * both begin with fileKindOf and take the text of a refusal from notAFileReason. Opening then
 * checks the descriptor it got a second time, while replacing writes through a QSaveFile that
 * takes over the name only at commit. Failures return false with the reason in error, which
 * success leaves untouched.
 */
#include "platform/regular_file.h"

#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
FileKind kindOfMode(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISDIR(mode))
        return FileKind::Directory;
    if (S_ISFIFO(mode))
        return FileKind::Fifo;
    if (S_ISSOCK(mode))
        return FileKind::Socket;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileKind::Device;
    return FileKind::Other;
}
#endif

} // namespace

FileKind fileKindOf(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat st;
    // stat follows links, so a link is judged by its target. A dangling link counts as Missing,
    // and so does a path that stat cannot reach for another reason.
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return FileKind::Missing;
    return kindOfMode(st.st_mode);
#else
    const QFileInfo info(path);
    if (!info.exists())
        return FileKind::Missing;
    if (info.isDir())
        return FileKind::Directory;
    return info.isFile() ? FileKind::Regular : FileKind::Other;
#endif
}

QString notAFileReason(FileKind kind)
{
    switch (kind) {
    case FileKind::Missing:
    case FileKind::Regular: return {};
    case FileKind::Directory: return QStringLiteral("Это папка, а не файл");
    case FileKind::Fifo: return QStringLiteral("Это именованный канал, а не файл");
    case FileKind::Socket: return QStringLiteral("Это сокет, а не файл");
    case FileKind::Device: return QStringLiteral("Это устройство, а не файл");
    case FileKind::Other: break;
    }
    return QStringLiteral("Это не обычный файл");
}

bool openRegularFile(QFile &file, QIODevice::OpenMode mode, QString &error)
{
    const FileKind kind = fileKindOf(file.fileName());
    // A missing name goes on to the open: appending creates it, and reading fails there with the
    // system's own text.
    if (kind != FileKind::Regular && kind != FileKind::Missing) {
        error = notAFileReason(kind);
        return false;
    }
#ifdef Q_OS_UNIX
    // The name may change kind between the look and the open: open without
    // waiting and look again at what was opened.
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    // Append gets a write-only descriptor whose writes land at the end of the file; every other
    // mode gets a read-only one and creates nothing.
    flags |= (mode & QIODevice::Append) ? (O_WRONLY | O_APPEND | O_CREAT) : O_RDONLY;
    const int fd = ::open(QFile::encodeName(file.fileName()).constData(), flags, 0666);
    if (fd < 0) {
        error = qt_error_string(errno);
        return false;
    }
    struct stat st;
    // A failed fstat counts as Other rather than Missing, since notAFileReason has no text for
    // Missing and the failure would carry an empty error.
    const FileKind opened = ::fstat(fd, &st) == 0 ? kindOfMode(st.st_mode) : FileKind::Other;
    if (opened != FileKind::Regular) {
        ::close(fd);
        error = notAFileReason(opened);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // AutoCloseHandle makes the QFile close the descriptor; when this open fails the descriptor
    // still belongs to this function, which closes it.
    if (!file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error = file.errorString();
        return false;
    }
    return true;
#else
    if (!file.open(mode)) {
        error = file.errorString();
        return false;
    }
    return true;
#endif
}

bool replaceableAsFile(const QString &path, QString &error)
{
    const FileKind kind = fileKindOf(path);
    if (kind == FileKind::Missing || kind == FileKind::Regular)
        return true;
    error = notAFileReason(kind);
    return false;
}

bool replaceFileWhole(const QString &path, QByteArrayView bytes, QString &error)
{
    return replaceFileWhole(path, QList<QByteArrayView>{bytes}, error);
}

bool replaceFileWhole(const QString &path, const QList<QByteArrayView> &pieces, QString &error)
{
    if (!replaceableAsFile(path, error))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        error = file.errorString();
        return false;
    }
    for (QByteArrayView bytes : pieces) {
        // Each piece is written until done reaches its size: if 6 of 10 bytes go out, the next
        // call gets the last 4. An empty piece writes nothing.
        for (qsizetype done = 0; done < bytes.size();) {
            // A short write is retried; the retry reports why the disk refused.
            const qint64 n = file.write(bytes.data() + done, bytes.size() - done);
            // Zero counts as failure too; otherwise a device that takes nothing would keep this
            // loop running forever.
            if (n <= 0) {
                error = file.errorString();
                return false; // the temporary file goes, the old one stays
            }
            done += n;
        }
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}
