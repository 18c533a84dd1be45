#include "platform/serial_access.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#endif

std::optional<QString> deniedDeviceGroup(const QString &device)
{
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(device);
    struct stat node {
    };
    if (::stat(path.constData(), &node) != 0)
        return std::nullopt;
    // Ask the system rather than read the mode bits, which miss ACLs and
    // capabilities. Non-blocking, so a modem line cannot hold the call; this
    // runs only after Qt's open has failed.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return std::nullopt;
    }
    if (errno != EACCES)
        return std::nullopt;

    long size = ::sysconf(_SC_GETGR_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    struct group entry {
    };
    struct group *found = nullptr;
    int status;
    while ((status = ::getgrgid_r(node.st_gid, &entry, buffer.data(), buffer.size(), &found)) ==
               ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (status == 0 && found && found->gr_name && *found->gr_name)
        return QString::fromLocal8Bit(found->gr_name);
    return QString::number(node.st_gid);
#else
    Q_UNUSED(device);
    return std::nullopt;
#endif
}

bool lockOpenDevice(int descriptor)
{
#ifdef Q_OS_UNIX
    int result;
    do
        result = ::flock(descriptor, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result == 0 || errno != EWOULDBLOCK;
#else
    Q_UNUSED(descriptor);
    return true;
#endif
}
