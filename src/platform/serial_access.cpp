#include "platform/serial_access.h"

#include <QFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#endif

#ifdef Q_OS_UNIX
namespace {
// The name of a user or group by its number, or the number where it has none.
template <class Entry, class Lookup>
QString entryName(unsigned id, Lookup lookup, char *Entry::*nameField)
{
    long size = ::sysconf(_SC_GETGR_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? std::size_t(size) : 16384);
    Entry entry{};
    Entry *found = nullptr;
    int status;
    while ((status = lookup(id, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
           buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (status == 0 && found && found->*nameField && *(found->*nameField))
        return QString::fromLocal8Bit(found->*nameField);
    return QString::number(id);
}
} // namespace
#endif

std::optional<DeviceOwnership> deniedDeviceAccess(const QString &device)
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

    return DeviceOwnership{entryName<struct passwd>(node.st_uid, ::getpwuid_r, &passwd::pw_name),
                           entryName<struct group>(node.st_gid, ::getgrgid_r, &group::gr_name),
                           unsigned(node.st_mode & 07777)};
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
