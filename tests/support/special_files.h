#pragma once

#include <QFile>
#include <QFileInfo>
#include <QString>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

// Puts something other than a plain file under a name: "link" (to the file
// linkTarget), "directory", "fifo", "socket", "device" (a link to /dev/null)
// or "fifo link" (a link to a FIFO beside it).
inline bool makeSpecialName(const QString &kind, const QString &path, const QString &linkTarget)
{
    const QByteArray native = QFile::encodeName(path);
    if (kind == QLatin1String("link"))
        return QFile::link(linkTarget, path);
    if (kind == QLatin1String("directory"))
        return ::mkdir(native.constData(), 0755) == 0;
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(native.constData(), 0644) == 0;
    if (kind == QLatin1String("device"))
        return QFile::link(QStringLiteral("/dev/null"), path);
    if (kind == QLatin1String("fifo link")) {
        const QString fifo = path + QStringLiteral(".fifo");
        return ::mkfifo(QFile::encodeName(fifo).constData(), 0644) == 0 && QFile::link(fifo, path);
    }
    if (kind == QLatin1String("socket")) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (native.size() >= qsizetype(sizeof address.sun_path))
            return false;
        std::memcpy(address.sun_path, native.constData(), std::size_t(native.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // The socket file stays after the socket is closed.
        const bool bound =
            fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        if (fd >= 0)
            ::close(fd);
        return bound;
    }
    return false;
}

// What lies under the name itself (a link is not followed).
inline mode_t nameKind(const QString &path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & S_IFMT;
}
#endif
