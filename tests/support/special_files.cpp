/*
 * Makes directory entries that are not plain files, reads back their type and offers the same
 * kinds to data-driven tests. The table in specialNames() uses the kind strings that
 * makeSpecialName compares against, so the two must change together: an unknown kind just returns
 * false.
 */
#include "support/special_files.h"

#ifdef Q_OS_UNIX
#include <QFile>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

bool makeSpecialName(const QString &kind, const QString &path, const QString &linkTarget)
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
    // For the path /tmp/x the FIFO is /tmp/x.fifo, and /tmp/x is the link to it.
    if (kind == QLatin1String("fifo link")) {
        const QString fifo = path + QStringLiteral(".fifo");
        return ::mkfifo(QFile::encodeName(fifo).constData(), 0644) == 0 && QFile::link(fifo, path);
    }
    if (kind == QLatin1String("socket")) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // sun_path has a fixed size. A name that fills it would leave no room for the closing
        // zero, which comes from the zeroed struct and not from memcpy, so a long path fails here.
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

mode_t nameKind(const QString &path)
{
    struct stat st;
    // Gives 0 when the name does not exist or cannot be examined, a value that none of the S_IF
    // kinds has.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & S_IFMT;
}

const QList<SpecialName> &specialNames()
{
    static const QList<SpecialName> names{
        {"link to a file", QStringLiteral("link"), QString()},
        {"directory", QStringLiteral("directory"), QStringLiteral("Это папка, а не файл")},
        {"FIFO", QStringLiteral("fifo"), QStringLiteral("Это именованный канал, а не файл")},
        {"socket", QStringLiteral("socket"), QStringLiteral("Это сокет, а не файл")},
        {"device", QStringLiteral("device"), QStringLiteral("Это устройство, а не файл")},
        {"link to a FIFO", QStringLiteral("fifo link"),
         QStringLiteral("Это именованный канал, а не файл")},
    };
    return names;
}

void addSpecialNameRows()
{
    // QtTest needs the columns before the first row, in the order the row's values are streamed.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    for (const SpecialName &name : specialNames())
        QTest::newRow(name.row) << name.kind << name.reason;
}
#endif
